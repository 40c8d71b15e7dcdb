// The host's pure decisions: window geometry from the monitor DPI, the title bar from the
// user's colour mode, the app's entry-point arguments from the command line, the reaction to
// each window message and which standard streams go to a console.
#include "host_rules.h"

#include <QTest>

using host_rules::HostReaction;
using host_rules::TitleBar;
using host_rules::WindowRect;

// Each type used as a data column must be registered as a metatype, or addColumn and QFETCH cannot
// carry it in the rows.
Q_DECLARE_METATYPE(WindowRect)
Q_DECLARE_METATYPE(TitleBar)
Q_DECLARE_METATYPE(HostReaction)
Q_DECLARE_METATYPE(std::optional<unsigned long>)
Q_DECLARE_METATYPE(std::u16string)

class TestHostRules : public QObject
{
    Q_OBJECT
private slots:
    // scaledWindowRect multiplies every coordinate by dpi / 96 and cuts off the fraction. At 120
    // DPI the factor is 1.25, so 10 becomes 12.5 and then 12, while 1280 becomes 1600 exactly.
    void windowGeometry_data()
    {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<WindowRect>("expected");
        QTest::newRow("100 %") << 96u << WindowRect{10, 10, 1280, 720};
        QTest::newRow("150 %") << 144u << WindowRect{15, 15, 1920, 1080};
        QTest::newRow("125 %: 12.5 is cut, not rounded") << 120u << WindowRect{12, 12, 1600, 900};
        QTest::newRow("175 %") << 168u << WindowRect{17, 17, 2240, 1260};
        // A DPI of 0 gives the unscaled rectangle, the same result as 96.
        QTest::newRow("unknown DPI counts as 100 %") << 0u << WindowRect{10, 10, 1280, 720};
    }

    void windowGeometry()
    {
        QFETCH(unsigned, dpi);
        QFETCH(WindowRect, expected);
        // Every row scales the same base rectangle; only the DPI varies.
        const WindowRect got = host_rules::scaledWindowRect({10, 10, 1280, 720}, dpi);
        // WindowRect is checked field by field, so a mismatch names the coordinate that differs.
        QCOMPARE(got.x, expected.x);
        QCOMPARE(got.y, expected.y);
        QCOMPARE(got.width, expected.width);
        QCOMPARE(got.height, expected.height);
    }

    void negativeOriginIsCutTowardZero()
    {
        // A monitor left of the primary one: -10 × 1.25 = -12.5 becomes -12.
        const WindowRect got = host_rules::scaledWindowRect({-10, -10, 100, 100}, 120);
        QCOMPARE(got.x, -12);
        QCOMPARE(got.y, -12);
    }

    // titleBarFor reads the stored light-theme number: only 0 means dark, any other number means
    // light, and a missing value leaves the title bar as it is.
    void titleBar_data()
    {
        QTest::addColumn<std::optional<unsigned long>>("value");
        QTest::addColumn<TitleBar>("expected");
        QTest::newRow("0: dark") << std::optional<unsigned long>(0) << TitleBar::Dark;
        QTest::newRow("1: light") << std::optional<unsigned long>(1) << TitleBar::Light;
        QTest::newRow("other: light") << std::optional<unsigned long>(2) << TitleBar::Light;
        QTest::newRow("missing: unchanged")
            << std::optional<unsigned long>() << TitleBar::Unchanged;
    }

    void titleBar()
    {
        QFETCH(std::optional<unsigned long>, value);
        QFETCH(TitleBar, expected);
        QCOMPARE(host_rules::titleBarFor(value), expected);
    }

    // entryArguments turns the UTF-16 command line into UTF-8 strings. An argument holding an
    // unpaired or misordered surrogate becomes an empty string rather than a partly converted one.
    void utf16Arguments_data()
    {
        QTest::addColumn<std::u16string>("argument");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ascii") << std::u16string(u"--verbose") << QByteArray("--verbose");
        QTest::newRow("empty") << std::u16string() << QByteArray();
        QTest::newRow("devanagari") << std::u16string(u"नमस्ते")
                                    << QByteArray("\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5"
                                                  "\x8d\xe0\xa4\xa4\xe0\xa5\x87");
        // A surrogate pair is joined into one code point above the basic plane, which takes four
        // UTF-8 bytes between the two ASCII letters.
        QTest::newRow("surrogate pair") << std::u16string(u"a\U0001F600b")
                                        << QByteArray("a\xf0\x9f\x98\x80"
                                                      "b");
        QTest::newRow("lone high surrogate")
            << std::u16string(u"ab") + char16_t(0xD83D) << QByteArray();
        QTest::newRow("lone low surrogate")
            << char16_t(0xDE00) + std::u16string(u"ab") << QByteArray();
        // Low before high is not a pair, so both halves count as unpaired and the whole argument
        // is emptied.
        QTest::newRow("reversed pair")
            << std::u16string{char16_t(0xDE00), char16_t(0xD83D)} << QByteArray();
    }

    void utf16Arguments()
    {
        QFETCH(std::u16string, argument);
        QFETCH(QByteArray, expected);
        // The first element is always taken as the program path, so each row passes a fixed path
        // followed by the one argument under test.
        const std::vector<std::string> got =
            host_rules::entryArguments({u"C:\\Program Files\\NUVORA\\solvane.exe", argument});
        QCOMPARE(got.size(), std::size_t(1)); // the program path is dropped
        QCOMPARE(QByteArray::fromStdString(got[0]), expected);
    }

