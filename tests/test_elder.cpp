/*
 * Qt Test suite for elder mode. It checks the state rules in ElderScreenState: the speech locale,
 * adding and parsing family members, the saved preferences and the breathing phases. It checks the
 * city and panchang requests against a scripted local server, reading aloud through a recording
 * speech double, and the widgets' scaling, layout, focus order and accessible names. The Elder
 * helper sets up the server answers and installs the speech double before any screen is built, so
 * every ElderScreen made afterwards uses them. Most tests open a screen, wait until it has
 * settled, then drive it through child widgets found by object name.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "kit/dialogs.h"
#include "kit/hud_button.h"
#include "kit/notice_host.h"
#include "kit/page_frame.h"
#include "kit/page_stack.h"
#include "kit/responsive_grid.h"
#include "kit/text_scale.h"
#include "kit/theme.h"
#include "page_test.h"
#include "pages/elder/cards.h"
#include "pages/elder/screen.h"
#include "pages/elder/screen_state.h"
#include "pages/elder/views.h"
#include "platform/i18n.h"
#include "platform/pref_keys.h"
#include "platform/services.h"
#include "platform/speech.h"
#include "scripted_server.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using Answer = ScriptedServer::Answer;
using page_test::child;
using page_test::noticeText;
using page_test::q;

namespace {

// The scripted server is keyed by these paths, and request lookups and counts use the same
// constants, so a changed path changes every use at once.
const QString kMetaPath = QStringLiteral("/api/v1/astro/meta");
const QString kPanchangPath = QStringLiteral("/api/v1/astro/panchang");

// Four cities, so the check in settled for more than one city only passes once this list has
// replaced the single offline default, which is "Delhi" in offlineKeepsTheStoredCityOnly.
const QByteArray kCities = q("{'cities':['Delhi','Mumbai','New Delhi','Varanasi']}");
// The 'p' object whose fields become the panchang and sun lines; several tests compare label text
// against these exact values.
const QByteArray kPanchang = q("{'p':{'vara':'Monday','tithi':'Shukla Panchami',"
                               "'nakshatra':'Rohini','sunrise':'06:58','sunset':'17:29'}}");

// The app with a server that knows the cities and the panchang, and the speech double.
struct Elder
{
    // Declaration order matters: app is constructed before server, so the reference can bind to
    // the server that app.serve() returns.
    AppFixture app;
    ScriptedServer &server = app.serve();
    // Non-owning: the object itself goes to services::setSpeech, and tests read its calls and
    // spoken lists through this pointer.
    RecordingSpeech *speech = nullptr;

    // Answers are registered here, so a plain Elder serves the four cities and kPanchang until a
    // test registers something else for a path.
    Elder()
    {
        server.on(kMetaPath, Answer::json(kCities));
        server.on(kPanchangPath, Answer::json(kPanchang));
        // The raw pointer is taken before the move, because the unique_ptr is empty after
        // std::move.
        auto owned = std::make_unique<RecordingSpeech>();
        speech = owned.get();
        services::setSpeech(std::move(owned));
    }

    // Returns an owning pointer so a test can destroy the screen mid-request or mid-speech with
    // reset(), and reopen a fresh one to see what was saved.
    std::unique_ptr<ElderScreen> open()
    {
        auto screen = std::make_unique<ElderScreen>();
        screen->resize(1280, 720);
        screen->show();
        return screen;
    }

    // The screen pushed on a 1280 × 720 page stack, as the app shows it.
    static ElderScreen *openIn(PageStack &stack)
    {
        // The screen is created with new and handed to the stack by push; the test keeps only a
        // non-owning pointer and never deletes it.
        auto *screen = new ElderScreen;
        stack.resize(1280, 720);
        stack.show();
        stack.push(screen);
        return screen;
    }

    // Waits until the screen has the server's cities and panchang.
    static bool settled(ElderScreen &screen)
    {
        // qWaitFor polls the predicate while events run and returns false on timeout, so callers
        // wrap it in QVERIFY. More than one city means the server's list arrived, and panchangInfo
        // means the panchang reply was applied.
        return QTest::qWaitFor([&screen] {
            return screen.state().cities().size() > 1 && screen.state().panchangInfo();
        });
    }
};

} // namespace

class TestElder : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function. The long notice duration keeps a notice up for noticeText to
    // read, and the dialogs reset drops answers queued by an earlier test.
    void init()
    {
        NoticeHost::setDurationForTest(60000);
        dialogs::resetForTest();
    }

    // ---- state tables

    void speechLanguage_data()
    {
        // Each row maps an app language to the speech locale expected from speechLanguage, for
        // example "ne" to "ne-NP" and "hi" to "hi-IN".
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("speech");
        QTest::newRow("English") << "en"
                                 << "en-IN";
        QTest::newRow("Nepali") << "ne"
                                << "ne-NP";
        QTest::newRow("Hindi") << "hi"
                               << "hi-IN";
        QTest::newRow("Tamil") << "ta"
                               << "ta-IN";
    }
    void speechLanguage()
    {
        QFETCH(QString, app);
        QFETCH(QString, speech);
        QCOMPARE(ElderScreenState::speechLanguage(app), speech);
    }

    void addPerson_data()
    {
        // The rows pin the phone rule. Non-digits are dropped and 8 to 15 digits are accepted.
        // Only a 10-digit number gets 91 put in front, and only for the chat link. A name of
        // blanks is refused.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("chatNumber");
        // "+91 98765-43210" keeps its 12 digits 919876543210. That number is stored and used both
        // in the tel: link and in the chat link.
        QTest::newRow("plus, country code, blank, hyphen")
            << "Asha"
            << "+91 98765-43210" << true << "919876543210"
            << "tel:919876543210"
            << "919876543210";
        // "98765 43210" gives the 10 digits 9876543210, which are stored and called as they are,
        // while the chat link uses 919876543210.
        QTest::newRow("ten digits with a blank") << "Ravi"
                                                 << "98765 43210" << true << "9876543210"
                                                 << "tel:9876543210"
                                                 << "919876543210";
        // Exactly 8 digits, the lower bound, are accepted and not prefixed, because only 10-digit
        // numbers get 91.
        QTest::newRow("eight digits, the fewest") << "Mina"
                                                  << "1234 5678" << true << "12345678"
                                                  << "tel:12345678"
                                                  << "12345678";
        QTest::newRow("fifteen digits, the most") << "Dev"
                                                  << "123456789012345" << true << "123456789012345"
                                                  << "tel:123456789012345"
                                                  << "123456789012345";
        // 7 digits, one below the bound, so the person is refused.
        QTest::newRow("seven digits") << "Asha"
                                      << "987 6543" << false << ""
                                      << ""
                                      << "";
        // 16 digits, one above the 15-digit bound, so the person is refused.
        QTest::newRow("sixteen digits") << "Asha"
                                        << "1234567890123456" << false << ""
                                        << ""
                                        << "";
        QTest::newRow("a name of blanks") << "   "
                                          << "9876543210" << false << ""
                                          << ""
                                          << "";
    }
    void addPerson()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(bool, added);
        QFETCH(QString, stored);
        QFETCH(QString, tel);
        QFETCH(QString, chatNumber);
        AppFixture app;
        ElderScreenState state;
        // The relation is passed as "  son " and is expected back as "son", so surrounding blanks
        // are trimmed.
        QCOMPARE(state.addPerson(name, QStringLiteral("  son "), phone), added);
        if (!added) {
            // A refused person must leave both the list and the stored preference untouched; the
            // preference is not written at all.
            QVERIFY(state.people().isEmpty());
            QVERIFY(!app.prefs.text(prefkeys::elderPeople));
            return;
        }
        const ElderPerson person = state.people().value(0);
        QCOMPARE(person.phone, stored);
        QCOMPARE(person.relation, QStringLiteral("son"));
        QCOMPARE(ElderScreenState::callUrl(person).toString(), tel);
        // FullyEncoded compares the chat URL in its percent-encoded form, with spaces in the
        // message written as '+'.
        const QString chat = ElderScreenState::helpMessageUrl(person).toString(QUrl::FullyEncoded);
        QCOMPARE(chat, QStringLiteral("https://wa.me/") + chatNumber +
                           QStringLiteral("?text=%F0%9F%86%98+I+need+help.+Please+call+me."));
    }

    void storedPeopleAreReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("count");
        // Two well-formed members, one with an empty relation, both read back.
        QTest::newRow("two members") << q("[{'name':'A','relation':'','phone':'12345678'},"
                                          "{'name':'B','relation':'son','phone':'87654321'}]")
                                     << 2;
        // Any malformed input yields an empty list rather than a partial one.
        QTest::newRow("not JSON") << QByteArray("[{") << 0;
        QTest::newRow("not a list") << q("{'name':'A'}") << 0;
        // Even with a well-formed first element, one bad element discards the whole list.
        QTest::newRow("an element not an object") << q("[{'name':'A'},'B']") << 0;
        // A number where a text is expected also discards everything.
        QTest::newRow("a value not a text") << q("[{'name':'A','phone':12345678}]") << 0;
    }
    void storedPeopleAreReadLeniently()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, count);
        QCOMPARE(ElderScreenState::parsePeople(QString::fromUtf8(stored)).size(), count);
    }

    void everySaveWritesAllThreeSettings()
    {
        AppFixture app;
        ElderScreenState state;
        // Only the scale is chosen, yet all three keys appear. The city gets the default "Delhi"
        // and people gets the empty JSON list, so each save writes every setting.
        state.chooseScale(1.7);
        QCOMPARE(app.prefs.real(prefkeys::elderScale), std::optional<double>(1.7));
        QCOMPARE(app.prefs.text(prefkeys::elderCity), std::optional<QString>("Delhi"));
        QCOMPARE(app.prefs.text(prefkeys::elderPeople), std::optional<QString>("[]"));
    }

    void breathingPhasesAlternateAndStopIsReadyAtOnce()
    {
        AppFixture app;
        ElderScreenState state;
        // Before any start the label is "Ready".
        QCOMPARE(state.breathLabel(), QStringLiteral("Ready"));
        // startBreath begins with the inhale phase. The loop calls phaseEnded by hand instead of
        // waiting 4 s and 6 s of real time.
        state.startBreath();
        // In for four seconds at 170 pixels, out for six at 100, and again.
        const QList<std::tuple<QString, int, int>> phases = {
            {"Breathe in", 4000, 170},
            {"Breathe out", 6000, 100},
            {"Breathe in", 4000, 170},
            {"Breathe out", 6000, 100},
        };
        for (const auto &[label, ms, size] : phases) {
            QCOMPARE(state.breathLabel(), label);
            QVERIFY(state.breathTimer().isActive());
            QCOMPARE(state.breathTimer().interval(), ms);
            QCOMPARE(state.circleSize(), size);
            state.phaseEnded(); // what the timer does when it runs out
        }
        // Stopping returns to rest: label "Ready", timer stopped, and the circle at the exhale
        // values, 100 px over 6000 ms.
        state.stopBreath();
        QCOMPARE(state.breathLabel(), QStringLiteral("Ready"));
        QVERIFY(!state.breathTimer().isActive());
        QCOMPARE(state.circleSize(), 100);
        QCOMPARE(state.circleMs(), 6000);
    }

    // ---- requests

    void panchangAndCitiesAreFetched()
    {
        Elder elder;
        // The city is stored before the screen is built, so the screen reads it when it starts and
        // asks for that city's panchang.
        elder.app.prefs.setText(prefkeys::elderCity, QStringLiteral("New Delhi"));
        auto screen = elder.open();
        QVERIFY(Elder::settled(*screen));
        const ScriptedServer::Request request = elder.server.requests(kPanchangPath).value(0);
        QCOMPARE(request.method, QByteArray("GET"));
        // The space in "New Delhi" goes out as '+' in the query string.
        QCOMPARE(request.target, QByteArray("/api/v1/astro/panchang?city=New+Delhi"));
        auto *line = child<QLabel>(screen.get(), "elder-panchang");
        // QTRY because the label is filled only after the reply has been handled; the fields are
        // joined with " · ".
        QTRY_COMPARE(line->text(), QStringLiteral("Monday · Shukla Panchami · Nakshatra: Rohini"));
        QCOMPARE(child<QLabel>(screen.get(), "elder-sun")->text(),
                 QStringLiteral("Sunrise 06:58 · Sunset 17:29"));
        auto *city = child<QComboBox>(screen.get(), "elder-city");
        // The combo holds exactly the four cities of kCities, with the stored city selected.
        QCOMPARE(city->count(), 4);
        QCOMPARE(city->currentText(), QStringLiteral("New Delhi"));
    }

    void aReplyWithoutPRemovesTheLines()
    {
        Elder elder;
        // The first request gets the full panchang; the second gets a valid JSON reply without
        // 'p'.
        elder.server.onSequence(kPanchangPath,
                                {Answer::json(kPanchang), Answer::json(q("{'ok':true}"))});
        auto screen = elder.open();
        QVERIFY(Elder::settled(*screen));
        auto *line = child<QLabel>(screen.get(), "elder-panchang");
        QTRY_VERIFY(line->isVisible());
        // Choosing a city sends the second request, whose reply has no 'p'.
        screen->state().chooseCity(QStringLiteral("Mumbai"));
        QTRY_VERIFY(!screen->state().panchangInfo());
        QVERIFY(!line->isVisible());
        QVERIFY(!child<QLabel>(screen.get(), "elder-sun")->isVisible());
        // Without the two panchang lines, the read-aloud list is "Namaste." and the tile labels:
        // 11 entries.
        QCOMPARE(screen->state().readAloudTexts().size(), 11);
    }

    void aFailedPanchangKeepsTheOneShown()
    {
        Elder elder;
        // The second reply is HTML, not JSON, so the request fails.
        elder.server.onSequence(kPanchangPath, {Answer::json(kPanchang), Answer::text("<html>")});
        auto screen = elder.open();
        QVERIFY(Elder::settled(*screen));
        screen->state().chooseCity(QStringLiteral("Mumbai"));
        // The test waits for the second request, then pauses briefly so the failed reply is
        // handled before checking that the earlier panchang is still shown.
        QTRY_COMPARE(elder.server.requestCount(kPanchangPath), 2);
        QTest::qWait(50);
        QVERIFY(screen->state().panchangInfo());
    }

    void anOlderCitysLateReplyIsDropped()
    {
        Elder elder;
        // The handler echoes the requested city into tithi, so the test can tell which city's
        // reply the screen kept.
        elder.server.onHandler(kPanchangPath, [](const ScriptedServer::Request &request) {
            const QString city = request.query.queryItemValue("city");
            const QByteArray body =
                "{\"p\":{\"vara\":\"Monday\",\"tithi\":\"" + city.toUtf8() + "\"}}";
            // Delhi's reply comes after Mumbai's.
            return city == u"Delhi" ? Answer::json(body).withDelay(300) : Answer::json(body);
        });
        // The screen first asks for Delhi, the default city, which is delayed 300 ms. Mumbai is
        // chosen at once, and its reply comes first.
        auto screen = elder.open();
        screen->state().chooseCity(QStringLiteral("Mumbai"));
        QTRY_COMPARE(elder.server.requestCount(kPanchangPath), 2);
        QTRY_VERIFY(screen->state().panchangInfo());
        // Waiting past Delhi's 300 ms delay lets the late reply arrive; the kept tithi must still
        // be Mumbai's.
        QTest::qWait(400);
        QCOMPARE(screen->state().panchangInfo()->value("tithi").toString(), QString("Mumbai"));
    }

    void aStoredCityMissingFromTheListIsThePlaceholder()
    {
        Elder elder;
        // The stored city is not in kCities.
        elder.app.prefs.setText(prefkeys::elderCity, QStringLiteral("Ujjain"));
        auto screen = elder.open();
        QVERIFY(Elder::settled(*screen));
        auto *city = child<QComboBox>(screen.get(), "elder-city");
        // With no matching entry the combo has no current index (-1), shows the stored name as
        // placeholder text, and the state keeps that city.
        QCOMPARE(city->currentIndex(), -1);
        QCOMPARE(city->placeholderText(), QStringLiteral("Ujjain"));
        QCOMPARE(screen->state().city(), QStringLiteral("Ujjain"));
    }

    void offlineKeepsTheStoredCityOnly()
    {
        // serve() is never called, so every request fails.
        AppFixture app; // nothing listens
        app.prefs.setText(prefkeys::elderCity, QStringLiteral("Pune"));
        ElderScreen screen;
        // The stored city survives. The city list falls back to just "Delhi", so settled would
        // never pass here, and no panchang is set.
        QTRY_COMPARE(screen.state().city(), QStringLiteral("Pune"));
        QTest::qWait(100);
        QCOMPARE(screen.state().cities(), QStringList({"Delhi"}));
        auto *city = child<QComboBox>(&screen, "elder-city");
        QCOMPARE(city->placeholderText(), QStringLiteral("Pune"));
        QVERIFY(!screen.state().panchangInfo());
    }

    void closedBeforeTheRepliesDropsThem()
    {
        Elder elder;
        // Both replies are delayed 100 ms so the screen can be destroyed before either arrives.
        elder.server.on(kMetaPath, Answer::json(kCities).withDelay(100));
        elder.server.on(kPanchangPath, Answer::json(kPanchang).withDelay(100));
        auto screen = elder.open();
        // reset destroys the screen while both requests are pending.
        screen.reset();
        QTest::qWait(300); // the replies arrive for a screen that is gone
        // The 300 ms wait covers both 100 ms delays. The test asserts only that the cities were
        // asked for once, after the replies reached a screen that no longer exists.
        QCOMPARE(elder.server.requestCount(kMetaPath), 1);
    }

    // ---- reading aloud

    void readsTheTextsInOrder()
    {
        Elder elder;
        // finishAtOnce makes each text end as soon as it starts, so the whole list is read without
        // driving the double by hand.
        elder.speech->finishAtOnce = true;
        appLang().set(QStringLiteral("ne"));
        auto screen = elder.open();
        QVERIFY(Elder::settled(*screen));
        // say() is awaited through coro_test::waitFor, so speech calls are complete when the
        // comparisons run.
        QVERIFY(coro_test::waitFor(screen->state().say()));
        // Reading first stops earlier speech, then sets the locale given by speechLanguage("ne"),
        // then a rate of 0.42.
        QCOMPARE(elder.speech->calls.mid(0, 3),
                 QStringList({"stop", "language ne-NP", "rate 0.42"}));
        QStringList expected = {"Namaste.", "Monday · Shukla Panchami · Nakshatra: Rohini",
                                "Sunrise 06:58 · Sunset 17:29"};
        for (const ElderTileEntry &tile : ElderScreenState::tiles()) {
            expected.append(tile.label);
        }
        QCOMPARE(elder.speech->spoken, expected);
    }

    void aScreenClosedMidReadingStopsBeforeTheNextText()
    {
        Elder elder;
        auto screen = elder.open();
        // Without finishAtOnce the first text keeps speaking until the double is told to finish
        // it.
        child<QPushButton>(screen.get(), "elder-read")->click();
        QTRY_COMPARE(elder.speech->spoken, QStringList({"Namaste."}));
        screen.reset(); // the screen goes while the first text is spoken
        // Destroying the screen stops speech right away, with no event loop turn between.
        QVERIFY(elder.speech->calls.endsWith("stop"));
        QTest::qWait(50);
        // After the pause, no second text has started.
        QCOMPARE(elder.speech->spoken, QStringList({"Namaste."}));
    }

    void stopEndsTheReading()
    {
        Elder elder;
        auto screen = elder.open();
        child<QPushButton>(screen.get(), "elder-read")->click();
        QTRY_VERIFY(elder.speech->speaking());
        // Ending the first text lets the reading move on to the second, which is left speaking.
        elder.speech->finishCurrent();
        QTRY_COMPARE(elder.speech->spoken.size(), 2);
        child<QToolButton>(screen.get(), "elder-stop")->click();
        // Stop takes effect at once, and the pause confirms that no third text follows.
        QVERIFY(!elder.speech->speaking());
        QTest::qWait(50);
        QCOMPARE(elder.speech->spoken.size(), 2);
    }

    void aSpeechErrorEndsTheReadingSilently()
    {
        Elder elder;
        // failNext makes the first speech call fail.
        elder.speech->failNext = true;
        auto screen = elder.open();
        // The awaited reading still completes; nothing is spoken and no notice is shown.
        QVERIFY(coro_test::waitFor(screen->state().say()));
        QVERIFY(elder.speech->spoken.isEmpty());
        QCOMPARE(noticeText(screen.get()), QString());
    }

    // ---- the view

    // Opened from a page stack, as the home screen opens it: the size buttons are scaled once,
    // from their own text size (moving them into the stack restyled them, and the restyled
    // font was taken for a new base and scaled again).
    void sizeButtonsScaleInThePageStack()
    {
        // The dark theme is applied before the stack is built, so hudFont below gives the same
        // sizes the chips were styled with.
        applyHudTheme(buildHudTheme(HudBrightness::Dark));
        Elder elder;
        PageStack stack(new QWidget);
        ElderScreen *screen = Elder::openIn(stack);
        QVERIFY(Elder::settled(*screen));
        // The chips' base size must be the themed SmallTitle size, and their shown size that base
        // times the scale once. A base taken from an already scaled font would give base × scale².
        const int chipText = hudFont(HudText::SmallTitle).pixelSize();
        for (const char *name : {"elder-size-A", "elder-size-A+", "elder-size-A++"}) {
            auto *button = child<QPushButton>(screen, name);
            QCOMPARE(textScale::baseFont(button).pixelSize(), chipText);
            // For example, a 14 px base at scale 1.4 is expected at qRound(19.6), which is 20 px.
            QCOMPARE(button->font().pixelSize(), qRound(chipText * screen->state().scale()));
        }
    }

    void sizesSurviveReopeningAndScaleEveryText()
    {
        applyHudTheme(buildHudTheme(HudBrightness::Dark));
        Elder elder;
        {
            auto screen = elder.open();
            auto *namaste = child<QLabel>(screen.get(), "elder-namaste");
            const int plain = textScale::baseFont(namaste).pixelSize();
            // A fresh screen scales text by 1.4 before any size is chosen.
            QCOMPARE(namaste->font().pixelSize(), qRound(plain * 1.4));
            child<QPushButton>(screen.get(), "elder-size-A++")->click();
            // A++ scales the same label to its base times 1.7.
            QCOMPARE(namaste->font().pixelSize(), qRound(plain * 1.7));
            auto *note = child<QLabel>(screen.get(), "elder-family-note");
            QCOMPARE(note->font().pixelSize(), qRound(textScale::baseFont(note).pixelSize() * 1.7));
            // Tiles have an 18 px base, so at 1.7 they show qRound(30.6), which is 31 px.
            QCOMPARE(screen->tiles().first()->font().pixelSize(), qRound(18 * 1.7));
            screen->state().chooseCity(QStringLiteral("Varanasi"));
            // An empty relation is accepted.
            QVERIFY(screen->state().addPerson("Asha", "", "9876543210"));
        }
        // A new screen reads back the saved scale, city and people.
        auto screen = elder.open();
        QVERIFY(Elder::settled(*screen));
        QCOMPARE(screen->state().scale(), 1.7);
        QVERIFY(child<QPushButton>(screen.get(), "elder-size-A++")->isChecked());
        QCOMPARE(screen->state().city(), QStringLiteral("Varanasi"));
        QCOMPARE(screen->state().people().size(), 1);
        QCOMPARE(child<QComboBox>(screen.get(), "elder-city")->currentText(), QString("Varanasi"));
    }

    void sixMembersHideTheAddButton()
    {
        Elder elder;
        auto screen = elder.open();
        ElderFamilyCard *family = screen->familyCard();
        // Five members keep the add button visible; the sixth hides it.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(screen->state().addPerson(QString("P%1").arg(i), "", "12345678"));
        }
        QVERIFY(family->addButton()->isVisible());
        QVERIFY(screen->state().addPerson("P5", "", "12345678"));
        QVERIFY(!family->addButton()->isVisible());
        QCOMPARE(family->rows().size(), 6);
        // The window is made active so the key click and the focus checks act on real focus.
        QApplication::setActiveWindow(screen.get());
        family->rows().at(2)->removeButton()->setFocus();
        // Space on the third row's remove button removes P2.
        QTest::keyClick(family->rows().at(2)->removeButton(), Qt::Key_Space);
        QTRY_VERIFY(family->addButton()->isVisible());
        // Focus moves to the row now at index 2, the former P3, so a keyboard user keeps their
        // place.
        QTRY_COMPARE(QApplication::focusWidget(), family->rows().at(2));
        QCOMPARE(screen->state().people().size(), 5);
        QCOMPARE(screen->state().people().at(2).name, QStringLiteral("P3"));
    }

    void theAddDialogChecksWhatWasTyped()
    {
        Elder elder;
        auto screen = elder.open();
        // The queued answer fills the next dialog. The name is trimmed and the phone normalised,
        // so the stored member is ("Asha", "daughter", "919876543210").
        dialogs::answerNextForTest(dialogs::Answer::filled(
            {{"name", " Asha "}, {"relation", "daughter"}, {"phone", "+91 98765-43210"}}));
        screen->familyCard()->addButton()->click();
        QTRY_COMPARE(screen->state().people().size(), 1);
        QCOMPARE(dialogs::lastShownForTest().title, QStringLiteral("Add to my family list"));
        QCOMPARE(screen->state().people().first(),
                 (ElderPerson{"Asha", "daughter", "919876543210"}));

        dialogs::answerNextForTest(
            dialogs::Answer::filled({{"name", "Ravi"}, {"phone", "987 6543"}}));
        screen->familyCard()->addButton()->click();
        QTRY_COMPARE(noticeText(screen.get()), QStringLiteral("Enter a name and a phone number"));
        QCOMPARE(screen->state().people().size(), 1);

        // The notice is dismissed first, so the later empty-notice check means the cancelled
        // dialog showed none.
        NoticeHost::of(screen.get())->dismiss();
        dialogs::answerNextForTest(dialogs::Answer::no());
        screen->familyCard()->addButton()->click();
        // The test waits until the queued answer is used, then briefly longer for any notice that
        // might follow.
        QTRY_COMPARE(dialogs::pendingAnswersForTest(), 0);
        QTest::qWait(20);
        QCOMPARE(noticeText(screen.get()), QString());
        QCOMPARE(screen->state().people().size(), 1);
    }

    void helpCardCallsAndMessages()
    {
        Elder elder;
        auto screen = elder.open();
        // The empty-state label shows until the first member exists.
        QVERIFY(child<QLabel>(screen.get(), "elder-help-empty")->isVisible());
        QVERIFY(screen->state().addPerson("Ravi", "son", "98765 43210"));
        QVERIFY(!child<QLabel>(screen.get(), "elder-help-empty")->isVisible());
        auto *call = child<QPushButton>(screen.get(), "elder-help-call-0");
        QCOMPARE(call->accessibleName(), QStringLiteral("Call Ravi (son)"));
        QVERIFY(call->height() >= 52);
        // Four links are opened in this order: the 112 emergency call, the call button, the
        // message button, and a click on the family row, which also calls.
        child<QPushButton>(screen.get(), "elder-call-112")->click();
        call->click();
        child<QPushButton>(screen.get(), "elder-help-message-0")->click();
        QTest::mouseClick(screen->familyCard()->rows().first(), Qt::LeftButton);
        QCOMPARE(elder.app.links.opened.size(), 4);
        QCOMPARE(elder.app.links.opened.at(0), QUrl("tel:112"));
        // Calls use the stored 10 digits, while the message link uses the 91-prefixed number.
        QCOMPARE(elder.app.links.opened.at(1), QUrl("tel:9876543210"));
        QVERIFY(elder.app.links.opened.at(2).toString().startsWith("https://wa.me/919876543210?"));
        QCOMPARE(elder.app.links.opened.at(3), QUrl("tel:9876543210"));
    }

    void tilesLayOutAndAct()
    {
        Elder elder;
        auto screen = elder.open();
        QVERIFY(Elder::settled(*screen));
        QTest::qWait(20); // the panchang lines are laid out on the next turn
        const QList<ElderTile *> tiles = screen->tiles();
        QCOMPARE(tiles.size(), 10);
        // At 1280 px wide, tiles 0 to 3 share a row and tile 4 starts the next, so there are four
        // per row.
        QTRY_VERIFY(tiles.at(3)->y() == tiles.at(0)->y() && tiles.at(4)->y() > tiles.at(0)->y());
        const double ratio = double(tiles.at(0)->width()) / tiles.at(0)->height();
        // Each tile is about 1.05 times as wide as it is tall, within 0.02.
        QVERIFY2(qAbs(ratio - 1.05) < 0.02, qPrintable(QString::number(ratio)));
        QTest::mouseClick(tiles.at(2), Qt::LeftButton);
        // A web-page tile opens the server's base URL with the elder-mode path and its fragment.
        QCOMPARE(elder.app.links.opened.value(0).toString(),
                 elder.server.baseUrl().toString() + "/elder-mode#meds");
        QCOMPARE(tiles.at(0)->accessibleName(), QStringLiteral("Help"));

        QScrollBar *bar = screen->frame()->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        tiles.at(5)->setFocus();
        // Return on tile 5 scrolls to the breathing card. The target is the card's top inside the
        // body less an 8 px margin, capped at the bar's maximum.
        QTest::keyClick(tiles.at(5), Qt::Key_Return); // breathe with me
        QTRY_VERIFY(bar->value() > 0);
        const int target = screen->breathCard()->mapTo(screen->frame()->body(), QPoint()).y() - 8;
        QTRY_COMPARE(bar->value(), qMin(target, bar->maximum()));

        screen->resize(600, 720);
        // At 600 px wide, tiles 0 and 1 share a row and tile 2 drops below, so there are two per
        // row.
        QTRY_VERIFY(tiles.at(1)->y() == tiles.at(0)->y() && tiles.at(2)->y() > tiles.at(0)->y());
    }

    void breathingButtonsFollowTheState()
    {
        Elder elder;
        auto screen = elder.open();
        auto *start = child<QPushButton>(screen.get(), "elder-breath-start");
        auto *stop = child<QPushButton>(screen.get(), "elder-breath-stop");
        ElderBreathCircle *circle = screen->breathCard()->circle();
        // Only start is enabled at rest, and they swap while breathing.
        QVERIFY(start->isEnabled() && !stop->isEnabled());
        QCOMPARE(start->accessibleName(), QStringLiteral("Start"));
        start->click();
        QVERIFY(!start->isEnabled() && stop->isEnabled());
        QCOMPARE(circle->label(), QStringLiteral("Breathe in"));
        // The inhale animates the circle to 170 px over 4000 ms with an InOutSine curve, matching
        // the state's phase values.
        QCOMPARE(circle->animation().endValue().toReal(), 170.0);
        QCOMPARE(circle->animation().duration(), 4000);
        QCOMPARE(circle->animation().easingCurve().type(), QEasingCurve::InOutSine);
        // The phase end is triggered by hand; the circle follows the state to 100 px over 6000 ms.
        screen->state().phaseEnded();
        QCOMPARE(circle->label(), QStringLiteral("Breathe out"));
        QCOMPARE(circle->animation().endValue().toReal(), 100.0);
        QCOMPARE(circle->animation().duration(), 6000);
        stop->click();
        QCOMPARE(circle->label(), QStringLiteral("Ready"));
        QVERIFY(start->isEnabled() && !stop->isEnabled());
    }

    // Nobody breathes with a circle they cannot see: another page over elder mode or the
    // window minimised holds the phase and the movement where they are, and they go on from
    // there.
    void breathingWaitsWhileTheCircleIsNotSeen_data()
    {
        // Each row hides the circle a different way: false pushes a page over elder mode, true
        // minimises the window.
        QTest::addColumn<bool>("minimise");
        QTest::newRow("another page over elder mode") << false;
        QTest::newRow("the window minimised") << true;
    }
    void breathingWaitsWhileTheCircleIsNotSeen()
    {
        QFETCH(bool, minimise);
        Elder elder;
        PageStack stack(new QWidget);
        ElderScreen *screen = Elder::openIn(stack);
        // Visibility tracking needs a real exposed window, so the test waits for exposure before
        // starting.
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        ElderBreathCircle *circle = screen->breathCard()->circle();
        const QTimer &phase = screen->state().breathTimer();
        child<QPushButton>(screen, "elder-breath-start")->click();
        QVERIFY(phase.isActive());
        QCOMPARE(circle->animation().state(), QAbstractAnimation::Running);
        // The animation is allowed to run at least 600 ms so the paused point is clearly past the
        // start.
        QTRY_VERIFY(circle->animation().currentTime() >= 600);

        if (minimise) {
            stack.showMinimized();
        } else {
            stack.push(new QWidget);
        }
        // Hiding stops the phase timer and pauses the animation at once.
        QVERIFY(!phase.isActive());
        QCOMPARE(circle->animation().state(), QAbstractAnimation::Paused);
        const int movedFor = circle->animation().currentTime();
        QTest::qWait(50);
        // After 50 ms the paused animation has not moved.
        QCOMPARE(circle->animation().currentTime(), movedFor);

        if (minimise) {
            stack.showNormal();
        } else {
            stack.pop();
        }
        QCOMPARE(circle->animation().state(), QAbstractAnimation::Running);
        QVERIFY(phase.isActive());
        // What was left of the phase, not a whole phase again (a coarse timer may be 5 % late).
        QVERIFY(phase.remainingTime() <= 4000 - movedFor + 200);
        QCOMPARE(circle->label(), QStringLiteral("Breathe in"));
    }

    // Each whole-pixel size of the circle is drawn once and copied from then on; a move
    // within a pixel draws nothing new.
    void theCircleDrawsEachSizeOnce()
    {
        Elder elder;
        auto screen = elder.open();
        ElderBreathCircle *circle = screen->breathCard()->circle();
        // grab forces a paint, which makes the first picture.
        circle->grab();
        const int first = circle->picturesMade();
        QCOMPARE(first, 1);
        // 120.2 and 120.4 both round to 120, which is one new picture. 100.0 matches the first
        // picture, and 119.6 rounds to 120 again, so only one picture is added.
        for (const qreal diameter : {120.2, 120.4, 100.0, 119.6}) {
            circle->setDiameter(diameter);
            circle->grab();
        }
        QCOMPARE(circle->picturesMade(), first + 1);
        // A new label forces a new picture even at an unchanged size.
        circle->setLabel(QStringLiteral("Breathe in"));
        circle->grab();
        QCOMPARE(circle->picturesMade(), first + 2);
    }

    void everyControlIsNamedAndLargeEnough()
    {
        Elder elder;
        auto screen = elder.open();
        QVERIFY(screen->state().addPerson("Ravi", "son", "98765 43210"));
        // qWait(0) lets the queued update run, so the new member's buttons are shown and sized
        // before they are checked.
        QTest::qWait(0);
        const QList<QAbstractButton *> buttons = screen->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            if (!button->isVisible()) {
                continue;
            }
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
            // The arrow glyph must not be part of any spoken name.
            QVERIFY2(!button->accessibleName().contains(QStringLiteral("▶")),
                     qPrintable(button->objectName()));
            // Only the screen's own "elder-" buttons must be at least 48 px tall; the 112 call
            // must be at least 56.
            if (button->objectName().startsWith("elder-")) {
                QVERIFY2(button->height() >= 48, qPrintable(button->objectName()));
            }
        }
        QVERIFY(child<QPushButton>(screen.get(), "elder-call-112")->height() >= 56);
        QCOMPARE(child<QLabel>(screen.get(), "elder-help-heading")->accessibleName(),
                 QStringLiteral("Help"));
    }

    void theKeyboardReachesEverything()
    {
        Elder elder;
        auto screen = elder.open();
        QVERIFY(screen->state().addPerson("Ravi", "son", "98765 43210"));
        QTRY_VERIFY(child<QPushButton>(screen.get(), "elder-help-call-0")->isVisible());
        // The window is made active so Tab moves real keyboard focus.
        QApplication::setActiveWindow(screen.get());
        auto *city = child<QComboBox>(screen.get(), "elder-city");
        city->setFocus();
        QTRY_VERIFY(city->hasFocus());
        // Starting from the city combo, Tab must visit the size chips, read, stop and the first
        // tile in this order.
        const QStringList expected = {"elder-size-A", "elder-size-A+", "elder-size-A++",
                                      "elder-read",   "elder-stop",    "elder-tile-0"};
        for (const QString &name : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), name);
        }
        // Nine more presses pass the remaining tiles, 1 to 9.
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // After the tiles, Tab goes through the help, breathing and family cards in page order.
        const QStringList cards = {
            "elder-call-112", "elder-help-call-0",   "elder-help-message-0", "elder-breath-start",
            "elder-person-0", "elder-person-remove", "elder-family-add"};
        for (const QString &name : cards) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), name);
        }
        // Enter on a member's row calls them.
        QWidget *row = screen->familyCard()->rows().first();
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Return);
        QCOMPARE(elder.app.links.opened.value(0), QUrl("tel:9876543210"));
    }

    void languageSwitchRetranslatesInPlace()
    {
        Elder elder;
        // A two-entry Hindi catalogue is enough to see two texts change.
        setCatalogForTest({{QStringLiteral("hi"),
                            {{QStringLiteral("Read aloud"), QStringLiteral("पढ़कर सुनाएँ")},
                             {QStringLiteral("Help"), QStringLiteral("मदद")}}}});
        auto screen = elder.open();
        auto *read = child<QPushButton>(screen.get(), "elder-read");
        QCOMPARE(read->text(), QStringLiteral("Read aloud"));
        read->setFocus();
        setLang(QStringLiteral("hi"));
        QTRY_COMPARE(read->text(), QStringLiteral("पढ़कर सुनाएँ"));
        QCOMPARE(screen->tiles().first()->shownLabel(), QStringLiteral("मदद"));
        // Focus is either kept on the button or absent, since the test window need not be active.
        QVERIFY(read->hasFocus() || !QApplication::focusWidget());
        // English is restored so later tests see English texts.
        setLang(QStringLiteral("en"));
    }

    void longLabelsTakeTwoLinesAtMost()
    {
        AppFixture app;
        // A tile built directly from an entry with an icon, a long label, the web-page action and
        // its path.
        ElderTile tile({QStringLiteral("📖"), QStringLiteral("Dada-Dadi ki Pathshala"),
                        ElderTileEntry::Action::WebPage, QStringLiteral("/pathshala"), false});
        QFont font = tile.font();
        // 31 px is the tile's 18 px base at scale 1.7, rounded.
        font.setPixelSize(31);
        tile.setFont(font);
        // At 120 px the label needs more than two lines, so it is cut to two, ending in an
        // ellipsis.
        const QStringList lines = tile.labelLines(120);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QStringLiteral("…")));
    }

    // A label is cut only when it does not fit: a first line is never cut while its words
    // could go on the second (the fitting measure and the ellipsis agree), in every script and
    // text size.
    void tileLabelsAreCutOnlyWhenTheyDoNotFit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("hi") << "hi";
        QTest::newRow("ta") << "ta";
    }
    void tileLabelsAreCutOnlyWhenTheyDoNotFit()
    {
        QFETCH(QString, language);
        AppFixture app;
        initI18n();
        setLang(language);
        ElderTile tile({QStringLiteral("🙏"), QStringLiteral("Daily sadhana"),
                        ElderTileEntry::Action::WebPage, QStringLiteral("/sadhana"), false});
        const QString label = t(QStringLiteral("Daily sadhana"));
        QVERIFY(label.contains(u' '));
        // Each language is tried at the three text scales, on widths from 60 to 320 px in 2 px
        // steps.
        for (const double scale : {1.0, 1.4, 1.7}) {
            QFont font = tile.font();
            font.setPixelSize(qRound(18 * scale));
            tile.setFont(font);
            for (int width = 60; width <= 320; width += 2) {
                const QStringList lines = tile.labelLines(width);
                // Each width either gives two lines or the whole label fits on one line; a single
                // cut line fails.
                QVERIFY2(lines.size() == 2 || lines.first() == label,
                         qPrintable(QStringLiteral("%1 px: %2").arg(width).arg(lines.first())));
            }
        }
        setLang(QStringLiteral("en"));
    }

    // "Breathe out" stays inside the shrinking circle, at the largest text size too.
    void theBreathLabelStaysInsideTheCircle_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ta") << "ta";
    }
    void theBreathLabelStaysInsideTheCircle()
    {
        QFETCH(QString, language);
        applyHudTheme(buildHudTheme(HudBrightness::Dark));
        Elder elder;
        initI18n();
        setLang(language);
        auto screen = elder.open();
        child<QPushButton>(screen.get(), "elder-size-A++")->click();
        ElderBreathCircle *circle = screen->breathCard()->circle();
        circle->setLabel(t(QStringLiteral("Breathe out")));
        // kExhaleSize is the circle at its smallest.
        circle->setDiameter(ElderScreenState::kExhaleSize);
        const QSizeF size = circle->labelSize(circle->labelFont());
        // The label measured in labelFont must fit a square of labelRoom on both sides.
        QVERIFY2(size.width() <= circle->labelRoom() && size.height() <= circle->labelRoom(),
                 qPrintable(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height())));
        // At that size the font is shrunk below the widget's own size.
        QVERIFY(circle->labelFont().pixelSize() < circle->font().pixelSize());
        circle->setDiameter(1000); // room enough: the text's own size
        QCOMPARE(circle->labelFont().pixelSize(), circle->font().pixelSize());
        setLang(QStringLiteral("en"));
    }

    // The speech "Stop" is an elder-sized target with the app's look.
    void theSpeechStopIsALargeTarget()
    {
        // The theme is applied first so the button gets the app's styled size.
        applyHudTheme(buildHudTheme(HudBrightness::Dark));
        Elder elder;
        auto screen = elder.open();
        auto *stop = child<QToolButton>(screen.get(), "elder-stop");
        QTRY_VERIFY(stop->isVisible());
        QVERIFY2(stop->width() >= 48 && stop->height() >= 48,
                 qPrintable(QStringLiteral("%1 × %2").arg(stop->width()).arg(stop->height())));
    }

    // Pictures for the README, only when asked: NUVORA_SCREENSHOT_DIR=docs.
    void screenshots()
    {
        // PAGE_TEST_SCREENSHOTS_INTO provides dir, the folder the pictures are saved into.
        PAGE_TEST_SCREENSHOTS_INTO(dir);
        const auto save = [&dir](QWidget *window, const QString &name, const QString &lang) {
            QVERIFY(window->grab().save(
                QDir(dir).filePath(QStringLiteral("screenshot-elder-%1-%2.png").arg(name, lang))));
        };
        // Each language gets its own Elder, so it starts with a fresh server, preferences and
        // speech double.
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("hi")}) {
            Elder elder;
            elder.server.on(kPanchangPath,
                            Answer::json(q("{'p':{'vara':'Thursday','tithi':'Shukla Ashtami',"
                                           "'nakshatra':'Uttara Bhadrapada','sunrise':'06:38',"
                                           "'sunset':'17:12'}}")));
            initI18n(); // the packaged catalogue
            setLang(lang);
            PageStack stack(new QWidget);
            ElderScreen *screen = Elder::openIn(stack);
            QVERIFY(Elder::settled(*screen));
            // Varanasi is chosen and answered with the panchang set just above, so the pictures
            // show it.
            screen->state().chooseCity(QStringLiteral("Varanasi"));
            QTRY_VERIFY(screen->state().panchangInfo());
            QVERIFY(screen->state().addPerson("Ravi", "son", "9876543210"));
            QVERIFY(screen->state().addPerson("Meera", "daughter", "919812345678"));
            QTest::qWait(100);
            save(&stack, QStringLiteral("top"), lang);

            child<QPushButton>(screen, "elder-size-A++")->click();
            QTest::qWait(100);
            save(&stack, QStringLiteral("large"), lang);
            // The size goes back to A+ so the later pictures use the middle size.
            child<QPushButton>(screen, "elder-size-A+")->click();

            screen->scrollToCard(screen->helpCard());
            // Each wait is the scroll animation's length plus a margin, so the picture is taken
            // after the scroll ends.
            QTest::qWait(ElderScreen::kScrollMs + 100);
            save(&stack, QStringLiteral("help"), lang);

            // Breathing runs only while its picture is taken, then stops.
            screen->state().startBreath();
            screen->scrollToCard(screen->breathCard());
            QTest::qWait(ElderScreen::kScrollMs + 100);
            save(&stack, QStringLiteral("breathing"), lang);
            screen->state().stopBreath();

            screen->scrollToCard(screen->familyCard());
            QTest::qWait(ElderScreen::kScrollMs + 100);
            save(&stack, QStringLiteral("family"), lang);

            screen->scrollToCard(screen->tileGrid());
            QTest::qWait(ElderScreen::kScrollMs + 100);
            // The timer fires while addPerson's modal dialog is open and being awaited. It types a
            // name, saves a picture with the dialog drawn over the stack, then closes the dialog.
            QTimer::singleShot(300, [&] {
                auto *dialog = QApplication::activeModalWidget();
                QVERIFY(dialog);
                auto *name = dialog->findChild<QLineEdit *>();
                QVERIFY(name);
                name->setText(QStringLiteral("Asha"));
                name->setFocus();
                QTest::qWait(100);
                // The dialog is a window of its own: drawn over the screen where it stands.
                QPixmap shot = stack.grab();
                QPainter painter(&shot);
                // The dialog is drawn at its position relative to the stack's top-left.
                painter.drawPixmap(dialog->geometry().topLeft() - stack.geometry().topLeft(),
                                   dialog->grab());
                painter.end();
                QVERIFY(shot.save(
                    QDir(dir).filePath(QStringLiteral("screenshot-elder-add-%1.png").arg(lang))));
                // Closing the dialog lets the awaited addPerson finish, so the loop can go on.
                dialog->close();
            });
            coro_test::waitFor(screen->addPerson());
            // English is restored after each language's pictures.
            setLang(QStringLiteral("en"));
        }
    }
};

// QTEST_MAIN supplies main() with a QApplication, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestElder)
#include "test_elder.moc"
