/*
 * Builds the widgets for one placement item from its JSON. addParts picks a builder by the item's
 * "type", and each builder appends labels, buttons, pictures, a countdown or a card row to the
 * given column; any other type falls back to title, text and action. Server text passes through
 * readableText with length caps and is always shown as plain text. Card rows make their
 * KeltoPlaceCard widgets lazily through LazyLine. Each card's title and body use ElidedText, which
 * wraps to a line limit, ends the last line with an ellipsis and caches its lines per width.
 */
#include "views/place_parts.h"

#include "kit/accessibility.h"
#include "kit/flow_layout.h"
#include "kit/hud_button.h"
#include "kit/labels.h"
#include "kit/lazy_line.h"
#include "kit/network_image.h"
#include "kit/palette.h"
#include "kit/theme.h"
#include "platform/readable_text.h"
#include "platform/reply_reader.h"
#include "views/place_countdown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

using KeltoPlaces::rawText;
using KeltoPlaces::text;

namespace place_parts {
namespace {

// Counts each ElidedText::layOut that really lays text out, so tests can check the per-width cache
// through layoutsForTest.
int g_layouts = 0;

// Pixel sizes: the picture height in a compact strip, the card heights for compact and full items,
// and the gap between cards in a row.
constexpr int kStripPictureHeight = 110;
constexpr int kStripCardHeight = 120;
constexpr int kFullCardHeight = 190;
constexpr int kCardGap = 10;

// Server text made fit to show: bodies keep their 2,000 characters, names and titles less.
QString body(const QString &value)
{
    return readableText(value, kMaxTextLength);
}

QString title(const QString &value)
{
    return readableText(value, kMaxTitleLength);
}

QFont fontOf(HudText role, bool italic = false)
{
    QFont font = hudFont(role);
    font.setItalic(italic);
    return font;
}

// Server text is shown as plain text, never as markup; `value` is already made readable.
QLabel *textLabel(const QString &value, const QFont &font, const QColor &color)
{
    auto *label = new WrappedLabel(value);
    // PlainText keeps the label from treating tags in a server string as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// Over the item's own background, the filled buttons turn white with dark text.
void paintWhite(QPushButton *button)
{
    const QColor white(Qt::white);
    const QColor dark = hud::palette(HudBrightness::Dark).onAccent;
    const auto css = [](const QColor &color) {
        return color.name(QColor::HexArgb);
    };
    // Hover mixes 12% of the dark text colour into the white. Disabled fades the background to 45%
    // and the text to 60% opacity, so the button reads as inactive.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-color: %1; }"
                       "QPushButton:hover { background: %3; border-color: %3; }"
                       "QPushButton:focus { border-color: %2; }"
                       "QPushButton:disabled { background: %4; color: %5;"
                       " border-color: transparent; }")
            .arg(css(white), css(dark), css(hud::mix(white, dark, 0.12)),
                 css(hud::alpha(white, 0.45)), css(hud::alpha(dark, 0.6))));
}

HudButton *linkButton(const QString &label, const QString &link, hud::ButtonKind kind,
                      const QString &icon = {})
{
    auto *button = new HudButton(title(label), kind, icon);
    // A button without a link stays disabled. The lambda holds its own copy of the link, and using
    // the button as the context ties the connection to the button's life.
    button->setEnabled(!link.isEmpty());
    QObject::connect(button, &QPushButton::clicked, button, [link] { KeltoPlaces::open(link); });
    return button;
}

// The action button of plain and countdown items.
void addAction(QVBoxLayout *column, const KeltoPlace &item, const KeltoPlaceColors &colors)
{
    // No label means no button at all, even when a url is given.
    const QString label = text(item, QStringLiteral("label"));
    if (label.isEmpty()) {
        return;
    }
    auto *button = linkButton(label, text(item, QStringLiteral("url")), hud::ButtonKind::Filled);
    button->setObjectName(QStringLiteral("kelto-place-action-") + KeltoPlaces::id(item));
    if (colors.hasBackground()) {
        paintWhite(button);
    }
    column->addWidget(button, 0, Qt::AlignLeft);
}

void addTitle(QVBoxLayout *column, const KeltoPlace &item, const KeltoPlaceColors &colors)
{
    const QString shown = title(text(item, QStringLiteral("title")));
    if (!shown.isEmpty()) {
        QLabel *heading = textLabel(shown, fontOf(HudText::MediumTitle), colors.foreground);
        accessibility::markHeading(heading);
        column->addWidget(heading);
    }
}

void addImage(QVBoxLayout *column, const KeltoPlace &item, bool compact,
              const KeltoPlaceColors &colors)
{
    // In a compact strip the picture is sized by height, otherwise naturally; kStripPictureHeight
    // is passed either way.
    const QString src = text(item, QStringLiteral("src"));
    if (!src.isEmpty()) {
        auto *picture = new NetworkImage(
            src, compact ? NetworkImage::Sizing::Height : NetworkImage::Sizing::Natural,
            kStripPictureHeight);
        picture->setObjectName(QStringLiteral("kelto-place-image-") + KeltoPlaces::id(item));
        const QString link = text(item, QStringLiteral("link"));
        // A picture that opens a link needs a name even when the server gave no "alt".
        QString name = text(item, QStringLiteral("alt"));
        // The name falls back from alt to caption, then to title, then to the link itself; the
        // first non-empty one wins.
        for (const char *key : {"caption", "title"}) {
            if (name.isEmpty()) {
                name = text(item, QLatin1String(key));
            }
        }
        picture->setAccessibleName(title(name.isEmpty() ? link : name));
        if (!link.isEmpty()) {
            picture->setClickable(true);
            QObject::connect(picture, &NetworkImage::clicked, picture,
                             [link] { KeltoPlaces::open(link); });
        }
        column->addWidget(picture);
    }
    // The caption is shown as text under the picture, and it is shown even when there is no src.
    const QString caption = body(text(item, QStringLiteral("caption")));
    if (!caption.isEmpty()) {
        column->addWidget(textLabel(caption, fontOf(HudText::BodySmall), colors.foreground));
    }
}

void addVideo(QVBoxLayout *column, const KeltoPlace &item, const KeltoPlaceColors &colors)
{
    QString name = text(item, QStringLiteral("title"));
    // Without a title the button still gets a one-character label next to its play icon, so it
    // never shows empty.
    if (name.isEmpty()) {
        name = QStringLiteral("\u25B6");
    }
    auto *button = linkButton(name, text(item, QStringLiteral("url")), hud::ButtonKind::Filled,
                              QStringLiteral("play_arrow"));
    button->setObjectName(QStringLiteral("kelto-place-video-") + KeltoPlaces::id(item));
    if (colors.hasBackground()) {
        paintWhite(button);
    }
    column->addWidget(button, 0, Qt::AlignLeft);
}

void addCountdown(QVBoxLayout *column, const KeltoPlace &item, const KeltoPlaceColors &colors)
{
    // Order: title, countdown, then action button. The after text is capped like a body, while the
    // until text goes raw to Countdown for parsing.
    addTitle(column, item, colors);
    auto *countdown = new Countdown(text(item, QStringLiteral("until")),
                                    body(text(item, QStringLiteral("after"))), colors.foreground);
    countdown->setObjectName(QStringLiteral("kelto-place-countdown-") + KeltoPlaces::id(item));
    column->addWidget(countdown);
    addAction(column, item, colors);
}

void addButtons(QVBoxLayout *column, const KeltoPlace &item)
{
    // The row is built first and deleted again when no button survives, so an item without usable
    // buttons adds nothing to the column.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("kelto-place-buttons-") + KeltoPlaces::id(item));
    auto *flow = new FlowLayout(row, 8, 6);
    const QJsonArray elements = reply::listOrEmpty(item.value(QStringLiteral("items")));
    for (const auto &element : elements) {
        // At most kMaxButtons buttons. Entries that are not objects or have no label are skipped
        // and do not count toward the limit.
        if (flow->count() >= kMaxButtons) {
            break;
        }
        if (!element.isObject()) {
            continue;
        }
        const QJsonObject button = element.toObject();
        const QString label = rawText(button, QStringLiteral("label"));
        if (label.isEmpty()) {
            continue;
        }
        // Only kind "ghost" gives an outlined button; any other or missing kind gives a filled
        // one.
        const bool ghost = rawText(button, QStringLiteral("kind")) == QLatin1String("ghost");
        flow->addWidget(linkButton(label, rawText(button, QStringLiteral("url")),
                                   ghost ? hud::ButtonKind::Outlined : hud::ButtonKind::Filled));
    }
    if (flow->count() == 0) {
        delete row;
        return;
    }
    column->addWidget(row);
}

// A row of cards as high as its cards and, when shown, its bar: it scrolls sideways with the wheel,
// the keyboard (focus moves card by card) and a thin bar on a line of its own under the cards,
// shown only when the row is wider than the item.
//
// Only the cards in view (and a few beyond) are made: a row may hold a hundred cards and a
// strip fifty rows. The rest are made as the row scrolls to them or the focus moves on to
// them, so the keyboard still reaches every card in order.
class CardRow final : public QScrollArea
{
public:
    // The row's minimum width is set up front to the width of all cards and the gaps between them.
    // For example, 3 cards make 3 card widths plus 2 gaps. This keeps the scroll range right
    // before most cards exist.
    CardRow(QList<QJsonObject> cards, int height)
    {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kCardGap);
        line->addStretch(1);
        const auto count = int(cards.size());
        row->setMinimumWidth(count * (KeltoPlaceCard::kWidth + kCardGap) - kCardGap);
        setFrameShape(QFrame::NoFrame);
        // Both built-in bars stay hidden. The inner horizontal bar still scrolls and drives m_bar,
        // which is placed by hand under the cards.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setWidget(row);
        setFixedHeight(height);
        m_bar = new QScrollBar(Qt::Horizontal, this);
        m_bar->setObjectName(QStringLiteral("kelto-place-cards-bar"));
        m_bar->setFocusPolicy(Qt::NoFocus);
        // The cards take the focus; the row follows it.
        setFocusPolicy(Qt::NoFocus);
        QScrollBar *inner = horizontalScrollBar();
        // On each range change, m_bar copies the range and page step. The viewport gives up a
        // strip at its bottom, and the fixed height grows by the same amount.
        connect(inner, &QScrollBar::rangeChanged, m_bar, [this, height](int low, int high) {
            m_bar->setRange(low, high);
            m_bar->setPageStep(horizontalScrollBar()->pageStep());
            // The bar gets a line of its own under the cards, which keep their full height.
            const bool shown = high > low;
            const int below = shown ? m_bar->sizeHint().height() + kBarGap : 0;
            setViewportMargins(0, 0, 0, below);
            setFixedHeight(height + below);
            m_bar->setVisible(shown);
        });
        // The two bars mirror each other's value. setValue emits valueChanged only on a real
        // change, so the round trip stops after one step.
        connect(inner, &QScrollBar::valueChanged, m_bar, &QScrollBar::setValue);
        connect(m_bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
        m_bar->hide();
        // The cards' JSON moves into the factory, and a card widget is built only when LazyLine
        // asks for its index.
        const auto make = [cards = std::move(cards), height](int index) {
            return new KeltoPlaceCard(cards.at(index), height);
        };
        // Before the row has a width of its own, enough for a wide window.
        const auto viewLength = [this] {
            // A width of 0 or 1 means the viewport has not been laid out yet. In that case,
            // kFirstCards cards' worth of width is assumed.
            const int width = viewport()->width();
            return width > 1 ? width : kFirstCards * (KeltoPlaceCard::kWidth + kCardGap);
        };
        (new LazyLine(this, line, count, make, kAhead, viewLength))->fill();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // The bar fills the bottom strip left free by the viewport margins, across the full width.
        // It is raised above the viewport so it stays visible, and its page step is renewed
        // because a new width changes it.
        const int extent = m_bar->sizeHint().height();
        m_bar->setGeometry(0, height() - extent, width(), extent);
        m_bar->setPageStep(horizontalScrollBar()->pageStep());
        m_bar->raise();
    }

private:
    // Cards beyond the view that are made ahead, so Tab always has a next card to go to.
    static constexpr int kAhead = 2;
    // Between the cards' lower edge and the bar.
    static constexpr int kBarGap = 4;
    // Cards' worth of width assumed before the viewport has a width of its own.
    static constexpr int kFirstCards = 12;

