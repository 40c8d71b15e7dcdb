#include "views/place_views.h"

#include "kit/accessibility.h"
#include "kit/icons.h"
#include "kit/lazy_line.h"
#include "kit/palette.h"
#include "kit/tab_chain.h"
#include "platform/link_text.h"
#include "platform/readable_text.h"
#include "views/place_parts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

std::optional<QColor> keltoPlaceColor(const QString &text)
{
    // \z, not $: a colour followed by a line break is no colour.
    static const QRegularExpression pattern(QStringLiteral("\\A#[0-9a-fA-F]{6}\\z"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    return QColor::fromRgb(QRgb(0xff000000u | text.mid(1).toUInt(nullptr, 16)));
}

KeltoPlaceColors keltoPlaceColors(const KeltoPlace &item)
{
    KeltoPlaceColors colors;
    colors.from = keltoPlaceColor(KeltoPlaces::rawText(item, QStringLiteral("bg1")));
    if (colors.from) {
        colors.to = keltoPlaceColor(KeltoPlaces::rawText(item, QStringLiteral("bg2")));
        colors.foreground = keltoPlaceColor(KeltoPlaces::rawText(item, QStringLiteral("color")))
                                .value_or(QColor(Qt::white));
    } else {
        colors.foreground = hud::palette().text;
    }
    return colors;
}

// ---- item

KeltoPlaceItem::KeltoPlaceItem(const KeltoPlace &item, bool compact, QWidget *parent)
    : QFrame(parent), m_id(KeltoPlaces::id(item)), m_compact(compact),
      m_colors(keltoPlaceColors(item))
{
    setObjectName(QStringLiteral("kelto-place-") + m_id);
    setAttribute(Qt::WA_StyledBackground, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, compact ? 8 : 18, 4, compact ? 8 : 14);
    row->setSpacing(4);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, place_parts::kPartGap);
    column->setSpacing(place_parts::kPartGap);
    place_parts::addParts(column, item, compact, m_colors);
    row->addLayout(column, 1);

    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("kelto-place-close-") + m_id);
    close->setIcon(icons::icon(QStringLiteral("close"), m_colors.foreground));
    close->setIconSize(QSize(20, 20));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setAccessibleName(rt(QStringLiteral("Close")));
    close->setToolTip(rt(QStringLiteral("Close")));
    close->setFocusPolicy(Qt::StrongFocus);
    const QString id = m_id;
    // The store rebuilds the views, which removes this item; nothing here may run after it.
    connect(
        close, &QToolButton::clicked, this, [id] { KeltoPlaces::close(id); }, Qt::QueuedConnection);
    row->addWidget(close, 0, Qt::AlignTop);
}

void KeltoPlaceItem::paintEvent(QPaintEvent *event)
{
    if (!m_colors.hasBackground()) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRectF box = rect();
    QBrush fill(*m_colors.from);
    if (m_colors.to) {
        QLinearGradient gradient(box.topLeft(), box.topRight());
        gradient.setColorAt(0, *m_colors.from);
        gradient.setColorAt(1, *m_colors.to);
        fill = QBrush(gradient);
    }
    if (m_compact) {
        painter.fillRect(box, fill);
        return;
    }
    // In the pop-up the item fills the rounded panel.
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, 16, 16);
    painter.fillPath(path, fill);
}

// ---- strip

namespace {

// The strip's panel: the surface the compact items sit on, tinted with the accent as a
// raised surface is.
class StripPanel final : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        const HudPalette &p = hud::palette();
        QPainter(this).fillRect(rect(), hud::over(hud::alpha(p.accent, 0.05), p.surface));
    }
};

