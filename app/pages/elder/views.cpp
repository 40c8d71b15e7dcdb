/*
 * Paints elder mode's big tiles and its breathing circle. An ElderTile takes every size from its
 * font: its height follows its width at kAspect but never drops below the room that
 * minimumSizeHint works out for the emoji and two label lines, and paintEvent centres the emoji
 * over the lines that labelLines splits. An ElderBreathCircle is moved by a property animation on
 * its diameter. setDiameter repaints only when the rounded diameter changes, and paintEvent copies
 * a cached picture of that diameter, whose label font labelFont shrinks until the label fits.
 * animateTo and setPaused share m_paused, so a movement started while paused begins held.
 */
#include "pages/elder/views.h"

#include "kit/hud_paint.h"
#include "kit/palette.h"
#include "kit/theme.h"
#include "platform/i18n.h"

#include <QEvent>
#include <QPainter>

namespace {

// The emoji scales with the label at 40/18: an 18 px font gives a 40 px emoji, and a 25 px font
// gives qRound(25 * 40 / 18) = 56.
constexpr int kTileLabelPx = 18;
constexpr int kTileEmojiPx = 40;
constexpr int kLabelFlags = Qt::AlignCenter | Qt::TextWordWrap;
// How far the circle's soft halo reaches beyond the disc.
constexpr int kHaloReach = 10;
// The circle's pictures: 12 MiB hold a whole breath's sizes at normal size.
constexpr int kPictureBytes = 12 * 1024 * 1024;

} // namespace

// ---- ElderTile

ElderTile::ElderTile(const ElderTileEntry &entry, QWidget *parent)
    : ClickableCard(parent), m_entry(entry)
{
    setClickable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusRingRadius(16);
    QFont font = hudFont(HudText::Body);
    font.setPixelSize(kTileLabelPx);
    font.setWeight(QFont::Bold);
    setFont(font);
    // With an expanding width and height-for-width, a grid can stretch the tiles across and then
    // ask heightForWidth for each tile's matching height.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    readTexts();
}

void ElderTile::readTexts()
{
    // Runs again on each language change, so the painted label and the accessible name always
    // follow the current language.
    m_label = t(m_entry.label);
    setAccessibleName(m_label);
    update();
}

void ElderTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        readTexts();
    }
    // The size hints are worked out from the font, so a new text size must tell the layout to ask
    // for them again.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
    ClickableCard::changeEvent(event);
}

int ElderTile::heightForWidth(int width) const
{
    // For example, a width of 210 gives qRound(210 / 1.05) = 200; a larger minimum height from a
    // big font wins over that.
    return qMax(minimumSizeHint().height(), qRound(width / kAspect));
}

QSize ElderTile::sizeHint() const
{
    // The preferred size is 200 wide by qRound(200 / 1.05) = 190 high, whatever the font.
    return QSize(200, qRound(200 / kAspect));
}

QSize ElderTile::minimumSizeHint() const
{
    // Room for the emoji and two lines of the label, and never below the touch size.
    const QFontMetrics metrics(font());
    const int emoji = qRound(font().pixelSize() * double(kTileEmojiPx) / kTileLabelPx);
    // The 28 matches the 10 px inner margins at top and bottom plus the 8 px gap that paintEvent
    // uses. With the default 18 px font the emoji is 40, so the height is 40 + 2 line spacings +
    // 28, with a floor of 48.
    return QSize(96, qMax(48, emoji + 2 * metrics.lineSpacing() + 28));
}

QStringList ElderTile::labelLines(int width) const
{
    // The first line takes as many words as fit (at least one); the second takes the rest.
    // "Fits" is the ellipsis's own measure: a line that fits is never cut, whatever the script.
    const QFontMetrics metrics(font());
    const auto fits = [&metrics, width](const QString &line) {
        return metrics.elidedText(line, Qt::ElideRight, width) == line;
    };
    const QStringList words = m_label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qsizetype taken = 0;
    QString first;
    // An empty label gives no words, so the result is a single empty line.
    while (taken < words.size()) {
        const QString next =
            first.isEmpty() ? words.at(taken) : first + QLatin1Char(' ') + words.at(taken);
        if (!first.isEmpty() && !fits(next)) {
            break;
        }
        first = next;
        ++taken;
    }
    QStringList lines = {metrics.elidedText(first, Qt::ElideRight, width)};
    // The rest is joined with single spaces. Runs of spaces in the label collapse because of
    // SkipEmptyParts.
    if (taken < words.size()) {
        lines.append(
            metrics.elidedText(words.mid(taken).join(QLatin1Char(' ')), Qt::ElideRight, width));
    }
    return lines;
}

