// Journeys through the real program as a person makes them: the program as built, against the
// local platform server, driven by clicks and keys on what is shown. Each checks what the
// person sees and what the server received.
#include "person.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builders for the `by` objects that Person matches; their keys combine, so namedShowing matches
// only a widget with both that name and that text.
QJsonObject named(const QString &name)
{
    return {{"name", name}};
}

QJsonObject showing(const QString &text)
{
    return {{"text", text}};
}

QJsonObject namedShowing(const QString &name, const QString &text)
{
    return {{"name", name}, {"text", text}};
}

// Also what the person would first scroll to.
QJsonObject anywhere(QJsonObject by)
{
    by.insert("anywhere", true);
    return by;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which parses to an empty JSON object and
    // matches no request.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// One step of a journey: on failure, what was on screen and what the program said.
#define STEP(done)                                                                                 \
    do {                                                                                           \
        if (!(done)) {                                                                             \
            QFAIL(qPrintable(QStringLiteral(#done ": ") + person.failure()));                      \
        }                                                                                          \
    } while (false)
// Waits up to Person::kWaitMs for a match, and otherwise fails the test with the screen dump from
// failure().
#define SEES(by) STEP(!person.waitFor(by).isEmpty())

// Signs in as the owner, two-step code included, through the form whose parts are named
// `form` + "-user", "-pass", "-code" and "-go".
void signInWithTheCode(Person &person, const QString &form)
{
    // type goes to whatever has focus, so each field is clicked first. click waits for its target,
    // so the code field is reached only once the first "-go" has shown it. The second "-go" sends
    // the code.
    STEP(person.click(named(form + "-user")));
    STEP(person.type("owner"));
    STEP(person.click(named(form + "-pass")));
    STEP(person.type("owner-pass"));
    STEP(person.click(named(form + "-go")));
    STEP(person.click(named(form + "-code")));
    STEP(person.type("123456"));
    STEP(person.click(named(form + "-go")));
}

// init() gives each slot a fresh home folder. The Person is local to the slot, so its destructor
// ends the program before cleanup() stops the server.
class TestJourneys : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the pointer deletes the previous test's folder, so profiles, the request log
        // and the socket never carry over.
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
    }

    void cleanup()
    {
        // Slots that skip before startServer never started it; a running server gets up to 5 s to
        // exit.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }

    void openAnAppTile()
    {
        startServer();
        Person person(home());
        STEP(startHub(person));
        // The grid is matched by class and item, and the same text is passed as the row, so the
        // click lands on that tile rather than the grid's centre.
        STEP(person.click({{"class", "KeltoAppGrid"}, {"item", "NUVORA Notes"}}, "NUVORA Notes"));
        // Polls opened() until it holds exactly this one address or kWaitMs passes.
        QTRY_COMPARE_WITH_TIMEOUT(
            person.opened(), QStringList{"http://127.0.0.1:8787/static/notes/?do=home&from=hub"},
            Person::kWaitMs);
        QVERIFY(!received("GET", "/static/kelto-apps.json").isEmpty());
    }

    void saveAndConnectAll()
    {
        startServer();
        Person person(home());
        STEP(startHub(person));
        // Each field is clicked so that the next type lands in it.
        STEP(person.click(named("name")));
        STEP(person.type("Asha Verma"));
        STEP(person.click(named("mobile")));
        STEP(person.type("9876543210"));
        STEP(person.click(named("vehicle")));
        STEP(person.type("HR 26 AB 1234"));
        STEP(person.click(named("hub-save")));
        // The notice is awaited before profile.json is read, so the file is checked only after the
        // save was reported.
        SEES(namedShowing("notice-text",
                          "Saved — every NUVORA app on this device has your details."));

        const QJsonObject profile =
            QJsonDocument::fromJson(readAll(home() + "/config/NUVORA/profile.json")).object();
        QCOMPARE(profile.value("name").toString(), QStringLiteral("Asha Verma"));
        QCOMPARE(profile.value("mobile").toString(), QStringLiteral("9876543210"));
        QCOMPARE(profile.value("vehicle").toString(), QStringLiteral("HR 26 AB 1234"));
    }

    // The language changes in place: what was typed stays, the texts change and come back.
    void switchToHindiAndBack()
    {
        startServer();
        Person person(home());
        STEP(startHub(person));
        STEP(person.click(named("name")));
        STEP(person.type("Asha Verma"));
        // Seen in English first, so that its later absence shows the text changed rather than
        // never having been there.
        SEES(anywhere(namedShowing("hub-save", "Save & connect all")));

        STEP(person.click(named("hub-language")));
        // The menu entry is clicked as a row of the QMenu, by its item text.
        STEP(person.click({{"class", "QMenu"}, {"item", "हिंदी"}}, "हिंदी"));
        SEES(namedShowing("hub-language", "हिं"));
        // Timeout 0 means one look: once the label shows the new language, the English text must
        // already be gone.
        QVERIFY2(
            person.waitFor(anywhere(namedShowing("hub-save", "Save & connect all")), 0).isEmpty(),
            "the button kept its English text");
        // The typed name survives the language switch.
        SEES(namedShowing("name", "Asha Verma"));

        STEP(person.click(named("hub-language")));
        STEP(person.click({{"class", "QMenu"}, {"item", "English"}}, "English"));
        SEES(anywhere(namedShowing("hub-save", "Save & connect all")));
        SEES(namedShowing("name", "Asha Verma"));
    }

    void askHelpAndOpenASource()
    {
        startServer();
        Person person(home());
        STEP(startHub(person));
        STEP(person.click(named("kelto-help-button")));
        STEP(person.click(named("kelto-help-ask")));
        STEP(person.type("How do I update the hub?"));
        STEP(person.press("Return"));
        SEES(namedShowing("kelto-help-question", "❓ How do I update the hub?"));
        const QJsonObject answer = person.waitFor(named("kelto-help-answer"));
        STEP(!answer.isEmpty() && !answer.value("text").toString().isEmpty());
        // Exactly one POST means the question was sent once, with this text.
        const QList<QJsonObject> asked = received("POST", "/api/v1/help/ask");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().value("body").toObject().value("question").toString(),
                 QStringLiteral("How do I update the hub?"));

        const QJsonObject source = person.waitFor({{"class", "Chip"}, {"contains", "📖"}});
        STEP(!source.isEmpty());
        // The chip's text minus the marker and its space; a chip reading "📖 X" gives "X", which
        // must be shown after the click.
        const QString title = source.value("text").toString().mid(QStringLiteral("📖 ").size());
        // Clicked by the chip's own name, so the same chip is opened.
        STEP(person.click(named(source.value("name").toString())));
        SEES(showing(title));
    }

    void elderModeKeepsFamilyAndTextSize()
    {
        startServer();
        Person person(home());
        STEP(startHub(person));
        STEP(person.click(named("hub-elder")));
        STEP(person.click(named("elder-family-add")));
        STEP(person.click(named("dialog-field-name")));
        STEP(person.type("Ravi"));
        STEP(person.click(named("dialog-field-relation")));
        STEP(person.type("son"));
        STEP(person.click(named("dialog-field-phone")));
        STEP(person.type("9812345678"));
        STEP(person.click(namedShowing("dialog-yes", "Save")));
        SEES(anywhere(namedShowing("elder-person-phone", "9812345678")));
        STEP(person.click(named("elder-size-A++")));
        // "checked" makes the match depend on the button's checked state, not only on its being
        // shown.
        SEES(QJsonObject({{"name", "elder-size-A++"}, {"checked", true}}));

        // Out of elder mode and back in: the list and the size are kept.
        STEP(person.click(named("title-bar-back")));
        SEES(named("hub-elder"));
        STEP(person.click(named("hub-elder")));
        SEES(anywhere(namedShowing("elder-person-phone", "9812345678")));
        SEES(QJsonObject({{"name", "elder-size-A++"}, {"checked", true}}));
    }

    void insightsWithTheTwoStepCode()
    {
        startServer();
        Person person(home());
        STEP(startHub(person));
        STEP(person.click(named("hub-myself")));
        signInWithTheCode(person, "myself");
        // QFAIL inside STEP returns only from signInWithTheCode, so the slot must stop here
        // itself.
        if (QTest::currentTestFailed()) {
            return;
        }
        SEES(named("myself-list"));
        // One two-step POST shows the code was sent once.
        QCOMPARE(received("POST", "/api/v1/auth/mfa").size(), 1);

        STEP(person.click(named("myself-days-90")));
        SEES(QJsonObject({{"name", "myself-days-90"}, {"checked", true}}));
        // The query must match exactly, so a request for another range or language does not count.
        QTRY_VERIFY_WITH_TIMEOUT(
            !received("GET", "/api/v1/insights/me", "days=90&lang=en").isEmpty(), Person::kWaitMs);

        // The 90 days' figures are shown ("63 / 90" practice days) before a finding is chosen.
        SEES(anywhere({{"contains", " / 90"}}));
        // find looks once, without waiting; the SEES above already waited for the 90-day figures.
        const QJsonArray findings = person.find({{"class", "MyselfFindingBlock"}});
        QVERIFY(!findings.isEmpty());
        const QJsonObject finding = findings.first().toObject();
        // "within" limits the match to the done button inside that one finding block, by its id.
        STEP(person.click({{"name", "myself-f-done"}, {"within", finding.value("id")}}));
        STEP(person.waitUntilGone(named(finding.value("name").toString())));
        QTRY_COMPARE_WITH_TIMEOUT(received("POST", "/api/v1/insights/me/act").size(), 1,
                                  Person::kWaitMs);
        // The body must carry the action and the same 90-day range that was chosen.
        const QList<QJsonObject> acts = received("POST", "/api/v1/insights/me/act");
        QCOMPARE(acts.first().value("body").toObject().value("action").toString(),
                 QStringLiteral("done"));
        QCOMPARE(acts.first().value("body").toObject().value("days").toInt(), 90);

        STEP(person.click(named("myself-signout")));
        SEES(named("myself-user"));
        // The form comes back at once; the server hears of it a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(received("POST", "/api/v1/auth/logout").size(), 1,
                                  Person::kWaitMs);
    }

    // The server offers a newer build: the badge shows, the apps page's "Update" downloads it,
    // the program ends, the installer puts the new build's files into the install folder and
    // starts the program again.
    void updateThroughTheInstaller()
    {
        // A throwaway install folder holding the program, the installer and the library under
        // data/, for the update to replace.
        const QString install = home() + "/hub";
        QVERIFY(QDir().mkpath(install + "/data"));
        QVERIFY(QFile::copy(SOLVANE_PATH, install + "/solvane"));
        QVERIFY(QFile::copy(HUB_INSTALLER_PATH, install + "/hub-installer"));
        QVERIFY(QFile::copy(APP_LIBRARY_PATH, install + "/data/app.so"));
        // --offer-update makes the local server offer a newer build.
        startServer({"--offer-update"});
        QProcessEnvironment environment;
        // The local server's archive comes over https with the test certificate.
        environment.insert("NUVORA_EXTRA_CA_CERTS", TEST_CA_PATH);
        Person person(home(), environment);
        STEP(startHub(person, install + "/solvane"));

        SEES(namedShowing("kelto-apps-button", "NUVORA apps · Update available"));
        SEES(named("kelto-apps-badge"));
        STEP(person.click(named("kelto-apps-button")));
        SEES(named("kelto-apps-own-update"));
        STEP(person.click(named("kelto-update-button")));
        SEES(named("kelto-update-dialog"));

        // The first program ends by itself; the one the installer started connects anew.
        QVERIFY(person.run().finish(120000));
        QCOMPARE(person.run().process().exitCode(), 0);
        // The server still listens on the same socket, so the restarted program's hands connect to
        // this Person again.
        STEP(person.reconnect());
        SEES(named("hub-elder"));
        // UPDATED.txt must appear in the install folder, and the program must still be there after
        // the files were replaced.
        QVERIFY(QFile::exists(install + "/UPDATED.txt"));
        QVERIFY(QFile::exists(install + "/solvane"));
        const QList<QJsonObject> offers = received("GET", "/static/kelto-apps.json");
        QVERIFY(offers.size() >= 2); // the first run's and the new build's
    }

    void consoleAsTheOwner()
    {
        startServer();
        Person person(home());
        STEP(startHub(person));
        STEP(person.click(named("hub-admin")));
        signInWithTheCode(person, "admin");
        if (QTest::currentTestFailed()) {
            return;
        }
        SEES(named("admin-tab-overview"));
        QCOMPARE(received("POST", "/api/v1/auth/mfa").size(), 1);

        // Approve the first member waiting.
        STEP(person.click(named("admin-tab-approvals")));
        STEP(person.click(named("admin-approve")));
        STEP(person.click(named("dialog-yes")));
        SEES(namedShowing("notice-text", "Approved"));
        // receivedUnder, because the path goes on past this prefix.
        QList<QJsonObject> posted = receivedUnder("POST", "/api/v1/admin/approvals/");
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().value("body").toObject().value("decision").toString(),
                 QStringLiteral("approve"));

        // Switch a store off: its row, then Space, as on its switch.
        STEP(person.click(named("admin-tab-stores")));
        // Selects the store's row; Space then acts as its switch would.
        STEP(person.click({{"name", "admin-store-list"}, {"item", "Gita Books"}}, "Gita Books"));
        STEP(person.press("Space"));
        SEES(namedShowing("dialog-title", "Suspend this store?"));
        STEP(person.click(named("dialog-yes")));
        // The row is still listed, now with its suspended status.
        SEES(QJsonObject({{"name", "admin-store-list"}, {"item", "Gita Books"}}));
        SEES(QJsonObject({{"name", "admin-store-list"}, {"item", "growth · Suspended, Off"}}));
        // Exactly one POST to this store's path, with status "suspended".
        posted = received("POST", "/api/v1/admin/stores/gita-books");
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().value("body").toObject().value("status").toString(),
                 QStringLiteral("suspended"));

        // Give a customer free access with the dialog's first choices.
        STEP(person.click(named("admin-tab-app-access")));
        STEP(person.click(named("admin-access-search")));
        STEP(person.type("Asha"));
        STEP(person.press("Return"));
        // Matched by text as well, so only the button with this label is clicked.
        STEP(person.click(namedShowing("admin-give-access", "Give discount / free access")));
        SEES(named("admin-grant"));
        STEP(person.click(named("dialog-yes")));
        SEES(namedShowing("notice-text", "Saved"));
        posted = received("POST", "/api/v1/admin/app-access/grant");
        QCOMPARE(posted.size(), 1);
        // Only the presence of customer_id is checked, not its value.
        QVERIFY(posted.first().value("body").toObject().contains("customer_id"));
    }

    // The README's pictures of every page, from the real program (scripts/screenshots).
    void screenshots()
    {
        // Runs only when a folder for the pictures is given.
        const QString dir = qEnvironmentVariable("NUVORA_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            QSKIP("NUVORA_SCREENSHOT_DIR is not set");
        }
        startServer();
        Person person(home());
        STEP(startHub(person));
        const auto picture = [&](const QString &name) {
            // Pictures from the network and the layout settle first.
            QTest::qWait(1500);
            return person.grab(dir + "/page-" + name + ".png");
        };
        // The && chain stops at the first failed step; it succeeds only once the language button
        // shows the short form.
        const auto language = [&](const QString &native, const QString &shown) {
            return person.click(named("hub-language")) &&
                   person.click({{"class", "QMenu"}, {"item", native}}, native) &&
                   !person.waitFor(namedShowing("hub-language", shown)).isEmpty();
        };
        STEP(picture("home-en"));
        STEP(language("हिंदी", "हिं") && picture("home-hi"));
        STEP(language("தமிழ்", "தமி") && picture("home-ta"));
        STEP(language("বাংলা", "বাং") && picture("home-bn"));
        // Back to English before the pages are taken, so their pictures carry the "-en" names.
        STEP(language("English", "EN"));

        // Opens a page, waits for it, takes its picture, goes back and waits for the home screen,
        // so each page starts from home.
        const auto page = [&](const QString &button, const QString &shown, const QString &name) {
            return person.click(named(button)) &&
                   !person.waitFor(anywhere(named(shown))).isEmpty() && picture(name) &&
                   person.click(named("title-bar-back")) &&
                   !person.waitFor(named("hub-elder")).isEmpty();
        };
        STEP(page("kelto-apps-button", "kelto-apps-page", "apps-en"));
        STEP(page("kelto-help-button", "kelto-help-page", "help-en"));
        STEP(page("hub-elder", "elder-screen", "elder-en"));

        // This account signs in without the two-step code, unlike the owner below.
        STEP(person.click(named("hub-myself")));
        STEP(person.click(named("myself-user")));
        STEP(person.type("asha"));
        STEP(person.click(named("myself-pass")));
        STEP(person.type("asha-pass"));
        STEP(person.click(named("myself-go")));
        SEES(anywhere(named("myself-list")));
        STEP(picture("insights-en"));
        STEP(person.click(named("title-bar-back")));

        STEP(person.click(named("hub-admin")));
        signInWithTheCode(person, "admin");
        if (QTest::currentTestFailed()) {
            return;
        }
        SEES(anywhere(named("admin-tab-overview")));
        // Every tool button named "admin-tab-…" is opened in turn; "admin-tab-stores" gives the
        // picture "console-stores-en".
        for (const QJsonValue &tab : person.find({{"class", "QToolButton"}, {"anywhere", true}})) {
            const QString name = tab.toObject().value("name").toString();
            if (!name.startsWith("admin-tab-")) {
                continue;
            }
            STEP(person.click(named(name)));
            // Each tab is pictured only after "admin-loaded" is shown.
            SEES(anywhere(named("admin-loaded")));
            STEP(picture("console-" + name.mid(QStringLiteral("admin-tab-").size()) + "-en"));
        }
    }

