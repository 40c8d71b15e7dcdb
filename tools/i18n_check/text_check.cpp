/*
 * Runs the whole text check and prints its result. sourceFiles lists the sources, each file is
 * tokenized once, and a second pass records literal key uses per lookup, run-time calls,
 * forwarding helpers, built-in table rows and all other literals. The keys listed in kKeysFile are
 * then added and checked against those literals, the catalogue is read, and each used text is
 * checked for the languages its lookup needs. Every translation in the catalogue and the rows is
 * checked for lost parts, unused entries become warnings, and format renders the Report, whose
 * failed() sets the exit status.
 */
#include "text_check.h"

#include "cpp_scan.h"
#include "platform/reply_reader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace text_check {

namespace {

using Catalog = QHash<QString, QHash<QString, QString>>;

// One row of the built-in table, keyed by its English text in check's rows hash; translations line
// up with input.rowLanguages.
struct Row
{
    QStringList translations;
    QString where; // "file:line"
};

// A text shown through both lookups fills both lists and is checked once for each.
struct Uses
{
    QStringList catalog; // "file:line" of each use through the catalogue
    QStringList builtIn; // ... through the built-in table
};

// nullopt marks an unreadable file, which is distinct from an empty one.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// Sorted so that files, and therefore the first use recorded for each text, come in the same order
// on every run.
QStringList sourceFiles(const QString &root)
{
    QStringList files;
    QDirIterator it(root + u'/' + QLatin1String(kSourceDir), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    files.sort();
    return files;
}

// Member names written twice in one object of the catalogue ("hi: Close"): a JSON reader keeps
// one of them silently, so an edit to the other would never show.
QStringList duplicateMembers(const QByteArray &json)
{
    // A byte scan rather than a parser: a stack of name sets holds one set per open object or
    // array, and a string followed by ':' counts as a member name. For
    // {"hi":{"Close":"a","Close":"b"}}, "hi" is read at depth 2 and becomes the label, the inner
    // '{' inherits it, and the second "Close" is reported as "hi: Close".
    QStringList duplicates;
    QList<QSet<QByteArray>> seen{QSet<QByteArray>()}; // names of each open object, outermost first
    QList<QByteArray> names{QByteArray()};            // the language each open object belongs to
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            seen.append(QSet<QByteArray>());
            // A nested object or array inherits its enclosing label; the top-level object gets an
            // empty one.
            names.append(names.size() > 1 ? names.last() : QByteArray());
        } else if ((c == '}' || c == ']') && seen.size() > 1) {
            seen.removeLast();
            names.removeLast();
        } else if (c == '"') {
            const qsizetype start = i + 1;
            // A backslash skips the byte after it so that \" does not end the string; the name is
            // kept with its escapes undecoded.
            for (++i; i < json.size() && json[i] != '"'; ++i) {
                i += json[i] == '\\' ? 1 : 0;
            }
            const QByteArray name = json.mid(start, i - start);
            qsizetype next = i + 1;
            while (next < json.size() && QByteArrayView(" \t\r\n").contains(json[next])) {
                ++next;
            }
            if (next < json.size() && json[next] == ':') {
                if (seen.last().contains(name)) {
                    const QString where = QString::fromUtf8(names.last());
                    duplicates.append((where.isEmpty() ? QString() : where + QStringLiteral(": ")) +
                                      QString::fromUtf8(name));
                }
                seen.last().insert(name);
                // A depth of 2 means a member of the top-level object, which is a language code.
                if (seen.size() == 2) {
                    names.last() = name; // a language: its texts are named after it
                }
            }
        }
    }
    return duplicates;
}

// Produces a map from language to English text to translation. Duplicate names are reported while
// reading continues. An unreadable file or one that is not a JSON object yields an empty catalogue
// plus an error, so every used text then reports missing languages.
Catalog readCatalog(const QString &path, QStringList &errors)
{
    const auto bytes = readFile(path);
    if (!bytes) {
        errors.append(QStringLiteral("cannot read %1").arg(path));
        return {};
    }
    for (const QString &duplicate : duplicateMembers(*bytes)) {
        errors.append(QStringLiteral("%1 holds \"%2\" twice; only one is read")
                          .arg(QLatin1String(kCatalogFile), duplicate));
    }
    const auto parsed = reply::readJson(*bytes);
    if (!parsed || !parsed->isObject()) {
        errors.append(QStringLiteral("%1 is not a JSON object").arg(path));
        return {};
    }
    Catalog catalog;
    const QJsonObject languages = parsed->toObject();
    for (auto language = languages.begin(); language != languages.end(); ++language) {
        if (!language.value().isObject()) {
            // The app drops the whole catalogue then, so every language would be English.
            errors.append(QStringLiteral("%1: \"%2\" is not an object").arg(path, language.key()));
            continue;
        }
        auto &texts = catalog[language.key()];
        const QJsonObject entries = language.value().toObject();
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            texts.insert(entry.key(), reply::textForm(entry.value()));
        }
    }
    return catalog;
}