// The soft shadow a raised strip casts on the page beside it; it never takes the mouse.
class StripShadow final : public QWidget
{
public:
    StripShadow(KeltoPlaceStrip::Edge edge, QWidget *parent) : QWidget(parent), m_edge(edge)
    {
        setObjectName(QStringLiteral("kelto-places-shadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool down = m_edge == KeltoPlaceStrip::Edge::Top;
        QLinearGradient fade(0, down ? 0 : height(), 0, down ? height() : 0);
        fade.setColorAt(0, QColor(0, 0, 0, 90));
        fade.setColorAt(0.4, QColor(0, 0, 0, 36));
        fade.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(rect(), fade);
    }

private:
    KeltoPlaceStrip::Edge m_edge;
};

} // namespace

KeltoPlaceStrip::KeltoPlaceStrip(Edge edge, const QList<KeltoPlace> &items, QWidget *parent)
    : QScrollArea(parent), m_edge(edge)
{
    setObjectName(edge == Edge::Top ? QStringLiteral("kelto-places-top")
                                    : QStringLiteral("kelto-places-bottom"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The items' controls take the focus; the strip follows it.
    setFocusPolicy(Qt::NoFocus);

    // A line on the side that faces the page, on the strip itself so it stays while the
    // content scrolls.
    const QString side = edge == Edge::Top ? QStringLiteral("bottom") : QStringLiteral("top");
    setStyleSheet(QStringLiteral("QScrollArea#%1 { border: none; border-%2: 1px solid %3; }")
                      .arg(objectName(), side,
                           hud::alpha(hud::palette().accent, 0.35).name(QColor::HexArgb)));
    auto *panel = new StripPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setWidget(panel);
    // Only the items in view are made; the rest as the strip scrolls or Tab reaches them.
    const auto count = int(std::min<qsizetype>(items.size(), kMaxItems));
    const auto make = [items = items.mid(0, count)](int index) {
        return new KeltoPlaceItem(items.at(index), true);
    };
    // The strip grows with its items up to its cap: that much is in view.
    const auto viewLength = [this] {
        return m_cap >= 0 ? m_cap : kFirstCap;
    };
    m_items = new LazyLine(this, column, count, make, 1, viewLength);
    m_items->fill();
    // Pictures arrive later and make the content taller; the strip follows.
    panel->installEventFilter(this);
    placeShadow();
}

KeltoPlaceStrip::~KeltoPlaceStrip()
{
    delete m_shadow;
}

int KeltoPlaceStrip::itemCount() const
{
    return m_items->count();
}

void KeltoPlaceStrip::placeShadow()
{
    QWidget *host = parentWidget();
    if (!host) {
        delete m_shadow;
        return;
    }
    if (!m_shadow || m_shadow->parentWidget() != host) {
        delete m_shadow;
        m_shadow = new StripShadow(m_edge, host);
    }
    // Just under the strip: over the page it falls on, under whatever covers the strip.
    m_shadow->stackUnder(this);
    const QRect box = geometry();
    const int y = m_edge == Edge::Top ? box.bottom() + 1 : box.top() - kShadowReach;
    m_shadow->setGeometry(box.left(), y, box.width(), kShadowReach);
    m_shadow->setVisible(isVisible() && box.height() > 0);
}

bool KeltoPlaceStrip::event(QEvent *event)
{
    const bool handled = QScrollArea::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        placeShadow();
        break;
    default:
        break;
    }
    return handled;
}

void KeltoPlaceStrip::fitTo(int windowHeight)
{
    fitToCap(int(windowHeight * kMaxShare));
}

void KeltoPlaceStrip::fitToCap(int cap)
{
    m_cap = std::max(0, cap);
    m_items->fill();
    refit();
}

int KeltoPlaceStrip::wantedHeight() const
{
    QWidget *content = widget();
    if (!content) {
        return 0;
    }
    const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
    const int wanted = content->hasHeightForWidth() ? content->heightForWidth(width)
                                                    : content->sizeHint().height();
    // The line on the page side is part of the strip's height.
    const QMargins frame = contentsMargins();
    return wanted + frame.top() + frame.bottom();
}

void KeltoPlaceStrip::refit()
{
    if (m_fitting || !widget()) {
        return;
    }
    m_fitting = true;
    const int wanted = wantedHeight();
    setFixedHeight(std::min(wanted, m_cap >= 0 ? m_cap : kFirstCap));
    m_fitting = false;
    if (wanted != m_lastWanted) {
        m_lastWanted = wanted;
        emit wantedHeightChanged();
    }
}

bool KeltoPlaceStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        refit();
    }
    return QScrollArea::eventFilter(watched, event);
}

void KeltoPlaceStrip::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) {
        refit();
    }
}

// ---- pop-up

KeltoPlacePopup::KeltoPlacePopup(const KeltoPlace &item, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kelto-places-popup"));
    setAttribute(Qt::WA_NoSystemBackground);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("kelto-places-popup-panel"));
    // To assistive tools the panel is a dialog over the window, named by what it shows.
    accessibility::setRole(m_panel, QAccessible::Dialog);
    for (const char *key : {"title", "text", "alt", "caption", "label"}) {
        if (m_panel->accessibleName().isEmpty()) {
            m_panel->setAccessibleName(
                readableText(KeltoPlaces::text(item, QLatin1String(key)), 200));
        }
    }
    auto *frame = new QVBoxLayout(m_panel);
    frame->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_item = new KeltoPlaceItem(item, false);
    m_scroll->setWidget(m_item);
    frame->addWidget(m_scroll);
    m_item->installEventFilter(this);
    m_panel->installEventFilter(this);
    placePanel();
}

void KeltoPlacePopup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keyboard belongs to the pop-up while it is up, as the mouse does: its first
    // control takes the focus, and Tab stays among its controls (the host sees to that).
    const QList<QWidget *> stops = tabchain::stops(this);
    if (!stops.isEmpty()) {
        tabchain::focusStop(stops.constFirst(), Qt::PopupFocusReason);
    }
}

void KeltoPlacePopup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // As the close button does: the store rebuilds the views, which removes this one.
        QMetaObject::invokeMethod(
            qApp, [id = m_item->id()] { KeltoPlaces::close(id); }, Qt::QueuedConnection);
        return;
    }
    QWidget::keyPressEvent(event);
}

void KeltoPlacePopup::placePanel()
{
    const int width = std::max(0, std::min(kMaxPanelWidth, this->width() - 2 * kEdge));
    const int room = std::max(0, height() - 2 * kEdge);
    const int wanted =
        m_item->hasHeightForWidth() ? m_item->heightForWidth(width) : m_item->sizeHint().height();
    const int panelHeight = std::min(std::max(wanted, 0), room);
    m_panel->setGeometry((this->width() - width) / 2, (height() - panelHeight) / 2, width,
                         panelHeight);
}

void KeltoPlacePopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), hud::alpha(QColor(Qt::black), kDim));
}

void KeltoPlacePopup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

bool KeltoPlacePopup::event(QEvent *event)
{
    switch (event->type()) {
    // The dim layer takes every click and wheel turn, so nothing under it reacts.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    // Window-wide keys (back, zoom) must not act on the page under the layer.
    case QEvent::ShortcutOverride:
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

bool KeltoPlacePopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_item && event->type() == QEvent::LayoutRequest) {
        placePanel(); // a picture arrived: the panel grows with it
    } else if (watched == m_panel && event->type() == QEvent::Paint) {
        QPainter painter(m_panel);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(m_panel->rect()), 16, 16);
        painter.fillPath(path, hud::palette().surface);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
