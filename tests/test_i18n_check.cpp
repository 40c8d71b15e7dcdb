/*
 * Tests the source scanner behind the i18n check and the check itself. cpp_scan tokenizes C++ and
 * finds calls to key functions, taking the literal at each listed argument position as a key and
 * reporting non-literal arguments as runtime uses; keyForwarders finds helpers that pass a
 * parameter on to a key function; builtInRows reads the built-in rows table from source. The
 * fixture test copies a base tree into a temporary folder, applies edits, runs text_check::check
 * and requires the formatted report to hold given lines and exactly one FAIL line for each broken
 * case.
 */
#include "cpp_scan.h"
#include "platform/link_text.h"
#include "test_files.h"
#include "text_check.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kFixture = QStringLiteral(NUVORA_TESTS_DIR "/i18n_check/base");

// A change to one file of the fixture: `from` replaced by `to` (a new file when `from` is empty).
struct Edit
{
    QString file;
    // Must occur in the file or the test fails; every occurrence is replaced, not just the first.
    QString from;
    QString to;
};

// The fixture offers three languages; a built-in row holds two of them.
text_check::Input fixtureInput(const QString &root)
{
    // Row languages are a subset of the other languages, so an rt text still needs catalogue
    // entries for the language its row lacks.
    text_check::Input input;
    input.root = root;
    input.otherLanguages = {"hi", "ta", "sa"};
    input.rowLanguages = {"hi", "ta"};
    // confirmBox is registered with key arguments 1 and 2, so its text literals are checked like
    // those of t.
    input.functions.append({"confirmBox", {1, 2}, Lookup::Kit});
    return input;
}

bool copyTree(const QString &from, const QString &to)
{
    // Walks files only, through subfolders, and rebuilds each at the same path relative to the
    // target.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!test_files::writeFile(to + u'/' + QDir(from).relativeFilePath(file),
                                   test_files::readFile(file))) {
            // Stops at the first write that fails, so the caller sees false instead of a partial
            // tree it might trust.
            return false;
        }
    }
    return true;
}

QStringList keysOf(const QString &source, QStringList *runtime = nullptr)
{
    // Maps each key function to the argument positions that hold keys: the first for t and rt, the
    // second for formRow.
    const QHash<QString, QList<int>> table = {{"t", {0}}, {"rt", {0}}, {"formRow", {1}}};
    const cpp_scan::CallScan scan = cpp_scan::scanCalls(cpp_scan::tokenize(source.toUtf8()), table);
    QStringList keys;
    for (const cpp_scan::KeyUse &key : scan.keys) {
        // Each key is written as "function:text" so one list shows both which call and which text.
        keys.append(key.function + u':' + key.text);
    }
    // Runtime uses are gathered only when the caller asks, as keysFromSource does.
    if (runtime != nullptr) {
        for (const cpp_scan::RuntimeUse &use : scan.runtime) {
            runtime->append(use.function);
        }
    }
    return keys;
}

} // namespace

// Lets QList<Edit> be a QTest data column type.
Q_DECLARE_METATYPE(QList<Edit>)

