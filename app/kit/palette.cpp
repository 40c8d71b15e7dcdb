/*
 * Holds two fixed palettes, each built once on first request, and one process-wide brightness that
 * picks between them; the rest is colour arithmetic on QColor's floating-point channels for the
 * kit's views.
 */
#include "kit/palette.h"

namespace {

// Changed only by setBrightness; palette(), isDark and color read it at each call, so a change
// applies to whatever is painted next.
HudBrightness g_brightness = HudBrightness::Dark;

constexpr QRgb kNeon = 0xFF22D3EE;

HudPalette makeDark()
{
    HudPalette p;
    p.seed = QColor::fromRgba(kNeon);
    p.accent = QColor::fromRgba(kNeon);
    p.onAccent = QColor::fromRgba(0xFF04070D);
    p.secondary = QColor::fromRgba(0xFFA78BFA);
    p.surface = QColor::fromRgba(0xFF0E1424);
    p.text = QColor::fromRgba(0xFFE7ECFA);
    p.muted = QColor::fromRgba(0xFF93A0BE);
    p.line = QColor::fromRgba(0xFF26324D);
    p.surfaceHigh = QColor::fromRgba(0xFF172036);
    p.background = QColor::fromRgba(0xFF070A12);
    p.bars = QColor::fromRgba(0xFF090D18);
    p.drawer = QColor::fromRgba(0xFF0A0F1C);
    p.inputFill = QColor::fromRgba(0xFF111A2E);
    p.chip = QColor::fromRgba(0xFF111A2E);
    p.notice = QColor::fromRgba(0xFF111A2E);
    p.noticeText = QColor::fromRgba(0xFFE7ECFA);
    return p;
}

HudPalette makeLight()
{
    HudPalette p;
    p.seed = QColor::fromRgba(kNeon);
    // Each channel of the neon is scaled by 0.55 (moved 45% of the way to black): a channel of 1.0
    // becomes 0.55.
    p.accent = hud::mix(QColor::fromRgba(kNeon), Qt::black, 0.45);
    p.onAccent = Qt::white;
    p.secondary = QColor::fromRgba(0xFFA78BFA);
    p.surface = Qt::white;
    p.text = QColor::fromRgba(0xFF0B1020);
    p.muted = QColor::fromRgba(0xFF55607A);
    p.line = QColor::fromRgba(0xFFD5DBEA);
    p.surfaceHigh = QColor::fromRgba(0xFFE9EDF7);
    p.background = QColor::fromRgba(0xFFF3F5FB);
    p.bars = Qt::white;
    p.drawer = Qt::white;
    p.inputFill = QColor::fromRgba(0xFFF6F8FD);
    p.chip = QColor::fromRgba(0xFFF1F4FB);
    p.notice = QColor::fromRgba(0xFF1A2236);
    p.noticeText = QColor::fromRgba(0xFFE7ECFA);
    return p;
}

} // namespace

namespace hud {

const HudPalette &palette(HudBrightness brightness)
{
    // Function-local statics: each palette is made on the first call and shared by reference
    // afterwards.
    static const HudPalette dark = makeDark();
    static const HudPalette light = makeLight();
    return brightness == HudBrightness::Dark ? dark : light;
}

const HudPalette &palette()
{
    return palette(g_brightness);
}

HudBrightness brightness()
{
    return g_brightness;
}

bool isDark()
{
    return g_brightness == HudBrightness::Dark;
}

void setBrightness(HudBrightness brightness)
{
    g_brightness = brightness;
}

QColor color(HudColor which)
{
    // Light surfaces need the deeper shade of each to keep text readable.
    const bool dark = isDark();
    switch (which) {
    case HudColor::Red:
        return QColor::fromRgba(dark ? 0xFFF87171 : 0xFFDC2626);
    case HudColor::Amber:
        return QColor::fromRgba(dark ? 0xFFFBBF24 : 0xFFB45309);
    case HudColor::Green:
        return QColor::fromRgba(dark ? 0xFF34D399 : 0xFF047857);
    }
    // Reached only by a value outside the three enumerators.
    return palette().text;
}

QColor strongFill(HudColor which)
{
    // Deep enough for white text on either brightness; amber turns orange for the same reason.
    switch (which) {
    case HudColor::Red:
        return QColor::fromRgba(0xFFDC2626);
    case HudColor::Amber:
        return QColor::fromRgba(0xFFEA580C);
    case HudColor::Green:
        return QColor::fromRgba(0xFF15803D);
    }
    return palette().accent;
}

QColor alpha(QColor color, qreal alpha)
{
    // Clamped first: 1.5 gives an opaque colour, -0.2 a fully transparent one.
    color.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return color;
}

QColor over(const QColor &top, const QColor &bottom)
{
    // The bottom's alpha is ignored. Example: top red 1.0 at alpha 0.25 over bottom red 0.2 gives
    // 0.25 + 0.15 = 0.4.
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

QColor mix(const QColor &from, const QColor &to, qreal amount)
{
    // Plain linear interpolation per channel with no clamping of amount: 0 returns from, 1 returns
    // to, and 0.5 between 0.2 and 0.6 gives 0.4.
    const auto lerp = [amount](float a, float b) {
        return float(a + (b - a) * amount);
    };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

QColor neon()
{
    // Unlike palette().accent, which is darkened on the light theme.
    return QColor::fromRgba(kNeon);
}

} // namespace hud
