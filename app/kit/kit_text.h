#pragma once

#include "platform/i18n.h"

#include <QString>

class QAbstractButton;

// How a kit view turns the English text it keeps into the text it shows: `t` for most pages,
// `rt` for the family-link pages (which pass it in). Views keep the English key, never the
// shown text, so that on a language change they only look it up again.
using KitText = QString (*)(const QString &);

namespace hud {

// Shows `shown` on a button literally (an "&" is a character, never a keyboard mnemonic) and
// makes it the button's accessible name, as HudButton does at construction.
void setButtonText(QAbstractButton *button, const QString &shown);

} // namespace hud