    QScrollBar *m_bar;
};

void addCards(QVBoxLayout *column, const KeltoPlace &item, bool compact,
              const KeltoPlaceColors &colors)
{
    addTitle(column, item, colors);
    const int height = compact ? kStripCardHeight : kFullCardHeight;
    QList<QJsonObject> cards;
    const QJsonArray elements = reply::listOrEmpty(item.value(QStringLiteral("items")));
    for (const auto &element : elements) {
        // At most kMaxCards cards are kept; entries that are not objects are skipped without
        // counting.
        if (cards.size() >= kMaxCards) {
            break;
        }
        if (element.isObject()) {
            cards.append(element.toObject());
        }
    }
    // An item with no usable cards shows only its title.
    if (cards.isEmpty()) {
        return;
    }
    auto *scroll = new CardRow(std::move(cards), height);
    scroll->setObjectName(QStringLiteral("kelto-place-cards-") + KeltoPlaces::id(item));
    column->addWidget(scroll);
}

void addQuote(QVBoxLayout *column, const KeltoPlace &item, const KeltoPlaceColors &colors)
{
    // An empty text still adds a label, holding only the two quotation marks.
    const QString quote = QStringLiteral("\u201C") + body(text(item, QStringLiteral("text"))) +
                          QStringLiteral("\u201D");
    column->addWidget(textLabel(quote, fontOf(HudText::MediumTitle, true), colors.foreground));
    const QString by = title(text(item, QStringLiteral("by")));
    if (!by.isEmpty()) {
        column->addWidget(textLabel(QStringLiteral("\u2014 ") + by, fontOf(HudText::BodySmall),
                                    colors.foreground));
    }
}

void addPlain(QVBoxLayout *column, const KeltoPlace &item, const KeltoPlaceColors &colors)
{
    addTitle(column, item, colors);
    const QString shown = body(text(item, QStringLiteral("text")));
    if (!shown.isEmpty()) {
        column->addWidget(textLabel(shown, fontOf(HudText::Body), colors.foreground));
    }
    addAction(column, item, colors);
}

} // namespace

