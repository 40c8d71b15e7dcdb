#pragma once

class QFont;
class QWidget;

// Large print for a whole view: every text inside `root` (its own font and every descendant's)
// drawn `factor` times the size its style gives it. Each widget's unscaled font is kept, so
// applying another factor never compounds, and a widget restyled since (a new text style) is
// measured again. Views that paint their own texts scale from font(), as labels do. Call it
// again after adding widgets; a new widget without a font of its own takes its parent's
// unscaled one.
namespace textScale {

void apply(QWidget *root, double factor);

// The font a widget had before any factor (its current font when never scaled).
QFont baseFont(const QWidget *widget);

} // namespace textScale
