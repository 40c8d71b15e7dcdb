#pragma once

#include <QColor>

// The app's colours. Nothing outside the theme module writes a colour literal: views ask for
// a palette role or a named state colour here.

enum class HudBrightness { Dark, Light };

struct HudPalette
{
    QColor seed;
    QColor accent;   // the primary colour
    QColor onAccent; // text and icons on the accent
    QColor secondary;
    QColor surface;
    QColor text;        // text on surfaces
    QColor muted;       // secondary text, inactive icons
    QColor line;        // outlines and dividers
    QColor surfaceHigh; // highest surface container
    QColor background;  // page background
    QColor bars;        // title bar, navigation rail and bar
    QColor drawer;
    QColor inputFill;
    QColor chip;
    QColor notice; // snack bar background
    QColor noticeText;
};

// The states a view can show in colour besides the accent.
enum class HudColor { Red, Amber, Green };

namespace hud {

const HudPalette &palette(HudBrightness brightness);

// The palette of the theme the app runs with (dark unless a light theme was applied).
const HudPalette &palette();
HudBrightness brightness();
bool isDark();
void setBrightness(HudBrightness brightness); // called by applyHudTheme

// A state colour readable on the current theme's surfaces.
QColor color(HudColor which);
// A state colour as a solid fill that carries white text (a red emergency button).
QColor strongFill(HudColor which);

// The colour with its alpha replaced by `alpha` (0 to 1).
QColor alpha(QColor color, qreal alpha);

// `top` composited over the opaque `bottom` (source-over), giving an opaque colour.
QColor over(const QColor &top, const QColor &bottom);

// `from` moved `amount` (0 to 1) of the way towards `to`, alpha included.
QColor mix(const QColor &from, const QColor &to, qreal amount);

// The accent every kit view is drawn in, whatever the brightness (0xFF22D3EE).
QColor neon();

} // namespace hud