void addParts(QVBoxLayout *column, const KeltoPlace &item, bool compact,
              const KeltoPlaceColors &colors)
{
    // Type names must match exactly. "cards" and "slider" build the same row, and any other value,
    // an empty one included, builds a plain item.
    const QString type = text(item, QStringLiteral("type"));
    if (type == QLatin1String("image")) {
        addImage(column, item, compact, colors);
    } else if (type == QLatin1String("video")) {
        addVideo(column, item, colors);
    } else if (type == QLatin1String("countdown")) {
        addCountdown(column, item, colors);
    } else if (type == QLatin1String("buttons")) {
        addButtons(column, item);
    } else if (type == QLatin1String("cards") || type == QLatin1String("slider")) {
        addCards(column, item, compact, colors);
    } else if (type == QLatin1String("quote")) {
        addQuote(column, item, colors);
    } else {
        addPlain(column, item, colors);
    }
}

int layoutsForTest()
{
    return g_layouts;
}

} // namespace place_parts

// The card has a fixed size. It shows a picture that takes the spare height, or else an icon text.
// Under that comes a bold title of up to two lines and, only without a picture, a muted body of up
// to three lines plus a stretch that keeps the content at the top.
KeltoPlaceCard::KeltoPlaceCard(const KeltoPlace &card, int height, QWidget *parent)
    : ClickableCard(parent), m_link(rawText(card, QStringLiteral("url")))
{
    setFixedSize(kWidth, height);
    const HudPalette &p = hud::palette();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);

    const QString img = rawText(card, QStringLiteral("img"));
    const QString title = place_parts::title(rawText(card, QStringLiteral("title")));
    if (!img.isEmpty()) {
        column->addWidget(new NetworkImage(img, NetworkImage::Sizing::Fill), 1);
    } else {
        const QString icon = rawText(card, QStringLiteral("icon"));
        if (!icon.isEmpty()) {
            QFont big = font();
            big.setPixelSize(24);
            // The icon text is capped like a title, then cut to its first 16 UTF-16 code units.
            auto *glyph = new QLabel(place_parts::title(icon).left(16));
            glyph->setTextFormat(Qt::PlainText);
            glyph->setFont(big);
            // The card's title names it; the emoji is decoration.
            accessibility::markDecorative(glyph);
            column->addWidget(glyph);
        }
    }
    QFont bold = hudFont(HudText::BodySmall);
    bold.setBold(true);
    if (!title.isEmpty()) {
        column->addWidget(new ElidedText(title, 2, bold, p.text));
    }
    const QString body = place_parts::body(rawText(card, QStringLiteral("text")));
    if (img.isEmpty() && !body.isEmpty()) {
        column->addWidget(new ElidedText(body, 3, hudFont(HudText::BodySmall), p.muted));
    }
    if (img.isEmpty()) {
        column->addStretch(1);
    }

    // The accessible name falls back from title to body, then to the link.
    setAccessibleName(title.isEmpty() ? (body.isEmpty() ? m_link : body) : title);
    setFocusRingRadius(12);
    // A card without a url is not clickable, though the clicked handler is still connected.
    setClickable(!m_link.isEmpty());
    connect(this, &ClickableCard::clicked, this, [this] { KeltoPlaces::open(m_link); });
}

