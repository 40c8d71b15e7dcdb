/*
 * Paints the glowing look of the interface: soft shadows around rounded boxes, framed panels,
 * glowing text and emoji drawn from cached pictures. A shadow is made once per colour, blur,
 * radius and quarter step of magnification as a small blurred tile (makeTile, kept in tileFor's
 * cache). paintShadow then nine-slices that tile onto a box of any size, so painting it costs a
 * few image blits. blurAlpha runs three separable box passes over the alpha channel and leaves
 * premultiplied white, which both callers here tint afterwards. Glowing text takes the same
 * blur-then-tint path in glowImageFor, and emoji pictures go to glyph_pictures keyed by everything
 * that changes their pixels.
 */
#include "kit/hud_paint.h"

#include "kit/glyph_pictures.h"
#include "kit/palette.h"

#include <QCache>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// The box widths of three passes that approximate a Gaussian of `sigma`.
std::array<int, 3> boxesFor(qreal sigma)
{
    // The box width whose three passes match the Gaussian's variance, sqrt(12σ²/3 + 1). It is
    // rounded down to an odd width so each box has a middle pixel, and the passes mix that width
    // with the next odd one up.
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    // m is how many of the three passes use the smaller width. For σ = 2: ideal ≈ 4.12, so lower
    // is 3 and upper 5, and m = round(-24 / -16) = 2. That gives widths {3, 3, 5}, so blurAlpha
    // runs radii 1, 1 and 2.
    const qreal m =
        std::round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i) {
        sizes[size_t(i)] = i < m ? lower : upper;
    }
    return sizes;
}

// One box pass along rows (rows true) or columns. Each output is the mean of the 2r + 1 samples
// around it, kept as a running sum that adds the sample entering the window and drops the one
// leaving it, so a pass costs the same for any r. Samples outside the image count as zero, as a
// transparent border would. After the final swap the result is in src, and dst holds stale data
// for the next pass to overwrite.
void boxPass(std::vector<float> &src, std::vector<float> &dst, int w, int h, int r, bool rows)
{
    const int outer = rows ? h : w;
    const int inner = rows ? w : h;
    const float scale = 1.0f / float(2 * r + 1);
    for (int o = 0; o < outer; ++o) {
        const auto at = [&](int i) -> float & {
            return rows ? src[size_t(o) * w + i] : src[size_t(i) * w + o];
        };
        float sum = 0;
        for (int i = -r; i <= r; ++i) {
            sum += (i >= 0 && i < inner) ? at(i) : 0.0f;
        }
        for (int i = 0; i < inner; ++i) {
            (rows ? dst[size_t(o) * w + i] : dst[size_t(i) * w + o]) = sum * scale;
            const int add = i + r + 1;
            const int drop = i - r;
            sum += (add < inner ? at(add) : 0.0f) - (drop >= 0 ? at(drop) : 0.0f);
        }
    }
    src.swap(dst);
}

// A colourised, blurred rounded box of the smallest size that can be nine-sliced, made at a
// device scale: its corners are copied pixel for pixel, its one-pixel middle row and column
// repeated along the edges and its middle pixel fills the inside, so nothing is ever scaled.
struct ShadowTile
{
    QImage image;
    int corner = 0; // size of each corner slice, in the image's pixels
    int reach = 0;  // how far the blur reaches beyond the shape, in the image's pixels
    QImage top, bottom, left, right; // the edge strips, one pixel long
    // The colour deep inside the shape, far enough from every edge that the blur no longer changes
    // it; it fills the tile's centre.
    QColor middle;
};

