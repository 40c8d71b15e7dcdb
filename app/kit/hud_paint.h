#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

class QPainter;

// A soft shadow around a box, as a blur radius and a spread (negative pulls it under the box).
struct HudShadow
{
    QColor color;
    qreal blur = 0;
    qreal spread = 0;
    QPointF offset;

    bool operator==(const HudShadow &) const = default;
};

// The two-layer neon glow of the look at strength `s`.
QList<HudShadow> neonGlow(const QColor &color, qreal s);

// Paints a shadow of a rounded box. The blur is pre-computed once per colour, blur and radius,
// so painting many glowing cards costs a few image blits.
void paintShadow(QPainter &painter, const QRectF &box, qreal radius, const HudShadow &shadow);

// A framed panel: gradient fill, thin tinted border, glow shadows.
struct HudDecoration
{
    qreal radius = 16;
    QColor fillFrom; // top-left
    QColor fillTo;   // bottom-right
    QColor border;
    QList<HudShadow> shadows;

    // How far the shadows reach outside the box.
    int reach() const;
    void paint(QPainter &painter, const QRectF &box) const;
};

// The panel decoration tinted with `color`, for the current theme brightness.
HudDecoration hudPanel(const QColor &color, qreal glow = 0.6);

// A glowing figure: the colour, the font and the one shadow around the glyphs.
struct HudTextStyle
{
    QColor color;
    QFont font;
    HudShadow shadow;
};

HudTextStyle glowText(const QColor &color);

// Paints text with its blurred shadow underneath; the text itself is drawn as text, so it
// stays sharp when magnified.
void paintGlowText(QPainter &painter, const QRectF &rect, int flags, const QString &text,
                   const HudTextStyle &style);

// Paints colour emoji (bitmaps inside their font, decoded again on every plain draw) from
// pictures made at the painter's current magnification, so they stay as sharp as the font
// allows; the pictures are kept between runs (glyph_pictures).
void paintEmoji(QPainter &painter, const QRectF &rect, const QString &emoji, int pixelSize);

// Text drawn as a plain label draws it, aligned by `flags` in a box (none: the text's natural
// size), at a device scale, from a picture kept between runs like paintEmoji's: laying out an
// emoji decodes its bitmap again on every pass. The picture's device-independent size is the
// box.
QPixmap emojiTextPicture(const QString &text, const QFont &font, const QColor &ink, qreal scale,
                         QSize box = {}, int flags = Qt::AlignLeft | Qt::AlignVCenter);

// The device scale a painter draws at (its magnification, at least 1).
qreal deviceScale(const QPainter &painter);

namespace hud {
// Blurs the alpha channel of a premultiplied ARGB image in place (three box passes, close to
// a Gaussian of the given sigma).
void blurAlpha(QImage &image, qreal sigma);
} // namespace hud
