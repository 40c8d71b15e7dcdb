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
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const qreal m =
        std::round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i) {
        sizes[size_t(i)] = i < m ? lower : upper;
    }
    return sizes;
}

void boxPass(std::vector<float> &src, std::vector<float> &dst, int w, int h, int r, bool rows)
{
    const int outer = rows ? h : w;
    const int inner = rows ? w : h;
    const float scale = 1.0f / float(2 * r + 1);
    for (int o = 0; o < outer; ++o) {
        const auto at = [&](int i) -> float & {
            return rows ? src[size_t(o * w + i)] : src[size_t(i * w + o)];
        };
        float sum = 0;
        for (int i = -r; i <= r; ++i) {
            sum += (i >= 0 && i < inner) ? at(i) : 0.0f;
        }
        for (int i = 0; i < inner; ++i) {
            (rows ? dst[size_t(o * w + i)] : dst[size_t(i * w + o)]) = sum * scale;
            const int add = i + r + 1;
            const int drop = i - r;
            sum += (add < inner ? at(add) : 0.0f) - (drop >= 0 ? at(drop) : 0.0f);
        }
    }
    src.swap(dst);
}

// A colourised, blurred rounded box of the smallest size that can be nine-sliced.
struct ShadowTile
{
    QImage image;
    int corner = 0; // size of each corner slice
};

ShadowTile makeTile(QColor color, qreal blur, qreal radius)
{
    const int reach = int(std::ceil(blur * 1.5)) + 1;
    const int r = int(std::ceil(radius));
    const int box = 2 * (r + reach) + 1;
    const int side = box + 2 * reach;
    QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(reach, reach, box, box), radius, radius);
    }
    hud::blurAlpha(mask, blur / 2);
    QImage tinted(side, side, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.fillRect(tinted.rect(), color);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    return {tinted, reach + r + reach};
}

ShadowTile tileFor(const QColor &color, qreal blur, qreal radius)
{
    static QCache<QString, ShadowTile> cache(64);
    const QString key = QStringLiteral("%1/%2/%3")
                            .arg(color.rgba(), 0, 16)
                            .arg(qRound(blur * 10))
                            .arg(qRound(radius * 10));
    if (ShadowTile *tile = cache.object(key)) {
        return *tile;
    }
    ShadowTile tile = makeTile(color, blur, radius);
    cache.insert(key, new ShadowTile(tile));
    return tile;
}

} // namespace

namespace hud {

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
            a[size_t(y * w + x)] = float(qAlpha(line[x]));
        }
    }
    for (const int size : boxesFor(sigma)) {
        const int r = (size - 1) / 2;
        boxPass(a, tmp, w, h, r, true);
        boxPass(a, tmp, w, h, r, false);
    }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int v = qBound(0, int(a[size_t(y * w + x)] + 0.5f), 255);
            line[x] = qRgba(v, v, v, v); // premultiplied white
        }
    }
}

} // namespace hud

QList<HudShadow> neonGlow(const QColor &color, qreal s)
{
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
    const qreal r = qMax<qreal>(0, radius + shadow.spread);
    if (shape.width() <= 0 || shape.height() <= 0) {
        return;
    }
    if (shadow.blur < 0.5) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow.color);
        painter.drawRoundedRect(shape, r, r);
        painter.restore();
        return;
    }
    const ShadowTile tile = tileFor(shadow.color, shadow.blur, r);
    const int reach = int(std::ceil(shadow.blur * 1.5)) + 1;
    const QRectF out = shape.adjusted(-reach, -reach, reach, reach);
    const qreal c = tile.corner;
    // A box too small for the corner slices: scale the whole tile instead.
    if (out.width() < 2 * c || out.height() < 2 * c) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(out, tile.image);
        painter.restore();
        return;
    }
    const qreal side = tile.image.width();
    const qreal xs[] = {out.left(), out.left() + c, out.right() - c, out.right()};
    const qreal ys[] = {out.top(), out.top() + c, out.bottom() - c, out.bottom()};
    const qreal ss[] = {0, c, side - c, side};
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF target(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
            const QRectF source(QPointF(ss[col], ss[row]), QPointF(ss[col + 1], ss[row + 1]));
            if (target.isEmpty() || source.isEmpty()) {
                continue;
            }
            painter.drawImage(target, tile.image, source);
        }
    }
    painter.restore();
}

int HudDecoration::reach() const
{
    qreal out = 0;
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
    for (const HudShadow &s : shadows) {
        paintShadow(painter, box, radius, s);
    }
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, fillFrom);
    fill.setColorAt(1, fillTo);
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
    static QCache<QString, GlowImage> cache(128);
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
    hud::blurAlpha(image, style.shadow.blur / 2);
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), style.shadow.color);
    }
    const GlowImage entry{image, QPointF(reach, reach)};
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
    if (style.shadow.color.alpha() > 0 && style.shadow.blur > 0) {
        const GlowImage glow = glowImageFor(rect.size(), flags, text, style);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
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
    const QSize pixels = (rect.size() * scale).toSize();
    // Symbols without a colour form fall back to plain glyphs in the pen's colour.
    const QColor ink = painter.pen().color();
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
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
    painter.drawPixmap(rect, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

qreal deviceScale(const QPainter &painter)
{
    const QTransform device = painter.deviceTransform();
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