    // A bad argument is replaced by an empty string, not removed, so the arguments after it keep
    // their index. An empty command line yields no arguments at all.
    void utf16ArgumentsKeepTheirPlaces()
    {
        const std::vector<std::u16string> commandLine = {
            u"solvane.exe", u"one", std::u16string(1, char16_t(0xD800)), u"three"};
        const std::vector<std::string> expected = {"one", "", "three"};
        QVERIFY(host_rules::entryArguments(commandLine) == expected);
        QVERIFY(host_rules::entryArguments(std::vector<std::u16string>{}).empty());
    }

    // The byte form checks that each argument is well-formed UTF-8 and empties it otherwise.
    // Overlong forms, encoded surrogates, values past the last code point and stray continuation
    // bytes all fail, while the last code point itself passes.
    void byteArguments_data()
    {
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("utf-8 kept") << QByteArray("caf\xc3\xa9") << QByteArray("caf\xc3\xa9");
        QTest::newRow("latin-1 byte") << QByteArray("caf\xe9") << QByteArray();
        QTest::newRow("truncated sequence") << QByteArray("\xe0\xa4") << QByteArray();
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray();
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QByteArray();
        QTest::newRow("past unicode") << QByteArray("\xf4\x90\x80\x80") << QByteArray();
        QTest::newRow("stray continuation") << QByteArray("\x80") << QByteArray();
        QTest::newRow("largest code point")
            << QByteArray("\xf4\x8f\xbf\xbf") << QByteArray("\xf4\x8f\xbf\xbf");
    }

    void byteArguments()
    {
        QFETCH(QByteArray, argument);
        QFETCH(QByteArray, expected);
        // argv ends with a null pointer as the C convention requires, and argc of 2 counts the
        // program path plus the argument.
        const char *argv[] = {"/opt/nuvora/solvane", argument.constData(), nullptr};
        const std::vector<std::string> got = host_rules::entryArguments(2, argv);
        QCOMPARE(got.size(), std::size_t(1));
        QCOMPARE(QByteArray::fromStdString(got[0]), expected);
    }

    void noProgramName()
    {
        // A program can be started with an empty argument list.
        QVERIFY(host_rules::entryArguments(0, nullptr).empty());
        // With argc 0 the result is empty whether argv is null or holds only the terminating null.
        const char *argv[] = {nullptr};
        QVERIFY(host_rules::entryArguments(0, argv).empty());
    }

    // reactionTo chooses from the message number, its numeric parameter and the setting area's
    // name. A setting change reloads fonts for the non-client metrics parameter, applies the title
    // bar theme for the colour set area, and does nothing for any other area.
    void windowMessages_data()
    {
        namespace message = host_rules::window_message;
        QTest::addColumn<unsigned>("message");
        QTest::addColumn<qulonglong>("parameter");
        QTest::addColumn<QString>("area");
        QTest::addColumn<HostReaction>("expected");
        QTest::newRow("new window") << message::kNonClientCreate << 0ull << QString()
                                    << HostReaction::EnableNonClientDpiScaling;
        QTest::newRow("fonts installed or removed")
            << message::kFontChange << 0ull << QString() << HostReaction::ReloadFonts;
        QTest::newRow("system text fonts changed")
            << message::kSettingChange << qulonglong(message::kSetNonClientMetrics) << QString()
            << HostReaction::ReloadFonts;
        QTest::newRow("colour mode changed")
            << message::kSettingChange << 0ull << QStringLiteral("ImmersiveColorSet")
            << HostReaction::ApplyTitleBarTheme;
        // A colourisation change reacts like a colour mode change without needing an area name.
        QTest::newRow("window colour changed") << message::kColourisationChanged << 0ull
                                               << QString() << HostReaction::ApplyTitleBarTheme;
        QTest::newRow("another setting")
            << message::kSettingChange << 0ull << QStringLiteral("Policy") << HostReaction::None;
        // The toolkit applies the suggested rectangle itself, once, after taking the new scale.
        QTest::newRow("DPI changed: left to the toolkit")
            << message::kDpiChanged << qulonglong(0x00900090) << QString() << HostReaction::None;
        QTest::newRow("anything else") << 0x0200u << 0ull << QString() << HostReaction::None;
    }

    void windowMessages()
    {
        QFETCH(unsigned, message);
        QFETCH(qulonglong, parameter);
        QFETCH(QString, area);
        QFETCH(HostReaction, expected);
        QCOMPARE(host_rules::reactionTo(message, parameter, area.toStdU16String()), expected);
    }

    // A stream is reopened onto the console only when a console is attached and the stream leads
    // nowhere. A stream the parent redirected is kept so its output still reaches the parent, and
    // without a console nothing changes.
    void consoleStreams_data()
    {
        QTest::addColumn<bool>("attached");
        QTest::addColumn<bool>("leadsSomewhere");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("console, stream without a file: reopened") << true << false << true;
        QTest::newRow("console, stream the parent redirected: kept") << true << true << false;
        QTest::newRow("no console: left alone") << false << false << false;
    }

    void consoleStreams()
    {
        QFETCH(bool, attached);
        QFETCH(bool, leadsSomewhere);
        QFETCH(bool, reopened);
        QCOMPARE(host_rules::reopenOntoConsole(attached, leadsSomewhere), reopened);
    }
};

// QTEST_APPLESS_MAIN creates no application object, which is enough because every function tested
// here is a pure decision.
QTEST_APPLESS_MAIN(TestHostRules)
#include "test_host_rules.moc"