void ElderTile::paintEvent(QPaintEvent *)
{
    const HudPalette &p = hud::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The strong tile fills red and shows a white outline only when hovered or focused; its
    // resting outline has zero alpha. Other tiles use the accent colour at a quarter alpha at
    // rest. A pressed tile darkens its fill to 1/1.12.
    const QColor fill = m_entry.strong ? hud::strongFill(HudColor::Red) : p.surfaceHigh;
    const bool lit = hovered() || hasFocus();
    painter.setPen(lit ? QPen(m_entry.strong ? QColor(Qt::white) : p.accent, 1.5)
                       : QPen(hud::alpha(p.accent, m_entry.strong ? 0.0 : 0.25), 1));
    painter.setBrush(isDown() ? fill.darker(112) : fill);
    painter.drawRoundedRect(box, 16, 16);

    const QFontMetrics metrics(font());
    const int emoji = qRound(font().pixelSize() * double(kTileEmojiPx) / kTileLabelPx);
    const QRectF inner = box.adjusted(10, 10, -10, -10);
    const QStringList lines = labelLines(int(inner.width()));
    const qreal textHeight = lines.size() * metrics.lineSpacing();
    const qreal gap = 8;
    // The emoji, the gap and the text block are centred together. With an inner centre y of 100,
    // an emoji of 40, a gap of 8 and two 22 px lines, top = 100 - (40 + 8 + 44) / 2 = 54.
    const qreal top = inner.center().y() - (emoji + gap + textHeight) / 2;
    // The emoji box reaches 4 px beyond the emoji's size on each side and is centred horizontally.
    paintEmoji(painter, QRectF(inner.center().x() - emoji / 2.0 - 4, top - 4, emoji + 8, emoji + 8),
               m_entry.emoji, emoji);
    painter.setFont(font());
    painter.setPen(m_entry.strong ? QColor(Qt::white) : p.text);
    qreal y = top + emoji + gap;
    for (const QString &line : lines) {
        painter.drawText(QRectF(inner.left(), y, inner.width(), metrics.lineSpacing()),
                         Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}

// ---- ElderBreathCircle

ElderBreathCircle::ElderBreathCircle(QWidget *parent)
    : QWidget(parent), m_animation(this, "diameter"), m_pictures(kPictureBytes)
{
    setObjectName(QStringLiteral("elder-breath-circle"));
    QFont font = hudFont(HudText::BodyLarge);
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    setFont(font);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The sine easing softens both the start and the end of each breathing phase.
    m_animation.setEasingCurve(QEasingCurve::InOutSine);
}

void ElderBreathCircle::setDiameter(qreal diameter)
{
    // The exact value is kept, because labelRoom and the next animation's start read it. Only a
    // change in the whole-pixel value repaints: 170.2 to 170.4 does nothing, while 170.4 to 170.6
    // goes from 170 to 171.
    m_diameter = diameter;
    const int whole = qRound(diameter);
    if (whole != m_shownDiameter) {
        // The larger of the old and new discs is repainted, so a shrinking disc also clears its
        // old halo.
        update(discRect(qMax(whole, m_shownDiameter)));
        m_shownDiameter = whole;
    }
}

void ElderBreathCircle::animateTo(int diameter, int ms)
{
    m_animation.stop();
    // Each phase starts from the present diameter, so a phase cut short hands on smoothly to the
    // next.
    m_animation.setStartValue(m_diameter);
    m_animation.setEndValue(qreal(diameter));
    m_animation.setDuration(ms);
    m_animation.start();
    // A movement started while the circle is hidden is paused at once and holds its start until
    // setPaused(false) resumes it.
    if (m_paused) {
        m_animation.pause();
    }
}

void ElderBreathCircle::setPaused(bool paused)
{
    m_paused = paused;
    // Only a running or paused animation is touched. A stopped one is left alone, and m_paused
    // still applies to the next animateTo.
    if (paused && m_animation.state() == QAbstractAnimation::Running) {
        m_animation.pause();
    } else if (!paused && m_animation.state() == QAbstractAnimation::Paused) {
        m_animation.resume();
    }
}

void ElderBreathCircle::setLabel(const QString &label)
{
    // An unchanged label skips the repaint. A new label changes the picture keys, so new pictures
    // are drawn for it.
    if (label == m_label) {
        return;
    }
    m_label = label;
    setAccessibleName(label);
    update();
}

QSize ElderBreathCircle::sizeHint() const
{
    // Sized from the largest (in-breath) disc plus 20 px. With the fixed vertical policy, this is
    // also the widget's height.
    return QSize(ElderScreenState::kInhaleSize + 20, ElderScreenState::kInhaleSize + 20);
}

QSize ElderBreathCircle::minimumSizeHint() const
{
    return sizeHint();
}

QRect ElderBreathCircle::discRect(int diameter) const
{
    // One pixel more on each side for the antialiased edge.
    const int side = diameter + 2 * kHaloReach + 2;
    // For a 400 x 190 view and a 100 px disc, side = 100 + 20 + 2 = 122, giving the square (139,
    // 34, 122, 122).
    return QRect((width() - side) / 2, (height() - side) / 2, side, side);
}

QPixmap ElderBreathCircle::picture(int diameter, qreal scale)
{
    const QColor orange = hud::strongFill(HudColor::Amber);
    // The key holds the diameter, the device scale in hundredths, the theme's orange in hex, the
    // font and the label. A change in any of them draws a new picture instead of reusing a stale
    // one.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(diameter)
                            .arg(qRound(scale * 100))
                            .arg(orange.rgba(), 0, 16)
                            .arg(font().key(), m_label);
    if (const QPixmap *kept = m_pictures.object(key)) {
        return *kept;
    }
    const QSizeF box = discRect(diameter).size();
    // The picture is drawn in device pixels and tagged with the device scale, so it paints at its
    // logical size. For a 170 px disc at scale 2, the 192 px square becomes 384 x 384 pixels.
    QPixmap made((box * scale).toSize());
    made.setDevicePixelRatio(scale);
    made.fill(Qt::transparent);
    {
        QPainter painter(&made);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(box.width() / 2, box.height() / 2);
        const qreal radius = diameter / 2.0;
        // A soft halo around the disc, then the disc.
        QRadialGradient halo(centre, radius + kHaloReach);
        // Below 0.8 the gradient holds its first colour, which the disc then covers. From 0.8
        // outward the halo fades to transparent at its edge.
        halo.setColorAt(0.8, hud::alpha(orange, 0.35));
        halo.setColorAt(1.0, hud::alpha(orange, 0.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(centre, radius + kHaloReach, radius + kHaloReach);
        painter.setBrush(orange);
        painter.drawEllipse(centre, radius, radius);
        painter.setFont(labelFont());
        painter.setPen(Qt::white);
        const qreal room = labelRoom();
        painter.drawText(QRectF(centre.x() - room / 2, centre.y() - room / 2, room, room),
                         kLabelFlags, m_label);
    }
    ++m_picturesMade;
    // The cost is the picture's bytes (4 per pixel, so 589,824 for 384 x 384), capped at the
    // cache's limit. A cost above that limit would not be kept at all.
    m_pictures.insert(key, new QPixmap(made),
                      int(qMin<qint64>(made.width() * made.height() * 4, kPictureBytes)));
    return made;
}

void ElderBreathCircle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Paints the rounded diameter that setDiameter recorded, so the same value always hits the
    // same cached picture.
    const int diameter = m_shownDiameter;
    painter.drawPixmap(discRect(diameter).topLeft(), picture(diameter, deviceScale(painter)));
}

QSizeF ElderBreathCircle::labelSize(const QFont &font) const
{
    const qreal room = labelRoom();
    // The label wraps inside a square of side labelRoom, and this is the size that wrapped text
    // takes up.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, room, room), kLabelFlags, m_label).size();
}

QFont ElderBreathCircle::labelFont() const
{
    // Wrapped onto more lines first, then smaller until the label fits the square inside
    // the disc.
    QFont fitted = font();
    const qreal room = labelRoom();
    // The font shrinks one pixel at a time until the wrapped label fits both ways. It stops at 8
    // px even if the label still does not fit.
    for (QSizeF size = labelSize(fitted);
         fitted.pixelSize() > 8 && (size.width() > room || size.height() > room);
         size = labelSize(fitted)) {
        fitted.setPixelSize(fitted.pixelSize() - 1);
    }
    return fitted;
}
