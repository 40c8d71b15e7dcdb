#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QStringList>

// Icons from the embedded Material icon font, by their Material names ("close", "apps").
// Glyphs drawn with QPainter stay sharp at any magnification; QIcon is for widgets that
// only take an icon.
namespace icons {

// The glyph of a named icon, or an empty text for a name the table does not hold.
QString glyph(const QString &name);

// Every name the table holds.
QStringList names();

// The icon font at a pixel size; loads the embedded font on first use.
QFont font(qreal pixelSize);

// A QIcon that paints the glyph in `color` at whatever size it is asked for.
QIcon icon(const QString &name, const QColor &color);

} // namespace icons