ShadowTile makeTile(QColor color, qreal blur, qreal radius, qreal scale)
{
    // The blur runs at sigma blur·scale/2, so this margin is three sigmas plus a pixel, where the
    // blurred edge has faded out. For blur 10.8 at scale 1, reach is ceil(16.2) + 1 = 18.
    const int reach = int(std::ceil(blur * scale * 1.5)) + 1;
    const int r = int(std::ceil(radius * scale));
    // The drawn box leaves a reach-wide straight run past each rounded corner, so the middle row
    // and column show the straight edge's blur profile, untouched by the corners.
    const int box = 2 * (r + reach) + 1;
    // The side works out as 2·corner + 1, with corner = 2·reach + r, so exactly one pixel at index
    // corner separates the two corner slices on each axis. With reach 18 and r 14: box 65, corner
    // 50, side 101.
    const int side = box + 2 * reach;
    QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(reach, reach, box, box), radius * scale, radius * scale);
    }
    hud::blurAlpha(mask, blur * scale / 2);
    QImage tinted(side, side, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.fillRect(tinted.rect(), color);
        // DestinationIn keeps the solid colour only where the mask has alpha, scaling the colour's
        // own alpha by the blurred coverage.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    ShadowTile tile;
    tile.corner = reach + r + reach;
    tile.reach = reach;
    const int c = tile.corner;
    tile.top = tinted.copy(c, 0, 1, c);
    tile.bottom = tinted.copy(c, side - c, 1, c);
    tile.left = tinted.copy(0, c, c, 1);
    tile.right = tinted.copy(side - c, c, c, 1);
    // The image is premultiplied, so the pixel is unpremultiplied before it becomes a QColor.
    tile.middle = QColor::fromRgba(qUnpremultiply(tinted.pixel(c, c)));
    // The ratio is set only after the strips are cut, so the strips stay at ratio 1 and
    // fillWithStrip scales them itself. The whole image and its corners then draw at 1/scale of
    // their pixel size.
    tinted.setDevicePixelRatio(scale);
    tile.image = tinted;
    return tile;
}

// Tiles are made at quarter steps of magnification, so a zoom gesture makes a few, not one
// per frame; in between, corners are copied without smoothing.
qreal tileScale(const QPainter &painter)
{
    // Example: a device scale of 1.3 gives round(5.2) / 4 = 1.25. Scales below 1 give 1, so
    // shrunken views reuse the scale-1 tile.
    return qMax<qreal>(1, std::round(deviceScale(painter) * 4) / 4);
}

ShadowTile tileFor(const QColor &color, qreal blur, qreal radius, qreal scale)
{
    // At most 64 tiles are kept. The cache owns them and may delete one when another is inserted,
    // so hits are returned by value rather than as the cached pointer.
    static QCache<QString, ShadowTile> cache(64);
    // The key rounds blur and radius to tenths and scale to quarters, matching tileScale's steps.
    // The colour goes in as hex ARGB, so colours that differ only in alpha get separate tiles.
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(color.rgba(), 0, 16)
                            .arg(qRound(blur * 10))
                            .arg(qRound(radius * 10))
                            .arg(qRound(scale * 4));
    if (ShadowTile *tile = cache.object(key)) {
        return *tile;
    }
    ShadowTile tile = makeTile(color, blur, radius, scale);
    cache.insert(key, new ShadowTile(tile));
    return tile;
}

// Repeats a one-pixel strip over `target`, pixel for pixel at the tile's scale.
void fillWithStrip(QPainter &painter, const QRectF &target, const QImage &strip, qreal scale)
{
    if (target.isEmpty()) {
        return;
    }
    QBrush brush(strip);
    // The pattern starts at the target's corner so the strip lines up with the corner slice it
    // continues, and 1/scale maps each strip pixel to one device pixel. A texture brush repeats
    // both ways, but the target is exactly as deep as the strip, so it only repeats along the
    // edge.
    brush.setTransform(
        QTransform::fromTranslate(target.left(), target.top()).scale(1 / scale, 1 / scale));
    painter.fillRect(target, brush);
}

} // namespace

