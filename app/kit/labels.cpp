/*
 * Label widgets and hud factories for them. WrappedLabel remembers the heights it computed, per
 * width, for as long as its text and layout properties stay the same. It counts each real layout
 * in a file-wide counter that tests read. EmojiLabel draws its text as a picture from
 * emojiTextPicture instead of QLabel's own painting, and takes its size hint from that same
 * picture. The factories build plain, live, error, emoji and icon labels, plus card frames.
 */
#include "kit/labels.h"

#include "kit/hud_paint.h"
#include "kit/icons.h"
#include "kit/retranslate.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QStyle>

namespace {

// Shared by every WrappedLabel; it is read only through layoutsForTest().
int g_layouts = 0;

} // namespace

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setWordWrap(true);
}

WrappedLabel::Measured WrappedLabel::measured() const
{
    return {text(), contentsMargins(), margin(), indent(), textFormat(), wordWrap()};
}

// A change in any measured property (text, margins, indent, format, wrap) clears the cache. A
// repeated width returns its stored height without laying out again. The cache holds at most
// kCachedWidths entries, and when full, the oldest width is dropped first.
int WrappedLabel::heightForWidth(int width) const
{
    Measured now = measured();
    if (!(now == m_measured)) {
        m_heights.clear();
        m_measured = std::move(now);
    }
    for (const auto &[cachedWidth, height] : m_heights) {
        if (cachedWidth == width) {
            return height;
        }
    }
    if (m_heights.size() >= kCachedWidths) {
        m_heights.erase(m_heights.begin());
    }
    ++g_layouts;
    const int height = QLabel::heightForWidth(width);
    m_heights.emplace_back(width, height);
    return height;
}

int WrappedLabel::layoutsForTest()
{
    return g_layouts;
}

// Font and style changes alter heights without touching the measured properties, so the cache must
// be cleared here too.
void WrappedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_heights.clear();
    }
    QLabel::changeEvent(event);
}

EmojiLabel::EmojiLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

// A disabled label takes its colour from the Disabled palette group.
QColor EmojiLabel::ink() const
{
    return palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole());
}

// The scale-1 picture gives the logical text size. contentsMargins and margin() on every side are
// added to it: a 40x20 picture with margin 2 and no contents margins gives 44x24.
QSize EmojiLabel::sizeHint() const
{
    if (text().isEmpty()) {
        return QLabel::sizeHint();
    }
    const QSize text = emojiTextPicture(this->text(), font(), ink(), 1.0).size();
    const QMargins margins = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
    return text.grownBy(margins);
}

// Equal to sizeHint, so a layout never squeezes the label below its picture.
QSize EmojiLabel::minimumSizeHint() const
{
    return sizeHint();
}

// The picture is drawn at the painter's device scale inside the margin-inset rect. The alignment
// is mirrored for right-to-left layouts.
void EmojiLabel::paintEvent(QPaintEvent *event)
{
    if (text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect inside =
        contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    const int flags = QStyle::visualAlignment(layoutDirection(), alignment());
    painter.drawPixmap(
        inside.topLeft(),
        emojiTextPicture(text(), font(), ink(), deviceScale(painter), inside.size(), flags));
}

namespace hud {

QLabel *plainLabel(HudText role, const QString &text, const QString &objectName)
{
    auto *label = new WrappedLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, role);
    return label;
}

// The label starts empty. Its text comes from the function handed to retranslate::bind.
QLabel *liveLabel(HudText role, std::function<QString()> text, const QString &objectName)
{
    QLabel *label = plainLabel(role, {}, objectName);
    retranslate::bind(label, [label, text = std::move(text)] { label->setText(text()); });
    return label;
}

QLabel *errorLabel(HudText role, const QString &objectName)
{
    QLabel *label = plainLabel(role, {}, objectName);
    setErrorColor(label);
    return label;
}

void setErrorColor(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color(HudColor::Red));
    label->setPalette(palette);
}

// The size is set on a copy of the label's own font, so the rest of that font is kept.
QLabel *emojiLabel(const QString &text, int pixelSize, const QString &objectName)
{
    auto *label = new EmojiLabel(text);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// The font size is in pixels, and the colour is set through WindowText.
QLabel *iconLabel(const QString &icon, const QColor &color, int size)
{
    auto *label = new QLabel(icons::glyph(icon));
    label->setFont(icons::font(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAccessibleName(QString());
    return label;
}

QFrame *cardFrame(const QString &objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setProperty("hud", QStringLiteral("card"));
    return frame;
}

} // namespace hud
