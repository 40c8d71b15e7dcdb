/*
 * Tests the translation lookups t and rt against a small sample catalogue and the built-in rows,
 * catalogue JSON parsing, and how the language choice is read from and written to preferences.
 * Tests that touch the language make their own AppFixture, so preferences start empty. The rows
 * show t reading only the catalogue, English passing through untouched, and rt taking a built-in
 * row's entry for the languages the rows hold, the catalogue for others, and the English text when
 * neither has it.
 */
#include "app_fixture.h"
#include "platform/i18n.h"
#include "platform/link_text.h"

#include <QTest>

namespace {
// A row of the built-in table, to see rt pick its entry.
const QString kBuiltInText = QStringLiteral("General purpose apps");

// The English section maps Hello to another word only to show English never consults the
// catalogue; the marker values tell which source answered for the built-in text.
TranslationCatalog sampleCatalog()
{
    return {
        {"en", {{"Hello", "Howdy"}}},
        {"hi", {{"Hello", "नमस्ते"}, {kBuiltInText, "catalogue-hi"}}},
        {"sa", {{"Hello", "नमो नमः"}, {kBuiltInText, "catalogue-sa"}}},
        {"te", {{kBuiltInText, "catalogue-te"}}},
    };
}
} // namespace

class TestI18n : public QObject
{
    Q_OBJECT
private slots:
    void translations_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expectedT");
        QTest::addColumn<QString>("expectedRt");
        // Index 3 of the row is the te entry, which rt must return instead of the catalogue's te
        // value.
        const QString teRow = builtInTexts().value(kBuiltInText)[3];
        QTest::newRow("en passes through, its section unused") << "en"
                                                               << "Hello"
                                                               << "Hello"
                                                               << "Hello";
        // An empty text stays empty in both lookups rather than being looked up.
        QTest::newRow("empty text in hi") << "hi"
                                          << ""
                                          << ""
                                          << "";
        QTest::newRow("translated in hi") << "hi"
                                          << "Hello"
                                          << "नमस्ते"
                                          << "नमस्ते";
        QTest::newRow("missing text in hi") << "hi"
                                            << "Bye"
                                            << "Bye"
                                            << "Bye";
        // A language with no catalogue section returns the English text unchanged.
        QTest::newRow("language not in catalogue") << "ta"
                                                   << "Hello"
                                                   << "Hello"
                                                   << "Hello";
        QTest::newRow("te takes the fourth entry of a row")
            << "te" << kBuiltInText << "catalogue-te" << teRow;
        // sa has a catalogue entry but no row column, so rt uses the catalogue.
        QTest::newRow("sa never built-in") << "sa" << kBuiltInText << "catalogue-sa"
                                           << "catalogue-sa";
        // These languages have neither a row column nor a catalogue section, so both lookups
        // return the English text.
        QTest::newRow("mai falls to English")
            << "mai" << kBuiltInText << kBuiltInText << kBuiltInText;
        QTest::newRow("kok falls to English")
            << "kok" << kBuiltInText << kBuiltInText << kBuiltInText;
        QTest::newRow("doi falls to English")
            << "doi" << kBuiltInText << kBuiltInText << kBuiltInText;
    }
    // The sample catalogue is set after the fixture is built and the language is set last, so the
    // lookups see both.
    void translations()
    {
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QFETCH(QString, expectedT);
        QFETCH(QString, expectedRt);
        AppFixture app;
        setCatalogForTest(sampleCatalog());
        appLang().set(lang);
        QCOMPARE(t(text), expectedT);
        QCOMPARE(rt(text), expectedRt);
    }

    // Every entry of every row must be non-empty; a failure names the row's English key.
    void builtInRowsAreComplete()
    {
        QVERIFY(builtInTexts().contains(kBuiltInText));
        for (auto row = builtInTexts().begin(); row != builtInTexts().end(); ++row) {
            for (const QString &entry : row.value()) {
                QVERIFY2(!entry.isEmpty(), qPrintable(row.key()));
            }
        }
    }

    // Parsing is all or nothing: one language that is not an object, a top level that is not an
    // object, invalid JSON or an empty asset give no languages at all.
    void catalogueParsing_data()
    {
        QTest::addColumn<QByteArray>("asset");
        QTest::addColumn<int>("languages");
        QTest::newRow("two languages")
            << QByteArray("{\"hi\":{\"a\":\"b\"},\"ta\":{\"a\":\"c\"}}") << 2;
        QTest::newRow("one language is a list")
            << QByteArray("{\"hi\":{\"a\":\"b\"},\"ta\":[]}") << 0;
        QTest::newRow("top level a list") << QByteArray("[{\"hi\":{}}]") << 0;
        QTest::newRow("invalid json") << QByteArray("{\"hi\":") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void catalogueParsing()
    {
        QFETCH(QByteArray, asset);
        QFETCH(int, languages);
        QCOMPARE(parseCatalog(asset).size(), languages);
    }

    // Numbers, booleans and null are stored as their JSON text instead of being dropped.
    void nonStringValuesBecomeText()
    {
        const auto catalog = parseCatalog("{\"hi\":{\"n\":12,\"b\":true,\"x\":null}}");
        QCOMPARE(catalog.value("hi").value("n"), QStringLiteral("12"));
        QCOMPARE(catalog.value("hi").value("b"), QStringLiteral("true"));
        QCOMPARE(catalog.value("hi").value("x"), QStringLiteral("null"));
    }

    // initI18n loads the packaged catalogue, which must translate "Language" for both hi and ta.
    void packagedCatalogueLoads()
    {
        AppFixture app;
        initI18n();
        appLang().set("hi");
        QVERIFY(t("Language") != QStringLiteral("Language"));
        appLang().set("ta");
        QVERIFY(t("Language") != QStringLiteral("Language"));
    }

    // A stored code counts only if it is a known code, matched case-sensitively; otherwise English
    // is used.
    void storedLanguage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("lang");
        QTest::newRow("valid") << "ta"
                               << "ta";
        QTest::newRow("unknown code") << "fr"
                                      << "en";
        QTest::newRow("upper case is not a code") << "HI"
                                                  << "en";
    }
    void storedLanguage()
    {
        QFETCH(QString, stored);
        QFETCH(QString, lang);
        AppFixture app;
        app.prefs.setText("app_lang", stored);
        initI18n();
        QCOMPARE(appLang().value(), lang);
        // Falling back to English does not rewrite the stored preference.
        QCOMPARE(app.prefs.text("app_lang"), std::optional<QString>(stored)); // left unchanged
    }

    // setLang stores the code it switches to, English for an unknown code, and signals once per
    // call.
    void setLangStoresValidCodesAndEnglishOtherwise()
    {
        AppFixture app;
        int changes = 0;
        QObject guard;
        // The guard is the connection's context, so the connection ends when the guard is
        // destroyed at the end of this test, before the captured counter goes away.
        QObject::connect(&appLang(), &NotifierBase::changed, &guard, [&] { ++changes; });
        setLang("mr");
        QCOMPARE(appLang().value(), QStringLiteral("mr"));
        QCOMPARE(app.prefs.text("app_lang"), std::optional<QString>("mr"));
        setLang("fr");
        QCOMPARE(appLang().value(), QStringLiteral("en"));
        QCOMPARE(app.prefs.text("app_lang"), std::optional<QString>("en"));
        QCOMPARE(changes, 2);
    }

    // A failing preference write does not stop the live language from changing.
    void failingStoreStillSwitches()
    {
        AppFixture app;
        app.prefs.failWrites = true;
        setLang("bn");
        QCOMPARE(appLang().value(), QStringLiteral("bn"));
    }
};

QTEST_GUILESS_MAIN(TestI18n)
#include "test_i18n.moc"
