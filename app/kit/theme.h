#pragma once

#include "kit/palette.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QAbstractButton;
class QWidget;

// What the stylesheet and the painted views need beyond the palette: radii, borders and the
// alphas that tint accent-coloured outlines and fills.
struct HudComponents
{
    // title bar
    qreal titleBarBorderAlpha = 0.35;
    int titleSize = 19;
    qreal titleSpacing = 1.2;
    // card
    int cardRadius = 16;
    qreal cardSurfaceAlpha = 0.92;
    qreal cardBorderAlpha = 0.3;
    // navigation rail and bar
    int railLabelSize = 11;
    qreal railIndicatorAlpha = 0.18;
    qreal navLabelSize = 10.5;
    qreal navIndicatorAlpha = 0.2;
    // list tile
    qreal listSelectedAlpha = 0.1;
    // text field
    int fieldRadius = 12;
    int fieldPadding = 12;
    int fieldFocusWidth = 2; // 1.6 rounded: stylesheet borders are whole pixels
    // buttons
    int buttonRadius = 12;
    int filledPadX = 18;
    int filledPadY = 14;
    qreal outlinedBorderAlpha = 0.6;
    int fabRadius = 16;
    // chip and segmented button
    int chipRadius = 20;
    qreal segmentSelectedAlpha = 0.18;
    qreal segmentBorderAlpha = 0.5;
    // dialog, bottom sheet, notice, pop-up menu
    int dialogRadius = 18;
    qreal dialogBorderAlpha = 0.35;
    int sheetRadius = 22;
    int noticeRadius = 12;
    qreal noticeBorderAlpha = 0.5;
    int menuRadius = 12;
    // switch
    qreal switchTrackAlpha = 0.35;
};

const HudComponents &hudComponents(HudBrightness brightness);

// The text styles of the look. Sizes are logical pixels.
enum class HudText {
    Body,        // 14
    BodySmall,   // 12
    BodyLarge,   // 16
    Display,     // 36
    LargeTitle,  // 22, weight 800, letter spacing 0.6
    MediumTitle, // 16, weight 700, letter spacing 0.4
    SmallTitle,  // 14, weight 700
    MediumLabel, // 12, weight 700, letter spacing 1.1, muted
    SmallLabel,  // 11
    BarTitle,    // the large title at 19 with letter spacing 1.2
    FilledButton,
    OutlinedButton,
    RailLabel,         // navigation rail: 11, weight 500, letter spacing 0.4, muted
    RailLabelSelected, // 11, weight 800, letter spacing 0.6, accent
    NavLabel,          // navigation bar: 10.5, weight 500, no letter spacing, muted
    NavLabelSelected,  // 10.5, weight 800, accent
};

QFont hudFont(HudText role);
QColor hudTextColor(HudText role);

struct HudTheme
{
    HudBrightness brightness = HudBrightness::Dark;
    QPalette palette;
    QString styleSheet;
    QFont font;
};

// The whole look for one brightness: the palette, the base font and one stylesheet generated
// from the palette and component tables.
// The font families of the look, in fall-back order.
QStringList hudFontFamilies();

HudTheme buildHudTheme(HudBrightness brightness);

// Installs the theme on the running application: Fusion under the hud proxy style, the
// palette, the fonts and the stylesheet. Views read hud::palette() afterwards.
void applyHudTheme(const HudTheme &theme);

// The stylesheet alone (tests and the gallery).
QString hudStyleSheet(const HudPalette &palette, const HudComponents &components);

namespace hud {

// Gives a label (or any widget) a text style: its font and, for muted roles, its colour.
void setTextStyle(QWidget *widget, HudText role);

enum class ButtonKind { Filled, Outlined, Text, Fab, Chip, Segment };

// Marks a button as one of the kinds the stylesheet draws, with the kind's text style.
void setButtonKind(QAbstractButton *button, ButtonKind kind);

// Re-applies the stylesheet to a widget after one of its hud properties changed.
void repolish(QWidget *widget);

} // namespace hud