void KeltoPlaceCard::paintEvent(QPaintEvent *)
{
    const HudPalette &p = hud::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel border lands on whole pixels and is not clipped at the
    // edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(p.surfaceHigh);
    // The border takes the accent colour only when the card is both hovered and clickable.
    painter.setPen(QPen(hovered() && isClickable() ? hud::alpha(p.accent, 0.6) : p.line, 1));
    painter.drawRoundedRect(box, 12, 12);
}

// m_maxLines is at least 1, so layOut always has a last line to elide. The text is capped like a
// body.
ElidedText::ElidedText(const QString &text, int maxLines, const QFont &font, const QColor &color,
                       QWidget *parent)
    : QWidget(parent), m_text(place_parts::body(text)), m_maxLines(std::max(1, maxLines)),
      m_color(color)
{
    setFont(font);
    setAccessibleName(m_text);
    // Not Fixed: a fixed policy would cap the height at the one-line size hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList ElidedText::linesFor(int width) const
{
    // Layouts ask for the height at the same few widths again and again: each is laid out once.
    const auto cached = m_lines.constFind(width);
    if (cached != m_lines.constEnd()) {
        return *cached;
    }
    // The cache holds at most kCachedWidths widths. When it is full it is emptied as a whole, not
    // trimmed.
    if (m_lines.size() >= kCachedWidths) {
        m_lines.clear();
    }
    return *m_lines.insert(width, layOut(width));
}

QStringList ElidedText::layOut(int width) const
{
    // Empty text or no width gives no lines, so heightForWidth returns 0 and nothing is drawn.
    if (m_text.isEmpty() || width <= 0) {
        return {};
    }
    ++place_parts::g_layouts;
    QString flowing = m_text;
    // Newlines become line separators, so QTextLayout breaks there within one paragraph. They are
    // removed again from each line's text.
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font());
    QTextOption option;
    // Words wrap at word boundaries where they can; a word wider than the width is broken
    // anywhere.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Example with m_maxLines 2: the first line is kept as laid out. The second takes up to
        // kMaxElidedChars of the rest, with separators turned into spaces, and gets an ellipsis if
        // it is too wide.
        if (lines.size() == m_maxLines - 1) {
            // The last line takes the rest of the text, cut to the width.
            // Never more than a line's worth is drawn, so eliding needs no more than that.
            QString rest = flowing.mid(line.textStart(), kMaxElidedChars);
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines.append(fontMetrics().elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // Trimming drops the spaces left at each break.
        lines.append(flowing.mid(line.textStart(), line.textLength())
                         .remove(QChar::LineSeparator)
                         .trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedText::shownLines() const
{
    return linesFor(width());
}

QSize ElidedText::sizeHint() const
{
    if (m_hintWidth < 0) {
        // The hint width is the one-line advance of the first 200 characters plus one, capped at
        // 400. It is worked out once and kept until the font changes.
        m_hintWidth = std::min(fontMetrics().horizontalAdvance(m_text.left(200)) + 1, 400);
    }
    return {m_hintWidth, heightForWidth(m_hintWidth)};
}

QSize ElidedText::minimumSizeHint() const
{
    // Zero wide and one line high, so a layout may squeeze the text sideways into fewer visible
    // words.
    return {0, fontMetrics().lineSpacing()};
}

int ElidedText::heightForWidth(int width) const
{
    // Height is lines times line spacing. For example, 2 lines at 18 px spacing give 36.
    return int(linesFor(width).size()) * fontMetrics().lineSpacing();
}

void ElidedText::changeEvent(QEvent *event)
{
    // A new font changes every cached layout and the hint width, so both are dropped and the
    // layout is asked to measure again.
    if (event->type() == QEvent::FontChange) {
        m_lines.clear();
        m_hintWidth = -1;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void ElidedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color);
    const int step = fontMetrics().lineSpacing();
    int y = 0;
    for (const QString &line : shownLines()) {
        // Each line is centred vertically in its own band of one line spacing, matching the height
        // that heightForWidth reports.
        painter.drawText(QRect(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += step;
    }
}
