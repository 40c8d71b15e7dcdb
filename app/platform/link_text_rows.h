#pragma once

#include "platform/link_text.h"

#include <QHash>
#include <QString>
#include <type_traits>

// How the files of the built-in translation table write their rows: the English text first,
// then its translations in the order hi, mr, bn, te, ta, gu, kn, ml, pa, or, as, ne.
namespace builtInRows {

using Rows = QHash<QString, BuiltInRow>;

// Exactly twelve translations, so a row with a missing language does not compile.
template <typename... Text>
requires(sizeof...(Text) == 12 &&
         (std::is_same_v<Text, const char *> && ...)) void add(Rows &rows, const char *english,
                                                               Text... translated)
{
    rows.insert(QString::fromUtf8(english), BuiltInRow{QString::fromUtf8(translated)...});
}

// The built-in help topics' texts (kelto_help_topic_texts.cpp).
void addHelpTopicTexts(Rows &rows);

} // namespace builtInRows
