#pragma once

#include "theme/theme.h"

#include <QColor>
#include <QString>
#include <functional>

class QFrame;
class QLabel;

// The small views every page builds its cards from, written once.
namespace hud {

// A label for translated or outside text: always plain text (never markup), wrapped, in one of
// the look's text roles.
QLabel *plainLabel(HudText role, const QString &text = {}, const QString &objectName = {});

// A plain label whose text is read again through `text` on every language change.
QLabel *liveLabel(HudText role, std::function<QString()> text, const QString &objectName = {});

// A plain label in the look's error colour, for a failure or an offline line.
QLabel *errorLabel(HudText role, const QString &objectName = {});

// Writes a label's text in the look's error colour (as errorLabel does), for a line that warns.
void setErrorColor(QLabel *label);

// A picture made of text (an emoji, a server's icon text) at a pixel size, as plain text.
QLabel *emojiLabel(const QString &text, int pixelSize, const QString &objectName = {});

// An icon of the icon font as a label in one colour; decoration, with no name of its own.
QLabel *iconLabel(const QString &icon, const QColor &color, int size = 22);

// A frame with the look's card fill and border.
QFrame *cardFrame(const QString &objectName = {});

} // namespace hud