// Keys built at run time, by the lookup that shows them: "[t]" and "[rt]" sections, one text a
// line, "#" comments. A "[server t]" section lists the server's texts that the app shows
// through t: they need translations too, but no code holds them.
void readListedKeys(const QString &path, QHash<QString, Uses> &uses, QStringList &errors,
                    QList<std::pair<QString, QString>> &listed)
{
    // A missing file is not an error; it just means no keys are listed.
    const auto bytes = readFile(path);
    if (!bytes) {
        return; // no keys built at run time
    }
    const QStringList lines = QString::fromUtf8(*bytes).split(u'\n');
    const QString name = QLatin1String(kKeysFile);
    std::optional<Lookup> section;
    bool fromServer = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        // The location uses the 1-based line number within the keys file.
        const QString where = name + u':' + QString::number(n + 1);
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line == u"[t]" || line == u"[rt]" || line == u"[server t]") {
            // [t] and [server t] both go through the catalogue; only [rt] uses the built-in table.
            section = line == u"[rt]" ? Lookup::BuiltIn : Lookup::Catalog;
            fromServer = line == u"[server t]";
            continue;
        }
        if (!section) {
            errors.append(where +
                          QStringLiteral(": a key before the [t], [rt] or [server t] section"));
            continue;
        }
        // A listed key counts as a use just like a literal in code. Server keys are uses too, but
        // they never enter listed, so they are never reported stale.
        Uses &use = uses[line];
        (*section == Lookup::Catalog ? use.catalog : use.builtIn).append(where);
        if (!fromServer) {
            listed.append({line, where});
        }
    }
}

// The code point ranges that lostParts treats as symbols a translation must keep.
bool isEmoji(char32_t c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) ||
           (c >= 0x2B00 && c <= 0x2BFF);
}

// What the translation lost of the parts that must stay as they are; empty when nothing.
QString lostParts(const QString &english, const QString &translated)
{
    // A blank translation reports only "empty". Otherwise every problem found is joined with "; ",
    // and an empty result means the translation is usable.
    if (translated.trimmed().isEmpty()) {
        return QStringLiteral("empty");
    }
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    // Placeholders are compared as sorted lists, so their order may change but not their count:
    // "%1 of %2" against "%2 … %1" passes, while "%1 %1" against "%1" fails.
    const auto placeholders = [](const QString &text) {
        QStringList found;
        for (const auto &match : placeholder.globalMatch(text)) {
            found.append(match.captured());
        }
        found.sort();
        return found;
    };
    QStringList lost;
    if (placeholders(english) != placeholders(translated)) {
        lost.append(
            QStringLiteral("placeholders %1 became %2")
                .arg(placeholders(english).join(u' '), placeholders(translated).join(u' ')));
    }
    // Each of these two fixed texts must survive translation whenever the English text contains
    // it.
    for (const QString &kept : {QStringLiteral("NUVORA"), QStringLiteral("₹")}) {
        if (english.contains(kept) && !translated.contains(kept)) {
            lost.append(QStringLiteral("drops \"%1\"").arg(kept));
        }
    }
    const QList<uint> translatedChars = translated.toUcs4();
    // Each such symbol in the English text must appear somewhere in the translation; its position
    // does not matter.
    for (uint c : english.toUcs4()) {
        if (isEmoji(c) && !translatedChars.contains(c)) {
            lost.append(QStringLiteral("drops \"%1\"")
                            .arg(QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1)));
        }
    }
    return lost.join(QStringLiteral("; "));
}

