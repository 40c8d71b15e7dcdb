/*
 * Looks up family-link texts in a fixed 12-language table, and falls back to t() for other
 * languages or for texts the table lacks.
 */
#include "platform/link_text.h"

#include "platform/i18n.h"

const QStringList &builtInTextLanguages()
{
    static const QStringList order = {"hi", "mr", "bn", "te", "ta", "gu",
                                      "kn", "ml", "pa", "or", "as", "ne"};
    return order;
}

QString rt(const QString &text)
{
    const qsizetype position = builtInTextLanguages().indexOf(appLang().value());
    if (position < 0) {
        return t(text);
    }
    const auto row = builtInTexts().constFind(text);
    if (row == builtInTexts().constEnd()) {
        return t(text);
    }
    // The language's index in the list is its column in the row; for example, "te" is at 3.
    return (*row)[static_cast<size_t>(position)];
}