namespace hud {

// Expects a 32-bit ARGB format, since scan lines are read as QRgb. Only alpha is blurred, and the
// result is white at that alpha. At sigma 0.3 or below the image is left as it is, colour
// included; both callers here draw in white, so their output matches either way.
void blurAlpha(QImage &image, qreal sigma)
{
    if (sigma <= 0.3) {
        return;
    }
    const int w = image.width();
    const int h = image.height();
    std::vector<float> a(size_t(w * h));
    std::vector<float> tmp(a.size());
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            a[size_t(y) * w + x] = float(qAlpha(line[x]));
        }
    }
    // Each width runs horizontally, then vertically. The two 1-D passes together make one 2-D box,
    // and three such boxes approach the Gaussian.
    for (const int size : boxesFor(sigma)) {
        const int r = (size - 1) / 2;
        boxPass(a, tmp, w, h, r, true);
        boxPass(a, tmp, w, h, r, false);
    }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Rounded and clamped to a byte, then written as premultiplied white, so every channel
            // equals the alpha.
            const int v = qBound(0, int(std::lround(a[size_t(y) * w + x])), 255);
            line[x] = qRgba(v, v, v, v); // premultiplied white
        }
    }
}

} // namespace hud

QList<HudShadow> neonGlow(const QColor &color, qreal s)
{
    // Both layers scale their alpha and blur with s and use negative spreads, which pull the glow
    // in under the box edge. At s = 0.6 the blurs are 10.8 and 21.6.
    return {HudShadow{hud::alpha(color, 0.28 * s), 18 * s, -2, {}},
            HudShadow{hud::alpha(color, 0.12 * s), 36 * s, -4, {}}};
}

void paintShadow(QPainter &painter, const QRectF &box, qreal radius, const HudShadow &shadow)
{
    if (shadow.color.alpha() == 0) {
        return;
    }
    const QRectF shape = box.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread)
                             .translated(shadow.offset);
    // The radius follows the spread so the shadow keeps the box's curve, and never goes below
    // zero: radius 16 with spread -2 gives 14.
    const qreal r = qMax<qreal>(0, radius + shadow.spread);
    // A negative spread of half the box or more leaves no shape, so nothing is drawn.
    if (shape.width() <= 0 || shape.height() <= 0) {
        return;
    }
    // A blur under half a pixel is drawn as a hard rounded rectangle, skipping the tile.
    if (shadow.blur < 0.5) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow.color);
        painter.drawRoundedRect(shape, r, r);
        painter.restore();
        return;
    }
    const qreal scale = tileScale(painter);
    const ShadowTile tile = tileFor(shadow.color, shadow.blur, r, scale);
    // Tile sizes are in the tile's pixels; dividing by scale turns them into painter units.
    const qreal reach = tile.reach / scale;
    const QRectF out = shape.adjusted(-reach, -reach, reach, reach);
    const qreal c = tile.corner / scale;
    painter.save();
    // A box too small for the corner slices (a small chip): scale the whole tile instead.
    if (out.width() < 2 * c || out.height() < 2 * c) {
        // Example: a 20-unit shape with blur 16.2 at scale 1 gives reach 26 and, with r 4, corner
        // 56. out is then 72 wide, under 112, so the whole tile is stretched over it.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(out, tile.image);
        painter.restore();
        return;
    }
    const qreal side = tile.image.width();
    const qreal sc = tile.corner;
    // Each corner is copied from the matching corner of the tile. The source rects are in the
    // tile's pixels, and the image's device pixel ratio makes them c painter units on screen.
    painter.drawImage(out.topLeft(), tile.image, QRectF(0, 0, sc, sc));
    painter.drawImage(QPointF(out.right() - c, out.top()), tile.image,
                      QRectF(side - sc, 0, sc, sc));
    painter.drawImage(QPointF(out.left(), out.bottom() - c), tile.image,
                      QRectF(0, side - sc, sc, sc));
    painter.drawImage(QPointF(out.right() - c, out.bottom() - c), tile.image,
                      QRectF(side - sc, side - sc, sc, sc));
    const qreal x0 = out.left() + c;
    const qreal x1 = out.right() - c;
    const qreal y0 = out.top() + c;
    const qreal y1 = out.bottom() - c;
    fillWithStrip(painter, QRectF(x0, out.top(), x1 - x0, c), tile.top, scale);
    fillWithStrip(painter, QRectF(x0, y1, x1 - x0, c), tile.bottom, scale);
    fillWithStrip(painter, QRectF(out.left(), y0, c, y1 - y0), tile.left, scale);
    fillWithStrip(painter, QRectF(x1, y0, c, y1 - y0), tile.right, scale);
    // The strips and the middle fill what lies between the corners; the middle is skipped when the
    // corners meet.
    if (x1 > x0 && y1 > y0) {
        painter.fillRect(QRectF(x0, y0, x1 - x0, y1 - y0), tile.middle);
    }
    painter.restore();
}

