#pragma once

#include "keyed_functions.h"

#include <QList>
#include <QString>
#include <QStringList>

// The translation check: every text the app passes as a key has a translation in every language
// it can be shown in.
namespace text_check {

struct Input
{
    QString root;               // holds app/ and assets/
    QStringList otherLanguages; // every offered language but English
    QStringList rowLanguages;   // the languages of a built-in row, in its order
    QList<KeyedFunction> functions = keyedFunctions();
};

// Where the check reads, relative to the root.
inline constexpr auto kSourceDir = "app";
inline constexpr auto kCatalogFile = "assets/i18n.json";
inline constexpr auto kKeysFile = "assets/i18n_keys.txt";

// A text without a translation in some languages, for one lookup.
struct Missing
{
    QString text;
    Lookup lookup = Lookup::Catalog;
    QString firstUse;      // "file:line"
    bool noRow = false;    // rt without a built-in row
    QStringList languages; // without a catalogue entry
};

// A translation present but unusable: empty, or without a placeholder, emoji, "₹" or "NUVORA"
// of the English text.
struct BadTranslation
{
    QString text;
    QString language;
    QString where; // the catalogue, or the file and line of the built-in row
    QString problem;
};

struct Report
{
    QStringList inputErrors;
    QList<Missing> missing;
    QList<BadTranslation> bad;
    QStringList staleKeys;        // listed keys no code holds any more
    QStringList unlistedHelpers;  // kit helpers that translate a parameter but are not listed
    QStringList unusedEntries;    // warnings: catalogue texts no code uses
    QStringList unusedRows;       // warnings: built-in rows no code uses
    QStringList unknownLanguages; // warnings: catalogue languages the app does not offer
    QStringList runtimeCalls;     // "file:line function": keys built at run time
    int textCount = 0;

    bool failed() const;
};

Report check(const Input &input);

// The report as people read it; `listRuntime` adds the calls whose key is built at run time.
QString format(const Report &report, bool listRuntime);

} // namespace text_check
