#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

// The built-in translations of the family-link screens, so they read the same in every family
// app. Each row holds 12 translations in the order of builtInTextLanguages().
using BuiltInRow = std::array<QString, 12>;

const QStringList &builtInTextLanguages(); // hi mr bn te ta gu kn ml pa or as ne
const QHash<QString, BuiltInRow> &builtInTexts();

// The built-in translation of `text` for the current language, else t(text).
QString rt(const QString &text);
