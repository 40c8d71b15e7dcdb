/*
 * Draws the brand's name either as plain bold text or as a plate: a gradient rounded box with an
 * optional drop shadow, embossed text shadows and a two-colour stripe under the name.
 * keltoNamePlateStyle flattens the current design, or the translated fallback, into one style. The
 * widget restyles on each design change and each language change, dropping its cached layouts and
 * blurred image. block() wraps the name to a width and caches the result per whole-pixel width.
 * place() picks a block for the widget's size, wrapping to the room left or, in shrink-to-fit
 * mode, scaling the unwrapped block down; paintEvent and the size hints all go through place().
 */
#include "views/name_plate.h"

#include "kit/palette.h"
#include "kit/theme.h"
#include "platform/i18n.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// Text layouts kept per width; a window being resized fills it, then it starts again.
constexpr int kMaxKeptLayouts = 8;
// The layout width used for block(-1): lines then break only where the name itself has a line
// break.
constexpr qreal kUnbounded = 1e7;

} // namespace

KeltoNamePlateStyle keltoNamePlateStyle(const std::optional<KeltoDesign> &design,
                                        const QString &fallback, qreal scale)
{
    KeltoNamePlateStyle style;
    // The floor of 0.05 keeps every derived size positive.
    const qreal s = qMax<qreal>(0.05, scale);
    style.scale = s;
    style.name = design ? KeltoBrand::nameOf(*design) : QString();
    if (style.name.isEmpty()) {
        style.name = fallback;
    }
    const std::optional<KeltoPlate> plate = design ? KeltoBrand::plateOf(*design) : std::nullopt;
    QStringList families = hudFontFamilies();
    // Without a plate the name is plain bold text at 18 px × scale in the palette's text colour;
    // padding, radius and shadows keep their defaults, and `plate` stays false, so painting takes
    // the plain path.
    if (!plate) {
        style.font.setFamilies(families);
        style.font.setWeight(QFont::Weight(800));
        style.textSize = 18 * s;
        style.textColor = hud::palette().text;
        return style;
    }
    style.plate = true;
    if (plate->serif) {
        // "serif" alone: the system resolves the generic name (fontconfig's serif face, Times
        // New Roman on Windows), where a listed family after it would win instead.
        families = {QStringLiteral("serif")};
        style.font.setStyleHint(QFont::Serif);
    }
    style.font.setFamilies(families);
    style.font.setWeight(QFont::Weight(plate->weight));
    // The plate size is in 16 px units, e.g. size 1.1 at scale 0.7 gives 12.32 px text and a 14.17
    // px line.
    style.textSize = plate->size * 16 * s;
    style.lineHeight = 1.15 * style.textSize;
    style.textColor = plate->text;
    style.padding = QMarginsF(12 * s, 4 * s, 12 * s, 9 * s);
    style.radius = plate->radius * s;
    style.top = plate->top;
    style.bottom = plate->bottom;
    if (plate->shadow) {
        style.plateShadow = HudShadow{QColor(0, 0, 0, 0x47), 6 * s, 0, QPointF(0, 2 * s)};
    }
    if (plate->emboss) {
        style.textShadows = {
            HudShadow{QColor(0xB9, 0xBC, 0xC2), 0, 0, QPointF(0, 1 * s)},
            HudShadow{QColor(0x8E, 0x93, 0x9B), 0, 0, QPointF(0, 2 * s)},
            HudShadow{QColor(0, 0, 0, 0x59), 4 * s, 0, QPointF(0, 3 * s)},
        };
    }
    // With s = 1 the stripe ends 6 px below the text and is 4 px tall, so it spans 2–6 px under
    // the text, inside the 9 px bottom padding, and reaches 4 px past the text on each side.
    style.stripe = plate->stripe;
    style.stripeHeight = 4 * s;
    style.stripeOverhang = 4 * s;
    style.stripeDrop = 6 * s;
    style.stripeRadius = 2 * s;
    style.split = plate->split;
    style.stripeLeft = plate->stripeLeft;
    style.stripeRight = plate->stripeRight;
    return style;
}

