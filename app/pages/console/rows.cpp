/*
 * Paints a RowList's rows with a delegate instead of widgets, and turns clicks, keys and
 * context-menu requests on a row's end control into calls to the act callback. Each row's JSON
 * object goes through the Looks function to a RowLook, which the delegate paints from. endRectIn
 * places the end control in the same spot for painting and for hit-testing. spoken gives the
 * model's single column its accessible text, and actOn is the one path from key, mouse and
 * context-menu events to m_act.
 */
#include "pages/console/rows.h"

#include "kit/hud_button.h"
#include "kit/icons.h"
#include "kit/json_table_model.h"
#include "kit/palette.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "platform/i18n.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace admin {

namespace {

constexpr int kGap = 4;      // between two cards
constexpr int kSide = 12;    // the list's margin left and right
constexpr int kPadding = 12; // inside a card
constexpr int kIcon = 24;
constexpr QSize kSwitch(44, 24);
// kSwitch and kMenu size the end control; kMenu is also the smallest content height in sizeHint,
// so a row with a menu button never gets shorter than the button.
constexpr int kMenu = 32;

// Fetches the row's whole JSON object through RowRole and runs the Looks function on it, so the
// look is rebuilt each time a row is painted or asked for.
RowLook lookOf(const QModelIndex &index, const Looks &looks)
{
    return looks(index.data(JsonTableModel::RowRole).value<QJsonObject>());
}

// The card of a row inside the row's rectangle.
QRect cardRect(const QRect &item)
{
    return item.adjusted(kSide, kGap, -kSide, -kGap);
}

// Puts the end control against the card's right edge, inside the padding, centred vertically;
// Lines take the wider of their two texts and the card's full height. For an item 400 wide
// starting at x 0, the card's right is 387 and a switch starts at 387 - 12 - 44 = 331. None gives
// an invalid rectangle, which makes paint run the text to the padding and makes a click test fail.
QRect endRectIn(const QRect &item, const RowLook &look)
{
    const QRect card = cardRect(item);
    switch (look.end) {
    case RowLook::End::Switch:
        return {QPoint(card.right() - kPadding - kSwitch.width(),
                       card.center().y() - kSwitch.height() / 2),
                kSwitch};
    case RowLook::End::Menu:
        return {QPoint(card.right() - kPadding - kMenu, card.center().y() - kMenu / 2),
                QSize(kMenu, kMenu)};
    case RowLook::End::Lines: {
        const QFontMetrics metrics(hudFont(HudText::BodySmall));
        const int width = std::max(metrics.horizontalAdvance(look.endTop),
                                   metrics.horizontalAdvance(look.endBottom));
        return {QPoint(card.right() - kPadding - width, card.top()), QSize(width, card.height())};
    }
    case RowLook::End::None:
        break;
    }
    return {};
}

// Draws each row from its RowLook: a rounded card, the icon, title over subtitle, then the end
// control; nothing is kept per row.
class RowDelegate final : public QStyledItemDelegate
{
public:
    RowDelegate(Looks looks, QObject *parent)
        : QStyledItemDelegate(parent), m_looks(std::move(looks))
    {
    }

