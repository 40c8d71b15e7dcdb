/*
 * Drives the apps page and its home-screen button through Qt Test. Each test builds a Shown
 * fixture that serves a JSON registry from a scripted server and points APPDATA at a temporary
 * folder, then opens the page and checks what it shows and does. The registry helper always puts a
 * hub entry first, alone in the general section, and can attach an update offer to the hub's
 * windows and linux keys; the page's own update row reads that offer. Tests that install a profile
 * hook through keltoProfileOf rely on Shown's destructor to reset it to an empty map. init
 * switches off the button's automatic update check before every test.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "kit/badge.h"
#include "kit/form_kit.h"
#include "kit/hud_button.h"
#include "kit/loader_view.h"
#include "kit/notice_host.h"
#include "kit/page_stack.h"
#include "kit/progress_ring.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "page_test.h"
#include "pages/apps/button.h"
#include "pages/apps/page.h"
#include "pages/help/page.h"
#include "platform/i18n.h"
#include "platform/link_text.h"
#include "scripted_server.h"
#include "services/link.h"
#include "services/update.h"
#include "views/section_header.h"
#include "views/update_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using Answer = ScriptedServer::Answer;
using page_test::noticeText;

namespace {

// Path where the page fetches the registry; tests count requests here to tell whether a check
// reached the server.
const QString kRegistryPath = QStringLiteral("/static/kelto-apps.json");

// The name is the id upper-cased, so "notes" becomes the tile accessible name NOTES; scheme and
// package are fixed filler shared by every entry.
QJsonObject entry(const char *id, const char *section, const char *emoji = "🧪")
{
    return QJsonObject{{"id", id},          {"name", QString::fromLatin1(id).toUpper()},
                       {"emoji", emoji},    {"scheme", "s"},
                       {"package", "p"},    {"section", section},
                       {"about", "An app."}};
}

// A registry of the hub (alone in "general", with `offer` on every desktop platform) and the
// other apps given.
QByteArray registry(const QList<QJsonObject> &others,
                    const std::optional<QJsonObject> &offer = std::nullopt)
{
    // The hub always leads the array, so the tile tests show it is filtered out by the page rather
    // than simply absent.
    QJsonObject hub = entry("hub", "general", "🔗");
    // With no offer the hub carries no platform keys, and the page then reports this app as up to
    // date.
    if (offer) {
        hub.insert("windows", *offer);
        hub.insert("linux", *offer);
    }
    QJsonArray apps{hub};
    for (const QJsonObject &other : others) {
        apps.append(other);
    }
    return QJsonDocument(QJsonObject{{"apps", apps}}).toJson(QJsonDocument::Compact);
}

// Three non-hub apps over two sections: business holds two and occult holds one, which gives the
// header readings business2 and occult1 checked later.
const QList<QJsonObject> kOthers = {entry("notes", "business"), entry("khata", "business"),
                                    entry("jyotish", "occult")};

// Reads each chip's accessible name, which carries the same "Label: value" text the chip tests
// expect.
QStringList chipTexts(const KeltoAppsPage &page)
{
    QStringList texts;
    for (HudButton *chip : page.chips()) {
        texts.append(chip->accessibleName());
    }
    return texts;
}

// The app with its profile file in a temporary folder, a server answering the registry, and
// the apps page shown in a window of its own.
struct Shown
{
    // Declared first so it is built before server binds to it and destroyed after everything else.
    AppFixture app;
    // A reference into the fixture's server, so it is valid only while app lives and must stay
    // declared after it.
    ScriptedServer &server = app.serve();
    std::unique_ptr<KeltoAppsPage> page;

    // The registry route and APPDATA are set before open(), so the page's first load already sees
    // the served registry and looks for the profile file under the temporary root.
    explicit Shown(const QByteArray &registryBody = registry(kOthers))
    {
        server.on(kRegistryPath, Answer::json(registryBody));
        qputenv("APPDATA", app.root().toUtf8());
    }
    ~Shown()
    {
        // The page goes first, while APPDATA and the hook still hold this test's values. The hook
        // is then reset to return an empty map, so the next test starts with no hook values.
        page.reset();
        qunsetenv("APPDATA");
        keltoProfileOf() = [] {
            return QMap<QString, QString>();
        };
    }

    // Makes the folder of the path windowsFile() gives, then writes the profile as compact JSON. A
    // failed open makes QVERIFY record the failure and return from this helper only, without
    // writing the file.
    void writeProfile(const QJsonObject &profile)
    {
        QDir().mkpath(QFileInfo(*windowsFile()).path());
        QFile file(*windowsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(profile).toJson(QJsonDocument::Compact));
    }

    // Opens the page and waits until its first load and update check have ended.
    bool open()
    {
        // Each call builds a new page; the fixed 1280x720 size and show() let it lay out its views
        // before the wait.
        page = std::make_unique<KeltoAppsPage>();
        page->resize(1280, 720);
        page->show();
        // Returns false if Ready with no check running isn't reached within qWaitFor's default
        // timeout, so callers wrap it in QVERIFY.
        return QTest::qWaitFor([this] {
            return page->state()->status() == PageStatus::Ready && !page->state()->checking();
        });
    }

    template <typename T>
    T *child(const QString &name) const
    {
        return page_test::child<T>(page.get(), name);
    }
};

} // namespace

// Qt Test runs initTestCase once, then init before each private slot; a slot with a matching _data
// slot runs once per row added there.
class TestAppsPage : public QObject
{
    Q_OBJECT
private slots:
    // The look is the app's: its style gives buttons the Enter key.
    void initTestCase() { applyHudTheme(buildHudTheme(HudBrightness::Dark)); }
    void init()
    {
        // The long notice duration keeps notices up while noticeText reads them. Turning the check
        // off means buttons made in tests leave the server alone, unless a test switches it back
        // on as the first-frame test does.
        NoticeHost::setDurationForTest(60000);
        KeltoAppsButton::setStartsUpdateCheck(false);
    }

    // With no profile file and the empty hook the page has no values, so it shows the nothing
    // line, hides the chip row and disables Connect.
    void emptyProfileShowsTheNothingLineAndDisablesConnect()
    {
        Shown shown;
        QVERIFY(shown.open());
        QCOMPARE(shown.page->loader()->shownStatus(), PageStatus::Ready);
        auto *nothing = shown.child<QLabel>("kelto-apps-nothing");
        QVERIFY(nothing->isVisible());
        QCOMPARE(nothing->text(),
                 QString("Nothing to share yet — fill in your details in this app first."));
        QVERIFY(!shown.child<QWidget>("kelto-apps-chips")->isVisible());
        QVERIFY(shown.page->chips().isEmpty());
        QVERIFY(!shown.page->connectButton()->isEnabled());
        // Pressing it anyway hands nothing over and writes no file.
        shown.page->connectButton()->click();
        // click() does nothing on a disabled button, so neither a file nor a notice appears.
        QVERIFY(!QFile::exists(*windowsFile()));
        QCOMPARE(noticeText(shown.page.get()), QString());
    }

    // Each row gives a profile file, the hook's values and the chips expected, in order.
    void chipsFromProfileAndHook_data()
    {
        QTest::addColumn<QJsonObject>("profile");
        QTest::addColumn<QVariantMap>("hook");
        QTest::addColumn<QStringList>("chips");

        // QJsonObject keeps keys sorted, so mobile is stored before name. The expected
        // Name-then-Mobile order therefore comes from the page's own field order, and the _at and
        // _by keys get no chip.
        QTest::newRow("profile only, in field order, _at and _by left out")
            << QJsonObject{{"mobile", "98765"}, {"name", "Asha"}, {"_at", "1"}, {"_by", "x"}}
            << QVariantMap{} << QStringList{"Name: Asha", "Mobile: 98765"};
        // The hook's whitespace-only name and vehicle give no chip, so the name still comes from
        // the profile. The profile's blank mobile stays a chip, and business keeps its padding in
        // the label.
        QTest::newRow("a blank hook value is skipped, a blank profile value kept")
            << QJsonObject{{"name", "Asha"}, {"mobile", "   "}}
            << QVariantMap{{"name", "  "}, {"vehicle", " \t"}, {"business", " Tea stall "}}
            << QStringList{"Name: Asha", "Mobile:    ", "Business:  Tea stall "};
        // Where both sources hold a key the hook's value is shown; facing, found only in the hook,
        // is added after the name.
        QTest::newRow("the hook wins over the profile")
            << QJsonObject{{"name", "Asha"}} << QVariantMap{{"name", "Ravi"}, {"facing", "NE"}}
            << QStringList{"Name: Ravi", "Facing: NE"};
        // No profile file is written for this row, so every chip comes from the hook, and dob is
        // labelled Date of birth.
        QTest::newRow("hook alone") << QJsonObject{} << QVariantMap{{"dob", "1990-01-01"}}
                                    << QStringList{"Date of birth: 1990-01-01"};
    }

    void chipsFromProfileAndHook()
    {
        QFETCH(QJsonObject, profile);
        QFETCH(QVariantMap, hook);
        QFETCH(QStringList, chips);
        Shown shown;
        // An empty row writes no file at all, so the page reads a missing profile rather than an
        // empty JSON object.
        if (!profile.isEmpty()) {
            shown.writeProfile(profile);
        }
        // Installed before open() so the first load sees it; the row's map is captured by value
        // and turned into strings on every call.
        keltoProfileOf() = [hook] {
            QMap<QString, QString> values;
            for (auto it = hook.cbegin(); it != hook.cend(); ++it) {
                values.insert(it.key(), it.value().toString());
            }
            return values;
        };
        QVERIFY(shown.open());
        QCOMPARE(chipTexts(*shown.page), chips);
        QVERIFY(!shown.child<QLabel>("kelto-apps-nothing")->isVisible());
        QVERIFY(shown.page->connectButton()->isEnabled());
        // Shown, not pressed: the chips take no keyboard focus.
        for (HudButton *chip : shown.page->chips()) {
            QCOMPARE(chip->focusPolicy(), Qt::NoFocus);
        }
    }

    void hubRowIsNeverListedAndLoneSectionsHaveNoHeader()
    {
        Shown shown;
        QVERIFY(shown.open());
        QTRY_COMPARE(shown.page->tiles().size(), 3);
        QStringList tiles;
        for (KeltoAppTile *tile : shown.page->tiles()) {
            tiles.append(tile->app().id);
        }
        // Tiles keep the registry's order with the hub dropped.
        QCOMPARE(tiles, QStringList({"notes", "khata", "jyotish"}));
        QStringList headers;
        for (auto *header : shown.page->findChildren<KeltoSectionHeader *>()) {
            // Each header is read as its section id followed by its app count.
            headers.append(header->section().id + QString::number(header->count()));
        }
        // The hub is alone in "general": that section has no header at all.
        QCOMPARE(headers, QStringList({"business2", "occult1"}));
    }

    // Return on a tile opens its app through the fixture's link service. Once that service is set
    // to fail, Space triggers the same open and the page shows a failure notice instead.
    void tileOpensItsAppFromTheKeyboard()
    {
        Shown shown;
        QVERIFY(shown.open());
        QTRY_VERIFY(!shown.page->tiles().isEmpty());
        KeltoAppTile *tile = shown.page->tiles().constFirst();
        QCOMPARE(tile->accessibleName(), QString("NOTES"));
        tile->setFocus();
        QTest::keyClick(tile, Qt::Key_Return);
        QCOMPARE(shown.app.links.opened.size(), 1);
        // The opened path is built from the app id: notes gives /static/notes/.
        QCOMPARE(shown.app.links.opened.constFirst().path(), QString("/static/notes/"));

        // Makes the fixture's link opener report failure on the next open.
        shown.app.links.answer = false;
        QTest::keyClick(tile, Qt::Key_Space);
        QCOMPARE(noticeText(shown.page.get()), QString("Could not open it."));
    }

    // The offer makes the update button visible and the hook value enables Connect, so six
    // controls form the Tab chain from Connect to the last tile.
    void tabGoesDownThePage()
    {
        Shown shown(registry(kOthers, QJsonObject{{"build", 491460}, {"zip", "https://x/a.zip"}}));
        keltoProfileOf() = [] {
            return QMap<QString, QString>{{"name", "Asha"}};
        };
        QVERIFY(shown.open());
        QTRY_COMPARE(shown.page->tiles().size(), 3);
        // The window must be active for setFocus and key clicks to move keyboard focus.
        shown.page->activateWindow();
        shown.page->connectButton()->setFocus();
        QList<QWidget *> visited{QApplication::focusWidget()};
        // Five Tab presses from Connect, each recording where focus landed, visit the five
        // controls after it.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget());
        }
        const QList<QWidget *> expected{shown.page->connectButton(),
                                        shown.page->checkAgainButton(),
                                        shown.page->ownRow()->updateButton(),
                                        shown.page->tiles().at(0),
                                        shown.page->tiles().at(1),
                                        shown.page->tiles().at(2)};
        QCOMPARE(visited, expected);
        // Each control in the chain must carry an accessible name.
        for (QWidget *control : expected) {
            QVERIFY(!control->accessibleName().isEmpty());
        }
    }

    // The default registry gives the hub no offer, so the row shows its check mark instead of the
    // button and the shared update count stays 0.
    void noOfferShowsUpToDate()
    {
        Shown shown;
        QVERIFY(shown.open());
        KeltoUpdateRow *row = shown.page->ownRow();
        QCOMPARE(row->findChild<QLabel *>("kelto-update-label")->text(), QString("This app"));
        QCOMPARE(row->statusView()->text(), QString("Up to date"));
        QVERIFY(row->checkMark()->isVisible());
        QVERIFY(!row->updateButton()->isVisible());
        auto *allCurrent = shown.child<QLabel>("kelto-apps-all-current");
        QVERIFY(allCurrent->isVisible());
        QCOMPARE(allCurrent->text(), QString("All your NUVORA apps are up to date."));
        QCOMPARE(keltoUpdateCount().value(), 0);
    }

    // The offer's build, archive link and size come from the registry. The row shows a release
    // date in place of Up to date, the button replaces the check mark, and the shared update count
    // becomes 1.
    void offerTenMinutesLaterShowsItsReleaseDate()
    {
        Shown shown(registry(kOthers, QJsonObject{{"build", 491460},
                                                  {"zip", "https://127.0.0.1:9/hub-491460.zip"},
                                                  {"size", 10}}));
        QVERIFY(shown.open());
        KeltoUpdateRow *row = shown.page->ownRow();
        QCOMPARE(row->statusView()->text(), QString("Released 08-12-2026"));
        QVERIFY(row->updateButton()->isVisible());
        QCOMPARE(row->updateButton()->accessibleName(), QString("Update"));
        QVERIFY(!row->checkMark()->isVisible());
        QVERIFY(!shown.child<QLabel>("kelto-apps-all-current")->isVisible());
        QCOMPARE(keltoUpdateCount().value(), 1);
        // The page state keeps the parsed offer, whose build matches the registry's.
        QCOMPARE(shown.page->state()->ownOffer()->build, 491460);
    }

    void checkAgainShowsTheRingAndHidesTheLineWhileItRuns()
    {
        Shown shown;
        QVERIFY(shown.open());
        // Counted first, so the button's check must add exactly one request.
        const int before = shown.server.requestCount(kRegistryPath);
        // A 300 ms delay on the answer keeps the check running long enough to see the busy state.
        shown.server.on(kRegistryPath, Answer::json(registry(kOthers)).withDelay(300));
        QToolButton *again = shown.page->checkAgainButton();
        QCOMPARE(again->accessibleName(), QString("Check again"));
        QCOMPARE(again->toolTip(), QString("Check again"));
        again->setFocus();
        QTest::keyClick(again, Qt::Key_Return);
        QVERIFY(shown.page->state()->checking());
        QVERIFY(shown.child<ProgressRing>("kelto-apps-checking")->isVisible());
        QVERIFY(!again->isVisible());
        QVERIFY(!shown.child<QLabel>("kelto-apps-all-current")->isVisible());
        // Back in the foreground while a check runs: no second check.
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        // Polls until the delayed answer arrives. The request count then shows that the foreground
        // signal added no check of its own.
        QTRY_VERIFY(!shown.page->state()->checking());
        QCOMPARE(shown.server.requestCount(kRegistryPath), before + 1);
        QVERIFY(again->isVisible());
        // The keyboard is back where it was.
        QVERIFY(again->hasFocus());
        QVERIFY(shown.child<QLabel>("kelto-apps-all-current")->isVisible());
    }

    void returningToTheForegroundChecksAgain()
    {
        Shown shown;
        QVERIFY(shown.open());
        const int before = shown.server.requestCount(kRegistryPath);
        // Going inactive starts no check.
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(shown.server.requestCount(kRegistryPath), before);
        // The new offer is served only to the check that returning to the foreground starts.
        shown.server.on(kRegistryPath,
                        Answer::json(registry(
                            kOthers, QJsonObject{{"build", 491500}, {"zip", "https://x/a.zip"}})));
        // Activation while the page is idle runs a check, which finds the offer and raises the
        // count.
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(keltoUpdateCount().value(), 1);
        QTRY_VERIFY(shown.page->ownRow()->updateButton()->isVisible());
        QCOMPARE(shown.server.requestCount(kRegistryPath), before + 1);
    }

    void pageClosedDuringACheckDropsTheResult()
    {
        Shown shown;
        QVERIFY(shown.open());
        shown.server.on(kRegistryPath,
                        Answer::json(registry(kOthers, QJsonObject{{"build", 491500},
                                                                   {"zip", "https://x/a.zip"}}))
                            .withDelay(100));
        shown.page->checkAgainButton()->click();
        // The page is destroyed while the 100 ms delayed answer is in flight. Waiting 250 ms and
        // still reading 0 shows the late result never reached the shared update count.
        shown.page.reset();
        QTest::qWait(250);
        QCOMPARE(keltoUpdateCount().value(), 0);
    }

    void connectReportsWhetherOtherAppsGotTheDetails_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("notice");
        // The catalogue always holds another app, so the hand-off reaches none only when the
        // profile file cannot be written.
        QTest::newRow("written") << true
                                 << "Connected — your other NUVORA apps now have these details.";
        QTest::newRow("not written") << false << "No other NUVORA app to connect yet.";
    }

    // Both rows trim the hook's " Asha " and press Connect from the keyboard. Afterwards the state
    // is no longer connecting, and the button is idle and enabled again.
    void connectReportsWhetherOtherAppsGotTheDetails()
    {
        QFETCH(bool, writable);
        QFETCH(QString, notice);
        Shown shown;
        keltoProfileOf() = [] {
            return QMap<QString, QString>{{"name", " Asha "}};
        };
        if (!writable) {
            // The profile's folder would have to be made below a plain file.
            const QString blocker = shown.app.root() + "/blocker";
            // Creates blocker as a plain file and points APPDATA at it, so the folder the profile
            // path needs cannot be made.
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            qputenv("APPDATA", blocker.toUtf8());
        }
        QVERIFY(shown.open());
        BusyButton *button = shown.page->connectButton();
        QCOMPARE(button->accessibleName(), QString("Connect"));
        QVERIFY(button->isEnabled());
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(noticeText(shown.page.get()), notice);
        QVERIFY(!shown.page->state()->connecting());
        QVERIFY(!button->isBusy());
        QVERIFY(button->isEnabled());
        if (writable) {
            // Reads the written file back: the name was trimmed, and _by records hub as the
            // writer.
            const QMap<QString, QString> written = loadKeltoProfile();
            QCOMPARE(written.value("name"), QString("Asha"));
            QCOMPARE(written.value("_by"), QString("hub"));
        }
    }

    void languageChangeRetranslatesInPlace()
    {
        Shown shown;
        shown.writeProfile(QJsonObject{{"name", "Asha"}});
        QVERIFY(shown.open());
        // Kept so the test can prove that the same chip object is retranslated rather than
        // replaced.
        HudButton *chip = shown.page->chips().constFirst();
        setLang(QStringLiteral("hi"));
        // Tells the views to redo their text in the new language; the chip's label changes while
        // its value stays.
        retranslate::announce();
        QCOMPARE(shown.page->chips().constFirst(), chip); // the same view, not rebuilt
        QVERIFY(!chip->accessibleName().startsWith("Name"));
        QVERIFY(chip->accessibleName().endsWith(": Asha"));
        QVERIFY(shown.page->connectButton()->accessibleName() != QString("Connect"));
        QCOMPARE(shown.page->ownRow()->statusView()->text(), rt("Up to date"));
        // Switching back restores the English label on the same chip and leaves English in place
        // for later tests.
        setLang(QStringLiteral("en"));
        retranslate::announce();
        QCOMPARE(chip->accessibleName(), QString("Name: Asha"));
    }

    void badgeFollowsTheUpdateCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("badgeShown");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("none") << 0 << false << "NUVORA apps";
        QTest::newRow("one") << 1 << true << "NUVORA apps · Update available";
    }

    // No page is built here: only the shared update count drives the button's badge, tooltip and
    // accessible name.
    void badgeFollowsTheUpdateCount()
    {
        QFETCH(int, count);
        QFETCH(bool, badgeShown);
        QFETCH(QString, tooltip);
        AppFixture app;
        KeltoAppsButton button;
        button.show();
        keltoUpdateCount().set(count);
        QCOMPARE(button.badge()->isVisible(), badgeShown);
        // The badge text is the count even at 0, when the badge is hidden.
        QCOMPARE(button.badge()->text(), QString::number(count));
        QCOMPARE(button.appsButton()->toolTip(), tooltip);
        QCOMPARE(button.appsButton()->accessibleName(), tooltip);
    }

    // The apps button pushes the apps page onto the stack over home, and the page's back button
    // returns to home. The help button then pushes the help page.
    void buttonsOpenHelpThenTheAppsPage()
    {
        Shown shown;
        auto *home = new QWidget;
        auto *buttons = new KeltoAppsButton(home);
        PageStack stack(home);
        stack.resize(1280, 720);
        stack.show();
        // The help button comes first in the Tab order.
        QCOMPARE(buttons->helpButton()->nextInFocusChain(), buttons->appsButton());
        buttons->appsButton()->setFocus();
        QTest::keyClick(buttons->appsButton(), Qt::Key_Enter);
        auto *page = qobject_cast<KeltoAppsPage *>(stack.top());
        QVERIFY(page);
        // Waits until the load and check have ended before going back.
        QTRY_COMPARE(page->state()->status(), PageStatus::Ready);
        QTRY_VERIFY(!page->state()->checking());
        auto *back = page->findChild<QToolButton *>("title-bar-back");
        QVERIFY(back);
        back->click();
        QCOMPARE(stack.top(), home);
        buttons->helpButton()->click();
        QVERIFY(qobject_cast<KeltoHelpPage *>(stack.top()));
    }

    // The own row's "Update" runs the manual update of the offer it shows: its dialog comes up
    // and the offer's archive is fetched.
    void updateButtonRunsTheOffer()
    {
        AppFixture app;
        ScriptedServer &server = app.serve(true);
        const QByteArray archive = QByteArrayLiteral("PK-archive");
        // The archive answer is delayed so the dialog is still up when the test looks for it.
        server.on("/dl/hub-491500.zip", Answer::bytes(archive).withDelay(300));
        server.on(kRegistryPath,
                  Answer::json(registry(
                      kOthers, QJsonObject{{"build", 491500},
                                           {"zip", server.url("/dl/hub-491500.zip").toString()},
                                           {"size", archive.size()}})));
        KeltoAppsPage page;
        page.resize(1280, 720);
        page.show();
        QTRY_VERIFY(page.state()->status() == PageStatus::Ready && !page.state()->checking());
        QAbstractButton *update = page.ownRow()->updateButton();
        QTRY_VERIFY(update->isVisible());
        // No archive request before the click: showing the offer alone downloads nothing.
        QCOMPARE(server.requestCount("/dl/hub-491500.zip"), 0);
        update->click();
        QTRY_VERIFY(page.findChild<KeltoUpdateDialog *>());
        QTRY_COMPARE(server.requestCount("/dl/hub-491500.zip"), 1);
        // The download ends before the test does: the sanitized run reports a frame left waiting.
        QTRY_VERIFY_WITH_TIMEOUT(!page.findChild<KeltoUpdateDialog *>(), 10000);
    }

    // With the check switched on, a button starts it only once shown, downloads the offer's
    // archive and reports it. A later button does not check again but still shows the badge from
    // the shared count.
    void buttonStartsTheCheckOnceAfterItsFirstFrame()
    {
        AppFixture app;
        ScriptedServer &server = app.serve(true);
        const QByteArray archive = QByteArrayLiteral("PK-archive");
        server.on("/dl/hub-491500.zip", Answer::bytes(archive));
        server.on(kRegistryPath,
                  Answer::json(registry(
                      kOthers, QJsonObject{{"build", 491500},
                                           {"zip", server.url("/dl/hub-491500.zip").toString()},
                                           {"size", archive.size()}})));

        // Switched off, a button starts nothing.
        {
            // The inner scope destroys this button before the counts are read.
            KeltoAppsButton off;
            off.show();
            QTest::qWait(50);
        }
        QCOMPARE(server.requestCount("/dl/hub-491500.zip"), 0);
        QCOMPARE(keltoUpdateCount().value(), 0);

        // Switched on here; init switches it off again before the next test.
        KeltoAppsButton::setStartsUpdateCheck(true);
        KeltoAppsButton first;
        QCOMPARE(server.requestCount(), 0); // nothing before the first frame
        first.show();
        QTRY_COMPARE(noticeText(&first),
                     QString("Update downloaded — it installs when you close the app."));
        QCOMPARE(keltoUpdateCount().value(), 1);
        QVERIFY(first.badge()->isVisible());
        // The archive was fetched exactly once.
        QCOMPARE(server.requestCount("/dl/hub-491500.zip"), 1);

        // Made again (the home screen rebuilt): no second check.
        KeltoAppsButton second;
        second.show();
        QTest::qWait(50);
        // The second shown button leaves the archive count at 1 yet shows the badge, because the
        // count it reads is shared.
        QCOMPARE(server.requestCount("/dl/hub-491500.zip"), 1);
        QVERIFY(second.badge()->isVisible());
    }

    // Pictures for the README, only when asked: NUVORA_SCREENSHOT_DIR=docs.
    void screenshots()
    {
        PAGE_TEST_SCREENSHOTS_INTO(dir);
        // The built-in catalogue, with the hub offering a build ten minutes newer.
        QList<QJsonObject> apps;
        // Copies every built-in app except the hub into registry entries, since registry() adds
        // its own hub first.
        for (const KeltoApp &app : builtInApps()) {
            if (app.id != u"hub") {
                apps.append(QJsonObject{{"id", app.id},
                                        {"name", app.name},
                                        {"emoji", app.emoji},
                                        {"scheme", app.scheme},
                                        {"package", app.package},
                                        {"web", app.web},
                                        {"about", app.about},
                                        {"section", app.section}});
            }
        }
        // One capture per language, each with a new Shown, so no server, profile file or hook
        // carries over between them.
        for (const char *lang : {"en", "hi"}) {
            Shown shown(registry(
                apps, QJsonObject{{"build", 491460}, {"zip", "https://127.0.0.1:9/hub.zip"}}));
            shown.writeProfile(QJsonObject{{"name", "Asha Verma"},
                                           {"mobile", "98765 43210"},
                                           {"business", "Verma Tea Stall"},
                                           {"plot_l", "40"},
                                           {"plot_b", "60"},
                                           {"facing", "NE"}});
            setLang(lang);
            // Pushed onto a stack so the grab shows the page as it appears inside the stack.
            auto *page = new KeltoAppsPage;
            PageStack stack(new QWidget);
            stack.resize(1280, 720);
            stack.show();
            stack.push(page);
            QVERIFY(QTest::qWaitFor([page] {
                return page->state()->status() == PageStatus::Ready && !page->state()->checking();
            }));
            // A short extra wait after the page goes idle, before the grab.
            QTest::qWait(200);
            QVERIFY(stack.grab().save(
                QDir(dir).filePath(QStringLiteral("screenshot-apps-%1.png").arg(lang))));
            // Resets to English so the following tests read English text.
            setLang(QStringLiteral("en"));
        }
    }
};

// Creates the application object the widgets need and runs every private slot of the class.
QTEST_MAIN(TestAppsPage)
#include "test_apps_page.moc"