// The lookup of a call in a file; a kit view's texts go through rt where the file hands it rt.
Lookup lookupOf(const QList<KeyedFunction> &functions, const QString &name, bool kitGetsRt)
{
    // A name missing from the list must be a KitText name from the file, because only names in the
    // file's table are reported as calls. The Kit lookup then resolves per file: addRow in a file
    // that hands over rt gives BuiltIn.
    Lookup lookup = Lookup::Kit; // a KitText of the file
    for (const KeyedFunction &function : functions) {
        if (function.name == name) {
            lookup = function.lookup;
            break;
        }
    }
    if (lookup == Lookup::Kit) {
        return kitGetsRt ? Lookup::BuiltIn : Lookup::Catalog;
    }
    return lookup;
}

// The file hands rt itself over (`new HudForm(this, &rt)`), not only calls it.
bool handsOverRt(const QList<cpp_scan::Token> &tokens)
{
    // Any rt identifier not directly followed by '(' counts, such as &rt passed as an argument.
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        const bool call =
            tokens[i + 1].kind == cpp_scan::TokenKind::Punct && tokens[i + 1].text == u"(";
        if (tokens[i].kind == cpp_scan::TokenKind::Identifier && tokens[i].text == u"rt" && !call) {
            return true;
        }
    }
    return false;
}

QString relative(const QString &root, const QString &file)
{
    return QDir(root).relativeFilePath(file);
}

} // namespace

// Only errors, missing texts, bad translations, stale keys and unlisted helpers fail; unused
// entries, unknown languages and run-time calls do not.
bool Report::failed() const
{
    return !inputErrors.isEmpty() || !missing.isEmpty() || !bad.isEmpty() || !staleKeys.isEmpty() ||
           !unlistedHelpers.isEmpty();
}