KeltoNamePlate::KeltoNamePlate(qreal scale, const QString &fallback, QWidget *parent)
    : QWidget(parent), m_scale(scale), m_fallback(fallback)
{
    setObjectName(QStringLiteral("kelto-name-plate"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&KeltoBrand::design(), &NotifierBase::changed, this, &KeltoNamePlate::restyle);
    restyle();
    // After the connection: a cached design applied by the load reaches this plate.
    KeltoBrand::ensure();
}

void KeltoNamePlate::setShrinkToFit(bool shrink)
{
    // An unchanged setting returns early, so it never forces a relayout.
    if (m_shrink == shrink) {
        return;
    }
    m_shrink = shrink;
    QSizePolicy policy = sizePolicy();
    // Shrunk, the plate scales into whatever box it gets, so its height no longer follows its
    // width.
    policy.setHeightForWidth(!shrink);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void KeltoNamePlate::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void KeltoNamePlate::restyle()
{
    // A new style can change the text, font or size, so every cached layout and the blurred image
    // are dropped, and clearing the key forces the blur to be rebuilt.
    m_style = keltoNamePlateStyle(KeltoBrand::design().value(), t(m_fallback), m_scale);
    m_blocks.clear();
    m_blurKey.clear();
    m_blur = QImage();
    setAccessibleName(m_style.name);
    updateGeometry();
    update();
}

void KeltoNamePlate::changeEvent(QEvent *event)
{
    // The design's name is the server's; only the fallback is one of our texts.
    if (event->type() == QEvent::LanguageChange) {
        restyle();
    }
    QWidget::changeEvent(event);
}

QFont KeltoNamePlate::layoutFont() const
{
    QFont font = m_style.font;
    // Qt font pixel sizes are whole, so the size is rounded, with a minimum of 1 px.
    font.setPixelSize(qMax(1, qRound(m_style.textSize)));
    return font;
}

// Pixel sizes are whole numbers: the lines are laid out at the nearest one and drawn scaled
// by this, so a size like 1.1 × 16 × 0.7 comes out exact.
qreal KeltoNamePlate::fontCorrection() const
{
    // For 12.32 px text the layout uses 12 px and this returns 12.32 / 12 ≈ 1.027.
    return m_style.textSize / qMax(1, qRound(m_style.textSize));
}

std::shared_ptr<const KeltoNamePlate::Block> KeltoNamePlate::block(qreal maxWidth) const
{
    // The cache key is the floored width, at least 1, or −1 for unbounded; widths 300.2 and 300.9
    // share one layout.
    const int key = maxWidth < 0 ? -1 : qMax(1, int(std::floor(maxWidth)));
    if (const auto found = m_blocks.constFind(key); found != m_blocks.constEnd()) {
        return *found;
    }
    // The whole cache is dropped once it holds eight layouts, not just the oldest entry.
    if (m_blocks.size() >= kMaxKeptLayouts) {
        m_blocks.clear();
    }
    const QFont font = layoutFont();
    const QFontMetricsF metrics(font);
    const qreal c = fontCorrection();
    // Lines are later drawn scaled by c, so they are laid out that much narrower: key 300 with c ≈
    // 1.027 wraps at about 292.2.
    const qreal width = key < 0 ? kUnbounded : key / c;

    QString text = m_style.name;
    // A tab becomes a space, and a newline becomes a line separator, which QTextLayout treats as a
    // forced break.
    text.replace(u'\t', u' ');
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QPair<int, int>> ranges;
    layout.beginLayout();
    // One line more than shown tells whether the last shown line needs the ellipsis.
    while (ranges.size() <= m_style.maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        ranges.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();

    auto made = std::make_shared<Block>();
    Block &b = *made;
    // At most maxLines lines are kept, each without the trailing space that word wrapping leaves
    // at its end.
    for (int i = 0; i < qMin<int>(int(ranges.size()), m_style.maxLines); ++i) {
        QString line = text.mid(ranges[i].first, ranges[i].second);
        while (!line.isEmpty() && line.back().isSpace()) {
            line.chop(1);
        }
        b.lines.append(line);
    }
    if (ranges.size() > m_style.maxLines) {
        qreal widest = 0;
        for (const QString &line : std::as_const(b.lines)) {
            widest = qMax(widest, metrics.horizontalAdvance(line));
        }
        // Unbounded, the last line keeps its own width plus the ellipsis.
        const qreal limit =
            key < 0 ? qMax(widest, metrics.horizontalAdvance(b.lines.last() + QChar(0x2026)))
                    : width;
        QString rest = text.mid(ranges[m_style.maxLines - 1].first);
        rest.replace(QChar::LineSeparator, u' ');
        b.lines.last() = metrics.elidedText(rest, Qt::ElideRight, limit);
    }
    // The style's line height wins; otherwise the font's spacing scaled by c.
    const qreal lineHeight =
        m_style.lineHeight > 0 ? m_style.lineHeight : metrics.lineSpacing() * c;
    for (const QString &line : std::as_const(b.lines)) {
        // Each line is shaped once with the layout font here, so painting only draws it.
        QStaticText shaped(line);
        shaped.setTextFormat(Qt::PlainText);
        shaped.prepare(QTransform(), font);
        b.texts.append(shaped);
        // Widths and the block size are in drawn units, so the factor c is already applied.
        const qreal advance = metrics.horizontalAdvance(line) * c;
        b.widths.append(advance);
        b.size.setWidth(qMax(b.size.width(), advance));
    }
    b.size.setHeight(lineHeight * b.lines.size());
    m_blocks.insert(key, made);
    return made;
}

QMarginsF KeltoNamePlate::outerMargins() const
{
    if (!m_style.plate || !m_style.plateShadow) {
        return {};
    }
    // Room for the drop shadow, which would be clipped at the view's edge otherwise; beyond
    // about 0.75 of its blur a shadow is too faint to see.
    const HudShadow &shadow = *m_style.plateShadow;
    // For a 6 px blur with a 2 px drop: reach = ceil(4.5) = 5, giving margins of 5 left and right,
    // 3 on top and 7 below.
    const qreal reach = std::ceil(shadow.blur * 0.75);
    return QMarginsF(reach, qMax<qreal>(0, reach - shadow.offset.y()), reach,
                     reach + shadow.offset.y());
}

QMarginsF KeltoNamePlate::chrome() const
{
    // Everything around the text block: shadow room, plus the plate's padding when there is a
    // plate.
    return outerMargins() + (m_style.plate ? m_style.padding : QMarginsF());
}

QSizeF KeltoNamePlate::naturalSize() const
{
    if (m_style.name.isEmpty()) {
        return {0, 0};
    }
    const QMarginsF around = chrome();
    // The natural size uses the unwrapped block, so it is the widest the plate ever asks for.
    const QSizeF text = block(-1)->size;
    return {text.width() + around.left() + around.right(),
            text.height() + around.top() + around.bottom()};
}

KeltoNamePlate::Placement KeltoNamePlate::place(const QSize &size) const
{
    Placement placement;
    const QMarginsF margins = outerMargins();
    const QMarginsF around = chrome();
    const QSizeF natural = naturalSize();
    if (m_shrink) {
        placement.block = block(-1);
        if (natural.width() > 0 && natural.height() > 0) {
            // Shrinking never enlarges: a 200×40 plate in a 100×40 widget gets 0.5, and in a
            // 400×80 widget it gets 1.
            placement.shrink =
                std::min({1.0, size.width() / natural.width(), size.height() / natural.height()});
            placement.shrink = qMax<qreal>(0, placement.shrink);
        }
    } else {
        const qreal room = size.width() - around.left() - around.right();
        // The unwrapped block is used when it fits the room; otherwise the name wraps to the room,
        // at least 1 px.
        placement.block = room >= block(-1)->size.width() ? block(-1) : block(qMax<qreal>(1, room));
    }
    const QSizeF text = placement.block->size;
    const QMarginsF inner = m_style.plate ? m_style.padding : QMarginsF();
    placement.plate =
        QRectF(margins.left(), margins.top(), text.width() + inner.left() + inner.right(),
               text.height() + inner.top() + inner.bottom());
    // The full drawn size, shadow room included and scaled by the shrink, is what the alignment
    // positions.
    const QSizeF drawn = QSizeF(placement.plate.width() + margins.left() + margins.right(),
                                placement.plate.height() + margins.top() + margins.bottom()) *
                         placement.shrink;
    qreal x = 0;
    if (m_alignment & Qt::AlignRight) {
        x = size.width() - drawn.width();
    } else if (m_alignment & Qt::AlignHCenter) {
        x = (size.width() - drawn.width()) / 2;
    }
    qreal y = 0;
    if (m_alignment & Qt::AlignBottom) {
        y = size.height() - drawn.height();
    } else if (m_alignment & Qt::AlignVCenter) {
        y = (size.height() - drawn.height()) / 2;
    }
    // Clamped to zero, so a plate wider or taller than the widget starts at its left or top edge
    // rather than off screen.
    placement.origin = QPointF(qMax<qreal>(0, x), qMax<qreal>(0, y));
    return placement;
}

QStringList KeltoNamePlate::shownLines() const
{
    if (m_style.name.isEmpty()) {
        return {};
    }
    return place(size()).block->lines;
}

qreal KeltoNamePlate::shrinkFactor() const
{
    return m_style.name.isEmpty() ? 1 : place(size()).shrink;
}

QSize KeltoNamePlate::sizeHint() const
{
    const QSizeF natural = naturalSize();
    return {int(std::ceil(natural.width())), int(std::ceil(natural.height()))};
}

QSize KeltoNamePlate::minimumSizeHint() const
{
    if (m_style.name.isEmpty() || m_shrink) {
        return {0, 0};
    }
    // A few characters of the name wide, as tall as the name needs at that width.
    const QMarginsF around = chrome();
    const int width = int(std::ceil(
        qMin(naturalSize().width(), around.left() + around.right() + 3 * m_style.textSize)));
    return {width, heightForWidth(width)};
}

bool KeltoNamePlate::hasHeightForWidth() const
{
    return !m_shrink && !m_style.name.isEmpty();
}

int KeltoNamePlate::heightForWidth(int width) const
{
    if (m_style.name.isEmpty()) {
        return 0;
    }
    if (m_shrink) {
        // Shrunk, the height stays the natural height whatever the width.
        return sizeHint().height();
    }
    // place() without shrink uses only the width, so a zero height is enough.
    const Placement placement = place(QSize(width, 0));
    const QMarginsF margins = outerMargins();
    return int(std::ceil(placement.plate.height() + margins.top() + margins.bottom()));
}

void KeltoNamePlate::paintLines(QPainter &painter, const Block &b, const QPointF &topLeft,
                                const QColor &color) const
{
    const QFont font = layoutFont();
    const QFontMetricsF metrics(font);
    const qreal c = fontCorrection();
    // Every line has the same height, so it is recovered from the block's height.
    const qreal lineHeight = b.size.height() / qMax<qreal>(1, b.lines.size());
    painter.setFont(font);
    painter.setPen(color);
    for (int i = 0; i < b.texts.size(); ++i) {
        // The plate centres its lines; plain text starts them at the left.
        const qreal x = topLeft.x() + (m_style.plate ? (b.size.width() - b.widths[i]) / 2 : 0);
        // The glyphs sit in the middle of their line box, as extra line height is shared
        // above and below.
        const qreal y = topLeft.y() + i * lineHeight + (lineHeight - metrics.height() * c) / 2;
        painter.save();
        painter.translate(x, y);
        // The glyphs were laid out at the rounded pixel size; scaling by c draws them at the exact
        // style size.
        painter.scale(c, c);
        painter.drawStaticText(QPointF(0, 0), b.texts[i]);
        painter.restore();
    }
}

void KeltoNamePlate::paintBlurredShadow(QPainter &painter, const Block &b, const QPointF &topLeft,
                                        const HudShadow &shadow) const
{
    const QTransform device = painter.deviceTransform();
    // d is the device's scale along x, so the shadow image has real device-pixel resolution; the
    // 0.1 floor keeps the image size finite.
    const qreal d = qMax<qreal>(0.1, std::hypot(device.m11(), device.m12()));
    // Room around the text for the blur to spread without being cut at the image edge.
    const qreal reach = std::ceil(shadow.blur * 1.5) + 1;
    const QSizeF area(b.size.width() + 2 * reach, b.size.height() + 2 * reach);
    // Only one blurred image is kept; it is rebuilt whenever the text, device scale, blur or
    // colour differ from the last one.
    const QString key =
        b.lines.join(QChar::LineSeparator) +
        QStringLiteral("|%1|%2|%3").arg(d).arg(shadow.blur).arg(shadow.color.rgba());
    if (key != m_blurKey) {
        QImage image(qMax(1, int(std::ceil(area.width() * d))),
                     qMax(1, int(std::ceil(area.height() * d))),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.scale(d, d);
            // The text is drawn in white only as an alpha mask for the blur.
            paintLines(p, b, QPointF(reach, reach), Qt::white);
        }
        // The blur radius passed is half the shadow's blur, converted to device pixels.
        hud::blurAlpha(image, shadow.blur / 2 * d);
        {
            QPainter p(&image);
            // SourceIn keeps the blurred alpha and replaces every pixel's colour with the
            // shadow's.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), shadow.color);
        }
        m_blur = image;
        m_blurKey = key;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image goes back at logical size, moved out by the margin and along the shadow's offset.
    painter.drawImage(QRectF(topLeft - QPointF(reach, reach) + shadow.offset, area), m_blur);
    painter.restore();
}

void KeltoNamePlate::paintEvent(QPaintEvent *)
{
    if (m_style.name.isEmpty()) {
        return;
    }
    const Placement placement = place(size());
    // A zero-sized widget gives a shrink of 0, and nothing is drawn.
    if (placement.shrink <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(placement.origin);
    painter.scale(placement.shrink, placement.shrink);
    const Block &b = *placement.block;
    const QRectF plate = placement.plate;
    if (!m_style.plate) {
        paintLines(painter, b, plate.topLeft(), m_style.textColor);
        return;
    }

    // The radius is capped at half of each side, so a short plate becomes a pill shape.
    const qreal radius = std::min({m_style.radius, plate.width() / 2, plate.height() / 2});
    if (m_style.plateShadow) {
        paintShadow(painter, plate, radius, *m_style.plateShadow);
    }
    QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
    fill.setColorAt(0, m_style.top);
    fill.setColorAt(1, m_style.bottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(plate, radius, radius);

    const QPointF textTopLeft =
        plate.topLeft() + QPointF(m_style.padding.left(), m_style.padding.top());
    // In the order given: the two hard ones under the blurred one, all under the name.
    for (const HudShadow &shadow : m_style.textShadows) {
        // Blurred shadows go through the cached image; hard ones are just offset copies of the
        // lines.
        if (shadow.blur > 0) {
            paintBlurredShadow(painter, b, textTopLeft, shadow);
        } else {
            paintLines(painter, b, textTopLeft + shadow.offset, shadow.color);
        }
    }
    paintLines(painter, b, textTopLeft, m_style.textColor);

    if (m_style.stripe) {
        const qreal bottom = textTopLeft.y() + b.size.height() + m_style.stripeDrop;
        const QRectF bar(textTopLeft.x() - m_style.stripeOverhang, bottom - m_style.stripeHeight,
                         b.size.width() + 2 * m_style.stripeOverhang, m_style.stripeHeight);
        QPainterPath shape;
        shape.addRoundedRect(bar, m_style.stripeRadius, m_style.stripeRadius);
        // Two shapes meeting at the split: a hard edge, not a blend.
        const qreal splitX = bar.left() + bar.width() * qBound<qreal>(0, m_style.split, 1);
        QPainterPath left;
        left.addRect(
            QRectF(QPointF(bar.left() - 1, bar.top() - 1), QPointF(splitX, bar.bottom() + 1)));
        QPainterPath right;
        right.addRect(
            QRectF(QPointF(splitX, bar.top() - 1), QPointF(bar.right() + 1, bar.bottom() + 1)));
        painter.setPen(Qt::NoPen);
        // A split at either end leaves one half empty, and that half is not filled.
        if (splitX > bar.left()) {
            painter.fillPath(shape.intersected(left), m_style.stripeLeft);
        }
        if (splitX < bar.right()) {
            painter.fillPath(shape.intersected(right), m_style.stripeRight);
        }
    }
}