class TestI18nCheck : public QObject
{
    Q_OBJECT
private slots:
    // The literal a call passes is the key, in every way C++ writes one.
    void keysFromSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("runtime");
        // The wrapper around a literal is seen through, so the literal inside is still the key.
        QTest::newRow("wrapped") << "x(t(QStringLiteral(\"Close\")));" << QStringList{"t:Close"}
                                 << QStringList{};
        QTest::newRow("bare, u and _s") << "t(\"A\"); rt(u\"B\"_s); t(QString::fromUtf8(\"C\"));"
                                        << QStringList{"t:A", "rt:B", "t:C"} << QStringList{};
        // Adjacent literals join into one text, as the compiler joins them.
        QTest::newRow("adjacent literals are one text")
            << "t(QStringLiteral(\"Each app \"\n    \"works.\"));"
            << QStringList{"t:Each app works."} << QStringList{};
        QTest::newRow("escapes") << "t(\"Say \\\"hi\\\"\\t\\u2026 \\xe2\\x82\\xb9 \\\\\")"
                                 << QStringList{"t:Say \"hi\"\t… ₹ \\"} << QStringList{};
        QTest::newRow("raw string")
            << "t(R\"(a \"b\" c)\");" << QStringList{"t:a \"b\" c"} << QStringList{};
        QTest::newRow("both sides of a conditional")
            << "t(on ? QStringLiteral(\"On\") : QStringLiteral(\"Off\"))"
            << QStringList{"t:On", "t:Off"} << QStringList{};
        QTest::newRow("translated, then filled")
            << "t(QStringLiteral(\"%1 apps\")).arg(n)" << QStringList{"t:%1 apps"} << QStringList{};
        // A literal inside a nested call is not the key; the outer t is reported as a runtime use
        // instead.
        QTest::newRow("a literal handed to another call is no key")
            << "t(labels.value(QStringLiteral(\"name\")))" << QStringList{} << QStringList{"t"};
        // Text joined at run time has no fixed key and is reported as a runtime use of t.
        QTest::newRow("joined at run time")
            << "t(QStringLiteral(\"Hello \") + name)" << QStringList{} << QStringList{"t"};
        QTest::newRow("helper key argument") << "formRow(form, QStringLiteral(\"Mobile\"), edit)"
                                             << QStringList{"formRow:Mobile"} << QStringList{};
        // A literal default of a key parameter counts as a key of that function.
        QTest::newRow("default of a helper's key parameter")
            << "void formRow(QWidget *form, QString label = QStringLiteral(\"Name\"));"
            << QStringList{"formRow:Name"} << QStringList{};
        // Include paths, declarations, comments, string contents, character literals and digit
        // separators must all yield no call.
        QTest::newRow("declarations, comments, strings and directives hold no call")
            << "#include \"t(x).h\"\nQString t(const QString &text);\n// t(\"A\")\n/* rt(\"B\") */"
               "\nauto s = \"t(\\\"C\\\")\"; auto c = 't'; int n = 1'000;"
            << QStringList{} << QStringList{};
    }

    void keysFromSource()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, runtime);
        QStringList foundRuntime;
        QCOMPARE(keysOf(source, &foundRuntime), keys);
        QCOMPARE(foundRuntime, runtime);
    }

    // Lines are counted through comments, raw strings and continued directives.
    void lineNumbers()
    {
        const auto scan = cpp_scan::scanCalls(
            cpp_scan::tokenize("/*\n*/ auto r = R\"(\n)\";\n#define X \\\n  1\nt(\"X\");"),
            {{"t", {0}}});
        QCOMPARE(scan.keys.size(), 1);
        QCOMPARE(scan.keys.first().line, 6);
    }

    // A function that hands its own parameter to a key function takes a key; the check must
    // know it, or its callers' texts go unchecked.
    void helpersThatTranslateAParameter()
    {
        // Only label, Card and setText pass a whole parameter to t or rt. shown passes a member, f
        // passes no parameter of its own, the lambda's parameter belongs to the lambda, and t
        // itself is the key function.
        const QByteArray source =
            "\nQString label(const QString &key) { return t(key); }\nCard::Card(const QString "
            "&title, QWidget *parent) : QWidget(parent), m_label(new QLabel(rt(title))) {}\nvoid "
            "Row::setText(int index, const QString &english) const override { "
            "m_edit->setText(t(english)); }\nQString shown(const Item &item) { return "
            "t(item.name); }\nvoid f() { if (ok) { t(name); } connect(a, b, [](const QString &x) { "
            "return t(x); }); }\nQString t(const QString &text) { return lookUp(text); }\n";
        const auto found =
            cpp_scan::keyForwarders(cpp_scan::tokenize(source), {{"t", {0}}, {"rt", {0}}});
        QStringList names;
        for (const cpp_scan::Forwarder &helper : found) {
            // Formats each helper as its name, parameter name and position, and the key function
            // it calls, so one list comparison checks all of them.
            names.append(QStringLiteral("%1(%2 #%3) → %4")
                             .arg(helper.function, helper.parameter)
                             .arg(helper.position)
                             .arg(helper.calls));
        }
        // setText's parameter is at position 1, after the index, so positions are counted from the
        // first parameter.
        QCOMPARE(names, (QStringList{"label(key #0) → t", "Card(title #0) → rt",
                                     "setText(english #1) → t"}));
    }

    // The check reads the built-in rows from their source; it must read every row as the
    // compiler does.
    void rowsReadAsTheAppCompilesThem()
    {
        // Reads every row from the app sources and requires the same count and the same entries in
        // the same order as the table the program is built with.
        QHash<QString, QStringList> rows;
        QDirIterator it(QStringLiteral(NUVORA_SOURCE_DIR "/app"), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const auto tokens = cpp_scan::tokenize(test_files::readFile(it.next()));
            for (const cpp_scan::Row &row : cpp_scan::builtInRows(tokens, 12)) {
                rows.insert(row.english, row.translations);
            }
        }
        // An equal count together with every key present means no row was lost or merged while
        // reading.
        QCOMPARE(rows.size(), builtInTexts().size());
        for (auto row = builtInTexts().begin(); row != builtInTexts().end(); ++row) {
            QVERIFY2(rows.contains(row.key()), qPrintable(row.key()));
            QCOMPARE(rows.value(row.key()), QStringList(row->begin(), row->end()));
        }
    }

    // The fixture passes as it is; each edit breaks it in one way the check must name.
    void fixture_data()
    {
        // Each row lists the edits, whether the report must fail, and lines the formatted report
        // must contain.
        QTest::addColumn<QList<Edit>>("edits");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("lines");
        const QString json = QStringLiteral("assets/i18n.json");
        const QString rows = QStringLiteral("app/link/kelto_link_texts.cpp");
        const QString keys = QStringLiteral("assets/i18n_keys.txt");
        const QString page = QStringLiteral("app/page.cpp");

        // The untouched fixture passes; unused catalogue entries and rows only produce warnings.
        QTest::newRow("complete: unused entries only warn")
            << QList<Edit>{} << false
            << QStringList{"warning: unused catalogue entry \"Old text\" (1 languages)",
                           "warning: unused builtInTexts row \"Not shown any more\"",
                           "9 texts checked", "i18n check passed"};
        QTest::newRow("missing language")
            << QList<Edit>{{json, "\"Try again\": \"மீண்டும் முயலவும்\",", ""}} << true
            << QStringList{"FAIL \"Try again\" (t at app/page.cpp:23): no assets/i18n.json entry "
                           "for ta"};
        // Renaming the row leaves the rt text with no row and adds a warning for the renamed,
        // unused row.
        QTest::newRow("missing rt row")
            << QList<Edit>{{rows, "\"Restart now\"", "\"Restart later\""}} << true
            << QStringList{"FAIL \"Restart now\" (rt at app/page.cpp:24): no builtInTexts row",
                           "warning: unused builtInTexts row \"Restart later\""};
        // The rt text's row holds only hi and ta, so the missing sa catalogue entry fails.
        QTest::newRow("rt text without the languages its row lacks")
            << QList<Edit>{{json, "\"Restart now\": \"इदानीं पुनः आरभताम्\",", ""}} << true
            << QStringList{"FAIL \"Restart now\" (rt at app/page.cpp:24): no assets/i18n.json "
                           "entry for sa"};
        QTest::newRow("helper's key argument")
            << QList<Edit>{{json, "\"Delete all?\": \"सब हटाएँ?\",", ""}} << true
            << QStringList{"FAIL \"Delete all?\" (t at app/page.cpp:25): no assets/i18n.json "
                           "entry for hi"};
        QTest::newRow("helper's default key")
            << QList<Edit>{{json, "\"Yes\": \"आम्\",", ""}} << true
            << QStringList{"FAIL \"Yes\" (t at app/page.cpp:6): no assets/i18n.json entry for sa"};
        // A new file hands rt to a kit form; confirmBox's key is then looked up by rt and needs a
        // row.
        QTest::newRow("kit view handed rt")
            << QList<Edit>{{"app/link_page.cpp", "",
                            "auto *form = new Form(this, &rt);\n"
                            "confirmBox(this, QStringLiteral(\"Delete all?\"));\n"}}
            << true
            << QStringList{"FAIL \"Delete all?\" (rt at app/link_page.cpp:2): no builtInTexts "
                           "row"};
        QTest::newRow("key of a kit view's own lookup")
            << QList<Edit>{{json, "\"Reload\": \"மீண்டும் ஏற்று\",", ""}} << true
            << QStringList{"FAIL \"Reload\" (t at app/page.cpp:18): no assets/i18n.json entry for "
                           "ta"};
        QTest::newRow("listed key")
            << QList<Edit>{{json, "\"Monday\": \"सोमवार\",", ""}} << true
            << QStringList{"FAIL \"Monday\" (t at assets/i18n_keys.txt:3): no assets/i18n.json "
                           "entry for hi"};
        // Once no code holds the listed key, the listed key itself fails.
        QTest::newRow("listed key no code holds any more")
            << QList<Edit>{{page, "{\"Monday\"}", "{\"Tuesday\"}"}} << true
            << QStringList{"FAIL listed key \"Monday\" (assets/i18n_keys.txt:3) is no text of the "
                           "code any more"};
        QTest::newRow("key outside a section")
            << QList<Edit>{{keys, "[t]\n", ""}} << true
            << QStringList{"FAIL assets/i18n_keys.txt:2: a key before the [t], [rt] or [server t] "
                           "section"};
        QTest::newRow("server text without a translation")
            << QList<Edit>{{json, "\"Paid\": \"भुगतान हुआ\",", ""}} << true
            << QStringList{"FAIL \"Paid\" (t at assets/i18n_keys.txt:8): no assets/i18n.json "
                           "entry for hi"};
        // Dropping %1 from a translation fails as a lost placeholder.
        QTest::newRow("lost placeholder")
            << QList<Edit>{{json, "\"%1 செயலிகள்\"", "\"செயலிகள்\""}} << true
            << QStringList{"FAIL \"%1 apps\" [ta] in assets/i18n.json: placeholders %1 became "};
        QTest::newRow("empty row translation")
            << QList<Edit>{{rows, "\"இனி காட்டப்படாது\"", "\"\""}} << true
            << QStringList{"FAIL \"Not shown any more\" [ta] in app/link/kelto_link_texts.cpp:7: "
                           "empty"};
        // A helper that passes its parameter to t but is not registered fails, naming where to add
        // it.
        QTest::newRow("unlisted helper")
            << QList<Edit>{{"app/kit.cpp", "",
                            "QString caption(const QString &key)\n{\n"
                            "    return t(key);\n}\n"}}
            << true
            << QStringList{"FAIL app/kit.cpp:1 caption hands its argument 0 (key) to t: add it to "
                           "keyedFunctions()"};
        QTest::newRow("entry written twice")
            << QList<Edit>{{json, "\"Yes\": \"हाँ\",", "\"Yes\": \"हाँ\", \"Yes\": \"जी\","}} << true
            << QStringList{"FAIL assets/i18n.json holds \"hi: Yes\" twice"};
        QTest::newRow("catalogue language not an object")
            << QList<Edit>{{json, "\"en\": {", "\"xx\": 1, \"en\": {"}} << true
            << QStringList{"FAIL " /* the path is the temporary folder's */,
                           "\"xx\" is not an object"};
    }

    // Works on a copy in a temporary folder, so the shared fixture is never changed.
    void fixture()
    {
        QFETCH(QList<Edit>, edits);
        QFETCH(bool, fails);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(copyTree(kFixture, dir.path()));
        for (const Edit &edit : edits) {
            const QString path = dir.filePath(edit.file);
            QByteArray text = test_files::readFile(path);
            // An empty from makes to the whole file content, creating the file when it does not
            // exist.
            if (edit.from.isEmpty()) {
                text = edit.to.toUtf8();
            } else {
                // A from text that is not found fails here, instead of silently leaving the
                // fixture unbroken.
                QVERIFY2(text.contains(edit.from.toUtf8()), qPrintable(edit.from));
                text.replace(edit.from.toUtf8(), edit.to.toUtf8());
            }
            QVERIFY(test_files::writeFile(path, text));
        }

        const text_check::Report report = text_check::check(fixtureInput(dir.path()));
        const QString shown = text_check::format(report, false);
        QCOMPARE(report.failed(), fails);
        for (const QString &line : lines) {
            QVERIFY2(shown.contains(line), qPrintable(shown));
        }
        // Only the one fault is named.
        const QStringList failures =
            shown.split(u'\n').filter(QRegularExpression(QStringLiteral("^FAIL ")));
        // Counts lines starting with FAIL, so a broken case that names a second fault also fails
        // the test.
        QCOMPARE(failures.size(), fails ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestI18nCheck)
#include "test_i18n_check.moc"
