#include "platform/link_text.h"

#include "platform/i18n.h"

using namespace Qt::StringLiterals;

const QStringList &builtInTextLanguages()
{
    static const QStringList order = {u"hi"_s, u"mr"_s, u"bn"_s, u"te"_s, u"ta"_s, u"gu"_s,
                                      u"kn"_s, u"ml"_s, u"pa"_s, u"or"_s, u"as"_s, u"ne"_s};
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
    return (*row)[static_cast<size_t>(position)];
}
