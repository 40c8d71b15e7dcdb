#include "views/app_grid.h"

#include "platform/i18n.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>

KeltoAppListModel::KeltoAppListModel(QObject *parent) : QAbstractListModel(parent) {}

void KeltoAppListModel::setApps(QList<KeltoApp> apps)
{
    beginResetModel();
    m_apps = std::move(apps);
    endResetModel();
}

void KeltoAppListModel::retranslate()
{
    if (!m_apps.isEmpty()) {
        emit dataChanged(index(0), index(int(m_apps.size()) - 1));
    }
}

int KeltoAppListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_apps.size());
}

QVariant KeltoAppListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_apps.size()) {
        return {};
    }
    const KeltoApp &app = m_apps.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return app.name;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return keltoAbout(app);
    default:
        return {};
    }
}

namespace {

// Paints a row as an app tile inside the part of its cell the grid gives it.
class TileDelegate final : public QStyledItemDelegate
{
public:
    TileDelegate(KeltoAppGrid *grid, KeltoAppTile::Ending ending)
        : QStyledItemDelegate(grid), m_grid(grid), m_ending(ending)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        KeltoAppTileLook look;
        look.ending = m_ending;
        look.about = index.data(Qt::ToolTipRole).toString();
        look.open = t(QStringLiteral("Open"));
        const bool current = m_grid->currentIndex() == index && m_grid->hasFocus();
        look.focused = current;
        look.lit = current || option.state.testFlag(QStyle::State_MouseOver);
        look.down = option.state.testFlag(QStyle::State_Sunken);
        // Cells are equal; the tile takes its cell minus its share of the gaps between tiles.
        const int column = index.row() % m_grid->columns();
        QRect tile = m_grid->tileRect(index.row());
        const int shift = tile.x() - column * m_grid->gridSize().width();
        tile.moveTopLeft(option.rect.topLeft() + QPoint(shift, 0));
        paintKeltoAppTile(*painter, QRectF(tile), m_grid->apps()->app(index.row()), look);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return m_grid->gridSize();
    }

private:
    KeltoAppGrid *m_grid;
    KeltoAppTile::Ending m_ending;
};

} // namespace

KeltoAppGrid::KeltoAppGrid(KeltoAppTile::Ending ending, ColumnRule columns, QWidget *parent)
    : QListView(parent), m_model(new KeltoAppListModel(this)), m_ending(ending), m_columns(columns)
{
    setModel(m_model);
    setItemDelegate(new TileDelegate(this, ending));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // The page scrolls; the grid is as tall as its tiles.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex &index) { emit openRequested(m_model->app(index.row())); });
}

void KeltoAppGrid::setApps(QList<KeltoApp> apps)
{
    m_model->setApps(std::move(apps));
    arrange();
}

int KeltoAppGrid::columns() const
{
    return qMax(1, m_columns(width()));
}

QRect KeltoAppGrid::tileRect(int row) const
{
    const int n = columns();
    const int tileWidth = (width() - kGap * (n - 1)) / n;
    const int column = row % n;
    const int line = row / n;
    return QRect(column * (tileWidth + kGap), line * (kKeltoAppTileHeight + kGap), tileWidth,
                 kKeltoAppTileHeight);
}

int KeltoAppGrid::cellWidth() const
{
    // The view wraps a line when a cell would pass its last pixel column (width − 1).
    return qMax(1, (width() - 1) / columns());
}

int KeltoAppGrid::contentHeight() const
{
    const int rows = m_model->rowCount();
    if (rows == 0) {
        return 0;
    }
    const int lines = (rows + columns() - 1) / columns();
    return lines * (kKeltoAppTileHeight + kGap) - kGap;
}

QSize KeltoAppGrid::sizeHint() const
{
    return QSize(640, contentHeight());
}

QSize KeltoAppGrid::minimumSizeHint() const
{
    return QSize(180, contentHeight());
}

void KeltoAppGrid::arrange()
{
    // Equal cells; each tile is painted in its cell minus its share of the gaps (tileRect).
    setGridSize(QSize(cellWidth(), kKeltoAppTileHeight + kGap));
    setFixedHeight(contentHeight());
    updateGeometry();
}

void KeltoAppGrid::resizeEvent(QResizeEvent *event)
{
    if (gridSize().width() != cellWidth()) {
        arrange();
    }
    QListView::resizeEvent(event);
}

void KeltoAppGrid::updateGeometries()
{
    QListView::updateGeometries();
    // The grid shows all its tiles and the page scrolls: its own view never moves. The view
    // counts one gap more below the last line than the grid is tall, which let a wheel turn
    // over the tiles (or an arrow key to the last line) scroll a whole line out of sight.
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
}

void KeltoAppGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (currentIndex().isValid()) {
            emit openRequested(m_model->app(currentIndex().row()));
            return;
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        event->ignore(); // Tab leaves the grid: it is one stop
        return;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void KeltoAppGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_model->retranslate();
    }
    QListView::changeEvent(event);
}

void KeltoAppGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    viewport()->update();
    // The page scrolls, not the grid: bring the current tile into the page's view.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            if (current.isValid() && area->widget()) {
                const QRect tile = tileRect(current.row());
                const QPoint centre = mapTo(area->widget(), tile.center());
                area->ensureVisible(centre.x(), centre.y(), tile.width() / 2,
                                    tile.height() / 2 + kGap);
            }
            break;
        }
    }
}