int HudDecoration::reach() const
{
    // Stays zero when there are no shadows.
    qreal out = 0;
    // For neonGlow at 0.6: 10.8·0.75 - 2 = 6.1 and 21.6·0.75 - 4 = 12.2, so reach() returns 13.
    for (const HudShadow &s : shadows) {
        // Beyond about one blur radius a Gaussian shadow is under 2 % of its strength.
        out = qMax(out, s.blur * 0.75 + s.spread + qMax(qAbs(s.offset.x()), qAbs(s.offset.y())));
    }
    return int(std::ceil(out));
}

void HudDecoration::paint(QPainter &painter, const QRectF &box) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Shadows are painted first so the fill and border cover their inner part.
    for (const HudShadow &s : shadows) {
        paintShadow(painter, box, radius, s);
    }
    // The gradient runs along the diagonal, from fillFrom at the top-left to fillTo at the
    // bottom-right.
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, fillFrom);
    fill.setColorAt(1, fillTo);
    // Inset by half a pixel so the one-pixel border is centred on a pixel row inside the box
    // rather than straddling its edge.
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(fill);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(inner, radius, radius);
    painter.restore();
}

HudDecoration hudPanel(const QColor &color, qreal glow)
{
    const HudPalette &p = hud::palette();
    HudDecoration d;
    d.radius = 16;
    // Dark themes get the two-layer glow scaled by glow. The light branch uses one faint fixed
    // shadow and ignores glow.
    if (hud::isDark()) {
        d.fillFrom = hud::over(hud::alpha(color, 0.10), p.surface);
        d.fillTo = hud::alpha(p.surface, 0.92);
        d.border = hud::alpha(color, 0.38);
        d.shadows = neonGlow(color, glow);
    } else {
        d.fillFrom = hud::over(hud::alpha(color, 0.06), p.surface);
        d.fillTo = p.surface;
        d.border = hud::alpha(color, 0.3);
        d.shadows = {HudShadow{hud::alpha(color, 0.1), 14, 0, {}}};
    }
    return d;
}

HudTextStyle glowText(const QColor &color)
{
    HudTextStyle style;
    style.color = color;
    style.font.setPixelSize(22);
    style.font.setWeight(QFont::Weight(800));
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    style.shadow = HudShadow{hud::alpha(color, 0.55), 12, 0, {}};
    return style;
}

namespace {

struct GlowImage
{
    QImage image;
    QPointF origin; // where the text's rectangle starts inside the image
};

GlowImage glowImageFor(const QSizeF &size, int flags, const QString &text,
                       const HudTextStyle &style)
{
    // At most 128 glow images are kept. Hits are copied out because a later insert may evict the
    // entry.
    static QCache<QString, GlowImage> cache(128);
    // The key holds every input that changes the image's pixels. The shadow offset is left out
    // because it only moves where the image is drawn. The image is made in painter units, not
    // device pixels, so a magnifying painter stretches it.
    const QString key = QStringLiteral("%1|%2|%3|%4x%5|%6|%7")
                            .arg(text, style.font.toString())
                            .arg(style.shadow.color.rgba(), 0, 16)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(flags)
                            .arg(style.shadow.blur);
    if (GlowImage *hit = cache.object(key)) {
        return *hit;
    }
    // Room for the blur on every side, three sigmas plus a pixel as in makeTile: blur 12 gives
    // reach 19 around the text rectangle.
    const int reach = int(std::ceil(style.shadow.blur * 1.5)) + 1;
    const QSize pixels(int(std::ceil(size.width())) + 2 * reach,
                       int(std::ceil(size.height())) + 2 * reach);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setFont(style.font);
        p.setPen(Qt::white);
        p.drawText(QRectF(QPointF(reach, reach), size), flags, text);
    }
    // Turns the white glyphs into a blurred white alpha mask at sigma blur/2.
    hud::blurAlpha(image, style.shadow.blur / 2);
    {
        QPainter p(&image);
        // SourceIn keeps the mask's alpha and replaces its colour with the shadow colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), style.shadow.color);
    }
    GlowImage entry{image, QPointF(reach, reach)};
    cache.insert(key, new GlowImage(entry));
    return entry;
}

} // namespace