Report check(const Input &input)
{
    Report report;
    // Positions from entries that share a name are concatenated under that one name.
    const QHash<QString, QList<int>> table = keyArgumentTable(input.functions);
    QHash<QString, Row> rows; // the built-in table, wherever its rows are written

    // Every use of a literal key, and every literal of the code (to see listed keys still live).
    QHash<QString, Uses> uses;
    QSet<QString> codeLiterals;
    QHash<QString, QList<std::pair<QString, int>>> helpers; // helper → (file, line)
    const QStringList files = sourceFiles(input.root);
    // The check still continues after this, so the listed keys and the catalogue are checked all
    // the same.
    if (files.isEmpty()) {
        report.inputErrors.append(
            QStringLiteral("no sources under %1/%2").arg(input.root, QLatin1String(kSourceDir)));
    }
    QHash<QString, QList<cpp_scan::Token>> tokensOf;
    QHash<QString, QSet<QString>> kitTextsOf; // per file without its suffix
    for (const QString &file : files) {
        // An unreadable source is tokenized as empty and adds nothing.
        tokensOf.insert(file, cpp_scan::tokenize(readFile(file).value_or("")));
        // Names are merged by path without the last suffix, so "page.h" and "page.cpp" share one
        // set and a KitText declared in the header counts in the .cpp.
        kitTextsOf[file.section(u'.', 0, -2)].unite(cpp_scan::kitTextNames(tokensOf[file]));
    }
    for (const QString &file : files) {
        const QString name = relative(input.root, file);
        const QList<cpp_scan::Token> &tokens = tokensOf[file];
        // A kit view calls the t or rt it was handed under its own name (KitText, declared
        // in the file or its header); its texts need the catalogue, which both fall back to.
        QHash<QString, QList<int>> fileTable = table;
        const QSet<QString> kitTexts = kitTextsOf.value(file.section(u'.', 0, -2));
        // Each KitText name takes its key at position 0 and is passed as freeOnly, so m_text("…")
        // counts but x.m_text("…") does not.
        for (const QString &kitText : kitTexts) {
            fileTable.insert(kitText, {0});
        }
        const cpp_scan::CallScan calls = cpp_scan::scanCalls(tokens, fileTable, kitTexts);
        const bool kitGetsRt = handsOverRt(tokens);
        // The lookup decides which list receives the use's "file:line".
        for (const cpp_scan::KeyUse &key : calls.keys) {
            const QString where = name + u':' + QString::number(key.line);
            Uses &use = uses[key.text];
            const bool builtIn =
                lookupOf(input.functions, key.function, kitGetsRt) == Lookup::BuiltIn;
            (builtIn ? use.builtIn : use.catalog).append(where);
        }
        for (const cpp_scan::RuntimeUse &call : calls.runtime) {
            report.runtimeCalls.append(name + u':' + QString::number(call.line) + u' ' +
                                       call.function);
        }
        // Each helper found here is reported as a failure naming its function, its parameter and
        // the key function it calls.
        for (const cpp_scan::Forwarder &helper :
             cpp_scan::keyForwarders(tokens, fileTable, kitTexts)) {
            report.unlistedHelpers.append(
                QStringLiteral("%1:%2 %3 hands its argument %4 (%5) to %6")
                    .arg(name, QString::number(helper.line), helper.function,
                         QString::number(helper.position), helper.parameter, helper.calls));
        }
        // The rows' own texts are no use of a listed key.
        QSet<QString> rowTexts;
        // Only rows with one translation per row language are returned. insert replaces, so of two
        // rows with the same English text the one in the later file wins.
        for (const cpp_scan::Row &row :
             cpp_scan::builtInRows(tokens, static_cast<int>(input.rowLanguages.size()))) {
            rows.insert(row.english, {row.translations, name + u':' + QString::number(row.line)});
            rowTexts.insert(row.english);
            // The row's own texts do not count as code literals, so a listed key that appears only
            // in the table is reported stale.
            rowTexts.unite(QSet<QString>(row.translations.begin(), row.translations.end()));
        }
        for (const QString &literal : cpp_scan::literals(tokens)) {
            if (!rowTexts.contains(literal)) {
                codeLiterals.insert(literal);
            }
        }
    }

    QList<std::pair<QString, QString>> listed;
    readListedKeys(QDir(input.root).filePath(QLatin1String(kKeysFile)), uses, report.inputErrors,
                   listed);
    // A listed key whose text appears as no literal in the code any more fails the check.
    for (const auto &[text, where] : listed) {
        if (!codeLiterals.contains(text)) {
            report.staleKeys.append(QStringLiteral("\"%1\" (%2)").arg(text, where));
        }
    }

    const Catalog catalog =
        readCatalog(QDir(input.root).filePath(QLatin1String(kCatalogFile)), report.inputErrors);

    // Sorted, so the report reads the same on every run.
    QMap<QString, Uses> sorted;
    for (auto use = uses.begin(); use != uses.end(); ++use) {
        sorted.insert(use.key(), use.value());
    }
    report.textCount = static_cast<int>(sorted.size());
    // If the other languages are a, b and c and the rows cover a, then rt falls back to the
    // catalogue for b and c.
    QStringList fallBack; // the languages rt leaves to the catalogue
    for (const QString &language : input.otherLanguages) {
        if (!input.rowLanguages.contains(language)) {
            fallBack.append(language);
        }
    }
    const auto missingIn = [&catalog](const QString &text, const QStringList &languages) {
        QStringList without;
        for (const QString &language : languages) {
            if (!catalog.value(language).contains(text)) {
                without.append(language);
            }
        }
        return without;
    };
    // A catalogue use needs an entry in every other language. A built-in use needs a row and
    // catalogue entries for the fallback languages. A text used both ways can therefore yield two
    // Missing entries, each citing its first use.
    for (auto use = sorted.begin(); use != sorted.end(); ++use) {
        if (!use->catalog.isEmpty()) {
            const QStringList without = missingIn(use.key(), input.otherLanguages);
            if (!without.isEmpty()) {
                report.missing.append(
                    {use.key(), Lookup::Catalog, use->catalog.first(), false, without});
            }
        }
        if (!use->builtIn.isEmpty()) {
            const bool noRow = !rows.contains(use.key());
            const QStringList without = missingIn(use.key(), fallBack);
            if (noRow || !without.isEmpty()) {
                report.missing.append(
                    {use.key(), Lookup::BuiltIn, use->builtIn.first(), noRow, without});
            }
        }
    }

    // Every translation there is, used or not, keeps the parts that must not change.
    const QStringList languages = QStringList(catalog.keyBegin(), catalog.keyEnd());
    // Languages come from the catalogue itself, so one the app does not offer is still checked and
    // is also warned about.
    for (const QString &language : languages) {
        if (language == u"en") {
            continue;
        }
        if (!input.otherLanguages.contains(language)) {
            report.unknownLanguages.append(language);
        }
        const auto &texts = catalog.value(language);
        // The English key is compared with each translation, including entries that no code uses.
        for (auto entry = texts.begin(); entry != texts.end(); ++entry) {
            const QString lost = lostParts(entry.key(), entry.value());
            if (!lost.isEmpty()) {
                report.bad.append({entry.key(), language, QLatin1String(kCatalogFile), lost});
            }
        }
    }
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        // Index i pairs with rowLanguages[i]; builtInRows returns only rows of that length.
        for (qsizetype i = 0; i < row->translations.size(); ++i) {
            const QString lost = lostParts(row.key(), row->translations[i]);
            if (!lost.isEmpty()) {
                report.bad.append({row.key(), input.rowLanguages[i], row->where, lost});
            }
        }
    }

    // Warnings: what no code uses any more.
    QMap<QString, int> unused; // text → languages holding it
    // Counts, for each text no use holds, how many languages other than English carry it.
    for (auto language = catalog.begin(); language != catalog.end(); ++language) {
        if (language.key() == u"en") {
            continue;
        }
        for (auto entry = language->begin(); entry != language->end(); ++entry) {
            if (!uses.contains(entry.key())) {
                ++unused[entry.key()];
            }
        }
    }
    for (auto entry = unused.begin(); entry != unused.end(); ++entry) {
        report.unusedEntries.append(
            QStringLiteral("\"%1\" (%2 languages)").arg(entry.key()).arg(entry.value()));
    }
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        // A row counts as unused unless some use goes through rt; a catalogue use of the same text
        // does not count.
        if (uses.value(row.key()).builtIn.isEmpty()) {
            report.unusedRows.append(QStringLiteral("\"%1\"").arg(row.key()));
        }
    }
    report.unusedRows.sort();
    // Bad translations are sorted by text and then language; missing texts are already in text
    // order from the sorted map.
    std::sort(report.bad.begin(), report.bad.end(), [](const auto &a, const auto &b) {
        return std::tie(a.text, a.language) < std::tie(b.text, b.language);
    });
    return report;
}