    // Ignores the option and the index so every row has one height, which setUniformItemSizes
    // relies on. With a title 18 px and a subtitle 15 px high, the texts take 35, and the row is
    // max(35, 32) + 24 + 8 = 67.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        const int texts = QFontMetrics(hudFont(HudText::SmallTitle)).height() + 2 +
                          QFontMetrics(hudFont(HudText::BodySmall)).height();
        return {200, std::max(texts, kMenu) + 2 * kPadding + 2 * kGap};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const RowLook look = lookOf(index, m_looks);
        const HudPalette &p = hud::palette();
        const HudComponents &parts = hudComponents(hud::brightness());
        // The focused current row is the only one drawn with a 2-px accent border; the list has no
        // selection to show otherwise.
        const bool current = option.state & QStyle::State_HasFocus;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the stroked border on pixel edges and inside the card.
        const QRectF card = QRectF(cardRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setBrush(hud::alpha(p.surface, parts.cardSurfaceAlpha));
        painter->setPen(current ? QPen(p.accent, 2)
                                : QPen(hud::alpha(p.accent, parts.cardBorderAlpha), 1));
        painter->drawRoundedRect(card, parts.cardRadius, parts.cardRadius);

        // Only the sides are padded; vertical placement uses the card's centre.
        const QRect inner = cardRect(option.rect).adjusted(kPadding, 0, -kPadding, 0);
        painter->setFont(icons::font(kIcon));
        painter->setPen(look.iconColor);
        const QRect iconBox(inner.left(), inner.center().y() - kIcon / 2, kIcon, kIcon);
        painter->drawText(iconBox, Qt::AlignCenter, icons::glyph(look.icon));

        const QRect end = endRectIn(option.rect, look);
        // Texts stop 12 px before the end control, or at the padding when there is none.
        const int textRight = end.isValid() ? end.left() - 12 : inner.right();
        const QFont titleFont = hudFont(HudText::SmallTitle);
        const QFont subtitleFont = hudFont(HudText::BodySmall);
        const int titleHeight = QFontMetrics(titleFont).height();
        const int subtitleHeight = QFontMetrics(subtitleFont).height();
        // Centres the block of title, 2 px gap and subtitle on the card.
        const int top = inner.center().y() - (titleHeight + 2 + subtitleHeight) / 2;
        const int left = iconBox.right() + 13;
        // Elides each line to its box; the max(0) keeps the width from going negative when the end
        // control reaches past the icon.
        const auto line = [&](const QFont &font, const QColor &colour, int y, int height,
                              const QString &text) {
            painter->setFont(font);
            painter->setPen(colour);
            const QRect box(left, y, std::max(0, textRight - left), height);
            painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
        };
        line(titleFont, hudTextColor(HudText::SmallTitle), top, titleHeight, look.title);
        line(subtitleFont, hudTextColor(HudText::BodySmall), top + titleHeight + 2, subtitleHeight,
             look.subtitle);

        switch (look.end) {
        case RowLook::End::Switch:
            hud::paintSwitch(*painter, end, look.on, current, true);
            break;
        case RowLook::End::Menu:
            // The reduced opacity lasts until restore, and only the menu glyph is drawn after it.
            if (!look.usable) {
                painter->setOpacity(0.45);
            }
            painter->setFont(icons::font(22));
            painter->setPen(p.text);
            painter->drawText(end, Qt::AlignCenter, icons::glyph(QStringLiteral("more_vert")));
            break;
        case RowLook::End::Lines: {
            painter->setFont(subtitleFont);
            // The two lines share the end's height: the upper one hugs the middle from above and
            // the lower one from below.
            const int half = end.height() / 2;
            painter->setPen(hudTextColor(HudText::BodySmall));
            painter->drawText(QRect(end.left(), end.top(), end.width(), half),
                              Qt::AlignRight | Qt::AlignBottom, look.endTop);
            painter->setPen(look.endBottomColor);
            painter->drawText(QRect(end.left(), end.top() + half, end.width(), half),
                              Qt::AlignRight | Qt::AlignTop, look.endBottom);
            break;
        }
        case RowLook::End::None:
            break;
        }
        // Undoes the font, pen, opacity and antialiasing so the next row does not inherit them.
        painter->restore();
    }

private:
    Looks m_looks;
};

// What assistive tools read for a row: every text it shows, and its switch's state.
QString spoken(const RowLook &look)
{
    // Empty texts are dropped before joining, so a row with only a title and an on switch reads as
    // the title, then the translated "On".
    QStringList parts{look.title, look.subtitle};
    if (look.end == RowLook::End::Switch) {
        parts << t(look.on ? QStringLiteral("On") : QStringLiteral("Off"));
    }
    parts << look.endTop << look.endBottom;
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

} // namespace

RowList::RowList(const QString &objectName, QList<QJsonObject> rows, Looks looks, Act act,
                 const QString &englishName, QWidget *parent)
    : QListView(parent), m_looks(std::move(looks)), m_act(std::move(act))
{
    setObjectName(objectName);
    // The model's text column keeps its own copy of the Looks function rather than reaching into
    // the list.
    const Looks described = m_looks;
    m_model =
        new JsonTableModel({JsonColumn{QString(), englishName,
                                       [described](const QJsonValue &, const QJsonObject &row) {
                                           return spoken(described(row));
                                       }}},
                           this);
    m_model->setRows(std::move(rows));
    setModel(m_model);
    // The delegate gets a further copy and is owned by the list.
    setItemDelegate(new RowDelegate(m_looks, this));
    // Every row is as tall as the first: nothing measures the rows one by one.
    setUniformItemSizes(true);
    // Items are laid out 200 at a time, so a long list does not lay out every row at once.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No selection: the current index, shown through the focus border, is the only marked row.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    retranslate::bind(this, [this, englishName] { setAccessibleName(t(englishName)); });
    // Making the first row current lets Space or Enter act as soon as the list takes focus; an
    // empty list has no current row, and those keys then go to QListView.
    if (m_model->rowCount() > 0) {
        setCurrentIndex(m_model->index(0, 0));
    }
}

RowLook RowList::look(int row) const
{
    return m_looks(m_model->row(row));
}

// In viewport coordinates, because visualRect is; a row out of range gives an empty rectangle.
QRect RowList::endRect(int row) const
{
    const QModelIndex index = m_model->index(row, 0);
    return index.isValid() ? endRectIn(visualRect(index), look(row)) : QRect();
}

// Only a switch or a usable menu acts; Lines and None rows, rows out of range and a list with no
// act callback do nothing. The row is made current and scrolled into view before endRect is taken,
// so the menu point follows the row's on-screen place after scrolling; it is the control's
// bottom-left corner on the screen, so a menu opens just below it.
void RowList::actOn(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_act) {
        return;
    }
    const RowLook shown = look(row);
    const bool acts =
        shown.end == RowLook::End::Switch || (shown.end == RowLook::End::Menu && shown.usable);
    if (!acts) {
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    setCurrentIndex(index);
    scrollTo(index);
    const QRect end = endRect(row);
    m_act(m_model->row(row), viewport()->mapToGlobal(end.bottomLeft()));
}

// Only unmodified keys act, and they are accepted even when actOn finds nothing to do, so they
// never reach QListView; with a modifier they go to QListView as usual.
void RowList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Menu:
        if (currentIndex().isValid() && event->modifiers() == Qt::NoModifier) {
            actOn(currentIndex().row());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

// QListView handles the release first, so its own click handling runs before the row acts. Only a
// left release inside the end control of the row under the pointer acts; a click elsewhere on the
// card does not.
void RowList::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() &&
        endRect(index.row()).contains(event->position().toPoint())) {
        actOn(index.row());
    }
}

// A mouse request carries widget coordinates, which are mapped into the viewport for indexAt; a
// keyboard request uses the current row. Only Menu rows take the event, including dimmed ones,
// where actOn then does nothing; other rows fall to QListView.
void RowList::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse
                                  ? indexAt(viewport()->mapFrom(this, event->pos()))
                                  : currentIndex();
    if (index.isValid() && look(index.row()).end == RowLook::End::Menu) {
        actOn(index.row());
        event->accept();
        return;
    }
    QListView::contextMenuEvent(event);
}

} // namespace admin