private:
    QString home() const { return m_home->path(); }

    // The hub started, and its welcome note, which pops up over the home screen once the
    // server's placements came, closed as a person first does.
    static bool startHub(Person &person, const QString &program = QStringLiteral(SOLVANE_PATH))
    {
        // A failed start skips the click, and a failed click skips the wait, so the first
        // failure's reason is the one kept.
        return person.start(program) && person.click(named("kelto-place-close-welcome-note")) &&
               person.waitUntilGone(named("kelto-places-popup"));
    }

    // The local platform server at the address built into the program, logging what it
    // receives.
    void startServer(const QStringList &options = {})
    {
        m_log = home() + "/requests.log";
        // Only stderr is forwarded; stdout stays readable for the listening line checked below.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The port is fixed, so only one journey server can run at a time.
        m_server.start(QStringLiteral(LOCAL_PLATFORM_PATH),
                       QStringList{"--port", "8787", "--request-log", m_log} + options);
        QVERIFY(m_server.waitForStarted());
        // Waits up to 20 s for the first line; any other first line means the server did not start
        // listening.
        QVERIFY2(m_server.waitForReadyRead(20000) &&
                     m_server.readLine().startsWith("local_platform listening"),
                 "the address 127.0.0.1:8787 is taken: the journeys need their own server "
                 "(they get a network of their own where the system allows one)");
    }

    // The requests the server answered with that method and path, in order.
    QList<QJsonObject> received(const QString &method, const QString &path,
                                const QString &query = {}) const
    {
        QList<QJsonObject> requests;
        // Each log line is one JSON object; the blank last line parses to an empty object and
        // matches nothing.
        for (const QByteArray &line : readAll(m_log).split('\n')) {
            const QJsonObject request = QJsonDocument::fromJson(line).object();
            // The default {} is a null string and matches any query; a given query must match
            // exactly.
            if (request.value("method") == method && request.value("path") == path &&
                (query.isNull() || request.value("query") == query)) {
                requests.append(request);
            }
        }
        return requests;
    }

    // The requests whose path begins with `prefix`.
    QList<QJsonObject> receivedUnder(const QString &method, const QString &prefix) const
    {
        QList<QJsonObject> requests;
        // Same scan as received(), but the path only has to begin with the prefix, and the query
        // is ignored.
        for (const QByteArray &line : readAll(m_log).split('\n')) {
            const QJsonObject request = QJsonDocument::fromJson(line).object();
            if (request.value("method") == method &&
                request.value("path").toString().startsWith(prefix)) {
                requests.append(request);
            }
        }
        return requests;
    }

    std::unique_ptr<QTemporaryDir> m_home;
    QProcess m_server;
    QString m_log;
};

// The test process needs no GUI, since the program runs as its own process.
QTEST_GUILESS_MAIN(TestJourneys)
#include "test_journeys.moc"
