/*
 * Shows text literally on buttons by doubling each ampersand, and keeps the undoubled text as the
 * accessible name.
 */
#include "kit/kit_text.h"

#include <QAbstractButton>

namespace hud {

void setButtonText(QAbstractButton *button, const QString &shown)
{
    button->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setAccessibleName(shown);
}

} // namespace hud