QString format(const Report &report, bool listRuntime)
{
    // Failures come first, grouped by kind, then warnings, then the run-time calls when asked for,
    // then the summary and the verdict. The output ends with a newline.
    QStringList out;
    for (const QString &error : report.inputErrors) {
        out.append(QStringLiteral("FAIL %1").arg(error));
    }
    for (const Missing &missing : report.missing) {
        QStringList what;
        if (missing.noRow) {
            what.append(QStringLiteral("no builtInTexts row"));
        }
        if (!missing.languages.isEmpty()) {
            what.append(QStringLiteral("no %1 entry for %2")
                            .arg(QLatin1String(kCatalogFile), missing.languages.join(u' ')));
        }
        out.append(
            QStringLiteral("FAIL \"%1\" (%2 at %3): %4")
                .arg(missing.text,
                     missing.lookup == Lookup::BuiltIn ? QStringLiteral("rt") : QStringLiteral("t"),
                     missing.firstUse, what.join(QStringLiteral("; "))));
    }
    for (const BadTranslation &bad : report.bad) {
        out.append(QStringLiteral("FAIL \"%1\" [%2] in %3: %4")
                       .arg(bad.text, bad.language, bad.where, bad.problem));
    }
    for (const QString &key : report.staleKeys) {
        out.append(QStringLiteral("FAIL listed key %1 is no text of the code any more").arg(key));
    }
    for (const QString &helper : report.unlistedHelpers) {
        out.append(QStringLiteral("FAIL %1: add it to keyedFunctions() in "
                                  "tools/i18n_check/keyed_functions.cpp")
                       .arg(helper));
    }
    for (const QString &entry : report.unusedEntries) {
        out.append(QStringLiteral("warning: unused catalogue entry %1").arg(entry));
    }
    for (const QString &row : report.unusedRows) {
        out.append(QStringLiteral("warning: unused builtInTexts row %1").arg(row));
    }
    for (const QString &language : report.unknownLanguages) {
        out.append(
            QStringLiteral("warning: the catalogue holds \"%1\", which the app does not offer")
                .arg(language));
    }
    if (listRuntime) {
        for (const QString &call : report.runtimeCalls) {
            out.append(QStringLiteral("run-time key: %1").arg(call));
        }
    }
    out.append(QStringLiteral("%1 texts checked; %2 calls pass a key built at run time (listed "
                              "keys: %3)")
                   .arg(report.textCount)
                   .arg(report.runtimeCalls.size())
                   .arg(QLatin1String(kKeysFile)));
    // Uses failed() itself, so the verdict always matches the exit status main returns.
    out.append(report.failed() ? QStringLiteral("i18n check FAILED")
                               : QStringLiteral("i18n check passed"));
    return out.join(u'\n') + u'\n';
}

} // namespace text_check