void paintGlowText(QPainter &painter, const QRectF &rect, int flags, const QString &text,
                   const HudTextStyle &style)
{
    if (text.isEmpty()) {
        return;
    }
    painter.save();
    // The glow is drawn first so the text lands on top of it. A transparent or unblurred shadow
    // draws no glow at all.
    if (style.shadow.color.alpha() > 0 && style.shadow.blur > 0) {
        const GlowImage glow = glowImageFor(rect.size(), flags, text, style);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Subtracting the origin puts the image's text rectangle over rect; the offset then moves
        // the glow.
        painter.drawImage(rect.topLeft() - glow.origin + style.shadow.offset, glow.image);
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(rect, flags, text);
    painter.restore();
}

void paintEmoji(QPainter &painter, const QRectF &rect, const QString &emoji, int pixelSize)
{
    if (emoji.isEmpty() || rect.isEmpty()) {
        return;
    }
    const qreal scale = deviceScale(painter);
    // The picture is made in device pixels so it is drawn back without magnification blur. The
    // scale in the key gives each magnification its own picture.
    const QSize pixels = (rect.size() * scale).toSize();
    // Symbols without a colour form fall back to plain glyphs in the pen's colour.
    const QColor ink = painter.pen().color();
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    // The key carries every value the picture depends on: emoji, font, ink, pixel size and scale.
    const QString key = QStringLiteral("emoji/%1/%2/%3/%4x%5@%6")
                            .arg(emoji, font.key())
                            .arg(ink.rgba(), 0, 16)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(scale);
    const QSizeF size = rect.size();
    const QPixmap pixmap = glyph_pictures::picture(key, [emoji, font, ink, pixels, scale, size] {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Drawing happens in painter units on an image sized in device pixels.
        p.scale(scale, scale);
        p.setFont(font);
        p.setPen(ink);
        // The selector asking for the picture form changes nothing the emoji face draws, but
        // left in, it sends the text engine through the system's faces for one that has it.
        const QString shown = QString(emoji).remove(QChar(0xFE0F));
        p.drawText(QRectF(QPointF(), size), Qt::AlignCenter, shown);
        return image;
    });
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole picture is drawn into rect, shrinking it by the device scale back to rect's size.
    painter.drawPixmap(rect, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

qreal deviceScale(const QPainter &painter)
{
    const QTransform device = painter.deviceTransform();
    // The length of the transformed x unit vector, so rotation does not change it: scale 2 turned
    // 90° has m11 0 and m12 2, giving 2.
    return qMax<qreal>(1, std::hypot(device.m11(), device.m12()));
}

QPixmap emojiTextPicture(const QString &text, const QFont &font, const QColor &ink, qreal scale,
                         QSize box, int flags)
{
    const QString key = QStringLiteral("emoji-text/%1/%2/%3/%4x%5/%6@%7")
                            .arg(text, font.key())
                            .arg(ink.rgba(), 0, 16)
                            .arg(box.width())
                            .arg(box.height())
                            .arg(flags)
                            .arg(scale);
    return glyph_pictures::picture(key, [text, font, ink, scale, box, flags] {
        // Measured and drawn as a plain label measures and draws its text.
        const QSize size = box.isEmpty()
                               ? QFontMetrics(font)
                                     .boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text)
                                     .size()
                               : box;
        // The image is at least one pixel, so empty text still yields a valid image. The device
        // pixel ratio makes its painter-unit size equal size.
        QImage image((QSizeF(size) * scale).toSize().expandedTo(QSize(1, 1)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRect(QPoint(), size), flags, text);
        return image;
    });
}
