/*
 * Tests a client for a personal insights service, and the screen built on that client, against a
 * scripted HTTP server that gives canned answers per path and records every request it gets. Each
 * test starts from a fresh app fixture and an in-memory secret store installed in init. A test
 * either drives the client's coroutines to the end with coro_test::waitFor, or pushes the screen
 * onto a page stack and waits with QTRY until its widgets change. It then checks the outcome
 * against the requests the server recorded. One test runs this binary again as a child process to
 * check that the program can exit while a request is still waiting.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "kit/form_kit.h"
#include "kit/hud_panel.h"
#include "kit/notice_host.h"
#include "kit/page_frame.h"
#include "kit/page_stack.h"
#include "kit/theme.h"
#include "page_test.h"
#include "pages/insights/screen.h"
#include "pages/insights/views.h"
#include "platform/i18n.h"
#include "platform/secret_store.h"
#include "platform/services.h"
#include "platform/timeouts.h"
#include "redirect_targets.h"
#include "scripted_server.h"
#include "services/myself_api.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using Answer = ScriptedServer::Answer;

namespace {

// The paths the scripted server answers on. Tests register one answer, or a sequence of answers,
// per path and then read back the requests recorded there; me gets days and lang as query items.
const QString kLogin = QStringLiteral("/api/v1/auth/login");
const QString kMfa = QStringLiteral("/api/v1/auth/mfa");
const QString kLogout = QStringLiteral("/api/v1/auth/logout");
const QString kMe = QStringLiteral("/api/v1/insights/me");
const QString kAct = QStringLiteral("/api/v1/insights/me/act");
// The message expected when a reply is an empty object or a 204 with no body: replies_data maps
// both cases to status 403 with this text.
const QString kNotOwn =
    QStringLiteral("Myself opens for your own NUVORA account — sign in with it.");

// The outcome of a client call as a plain value, so data rows can compare it. The defaults (not
// failed, status -1, empty message) are what a call that did not throw leaves.
struct Caught
{
    bool failed = false;
    int status = -1;
    QString message;
};

// Awaits the task and turns a thrown MyselfError into a Caught. The returned object is dropped, so
// callers only learn whether and how the call failed; exceptions of other types are not caught
// here.
QCoro::Task<Caught> catching(QCoro::Task<QJsonObject> task)
{
    Caught caught;
    try {
        co_await std::move(task);
    } catch (const MyselfError &error) {
        caught = {true, error.statusCode, error.message};
    }
    co_return caught;
}

// Builds a compact reply with one "alert" finding and two pillars with no cards, wealth first and
// health second, plus one heads row of Food with 1200. storedSessionOpensTheList relies on this
// shape: one finding block, two pillar cards, and heads only on the first card.
QByteArray insights(const QString &name = QStringLiteral("Asha"))
{
    const QJsonObject reply{
        {QStringLiteral("name"), name},
        {QStringLiteral("used"), true},
        {QStringLiteral("findings"),
         QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("f1")},
                                {QStringLiteral("level"), QStringLiteral("alert")},
                                {QStringLiteral("level_text"), QStringLiteral("Act now")},
                                {QStringLiteral("title"), QStringLiteral("Spends up")},
                                {QStringLiteral("step"), QStringLiteral("Look at food")},
                                {QStringLiteral("url"), QStringLiteral("/money")}}}},
        {QStringLiteral("pillars"),
         QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("wealth")},
                                {QStringLiteral("icon"), QStringLiteral("💰")},
                                {QStringLiteral("name"), QStringLiteral("Wealth")},
                                {QStringLiteral("url"), QStringLiteral("/money")},
                                {QStringLiteral("cards"), QJsonArray{}}},
                    QJsonObject{{QStringLiteral("key"), QStringLiteral("health")},
                                {QStringLiteral("icon"), QStringLiteral("💪")},
                                {QStringLiteral("name"), QStringLiteral("Health")},
                                {QStringLiteral("url"), QStringLiteral("/health")},
                                {QStringLiteral("cards"), QJsonArray{}}}}},
        {QStringLiteral("heads"), QJsonArray{QJsonArray{QStringLiteral("Food"), 1200}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace

class TestMyself : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    ScriptedServer *m_server = nullptr; // owned by m_app
    MemorySecretStore *m_secrets = nullptr;

    // Makes a new client for each call, so two api() clients in one test share no token held in
    // memory. Only the secret store carries a session from one to the next, which is how
    // sessionSurvivesARestartUntilSignOut stands for a restart.
    std::unique_ptr<MyselfApi> api()
    {
        return std::make_unique<MyselfApi>(makeClient(), m_server->baseUrl().toString());
    }

    // The screen on a page stack, as the home screen opens it.
    std::unique_ptr<PageStack> openScreen(MyselfScreen **screen)
    {
        // Tests keep the returned stack alive for as long as they use *screen, and they close the
        // screen through it, with back() or reset().
        auto stack = std::make_unique<PageStack>(new QWidget);
        // A fixed size keeps layout-dependent checks, such as the error line sitting below the
        // button and the screenshots, the same from run to run.
        stack->resize(1280, 720);
        *screen = new MyselfScreen;
        stack->push(*screen);
        stack->show();
        return stack;
    }

    void storeToken(const QString &token)
    {
        // Writes the session under the client's own secret name, so a client or screen created
        // afterwards finds it when it loads.
        QVERIFY(coro_test::waitFor(m_secrets->write(MyselfApi::kMyselfTokenName, token)));
    }

private slots:
    void init()
    {
        // Every test gets a new fixture. The secret store is handed to the services, and m_secrets
        // keeps a borrowed pointer to it so tests can read and write secrets directly.
        m_app = std::make_unique<AppFixture>();
        auto secrets = std::make_unique<MemorySecretStore>();
        m_secrets = secrets.get();
        services::setSecrets(std::move(secrets));
        // Borrowed from the fixture, which owns the server; cleanup clears the pointer before it
        // destroys the fixture.
        m_server = &m_app->serve();
        // Notices stay up for 60 seconds, so a test can still read the current notice after an
        // action and a reload.
        NoticeHost::setDurationForTest(60000);
    }
    void cleanup()
    {
        // The pointer is cleared first because resetting m_app destroys the server it points to.
        m_server = nullptr;
        m_app.reset();
    }

    // --- the client ---

    void replies_data()
    {
        // Each row is one server answer and the Caught expected from both me and act. For example,
        // a plain 403 gives "Something went wrong (403).", no answer gives status 0 with the
        // unreachable text, and a 302 is not followed but fails with status 302.
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("object") << Answer::json("{\"used\":true}") << false << -1 << QString();
        QTest::newRow("empty object") << Answer::json("{}") << true << 403 << kNotOwn;
        QTest::newRow("204 empty") << Answer::withStatus(204) << true << 403 << kNotOwn;
        QTest::newRow("403 plain") << Answer::withStatus(403) << true << 403
                                   << QStringLiteral("Something went wrong (403).");
        QTest::newRow("401 error") << Answer::json("{\"error\":\"Sign in again.\"}", 401) << true
                                   << 401 << QStringLiteral("Sign in again.");
        QTest::newRow("no answer")
            << Answer::noAnswer() << true << 0 << clientio::unreachableText();
        // A body cut off mid-token and an HTML page both arrive with status 200, yet both fail
        // with the unreadable text, because the body does not parse as the JSON the client
        // expects.
        QTest::newRow("cut short")
            << Answer::json("{\"used\":tr") << true << 200 << clientio::unreadableText();
        QTest::newRow("captive portal page")
            << Answer::text("<html><body>Log in to the Wi-Fi</body></html>") << true << 200
            << clientio::unreadableText();
        QTest::newRow("redirect") << Answer::redirect("/elsewhere", 302) << true << 302
                                  << QStringLiteral("Something went wrong (302).");
    }
    void replies()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, failed);
        QFETCH(int, status);
        QFETCH(QString, message);
        // The timeouts are set before the client is made; the no-answer row has to wait on them
        // before it fails.
        timeouts::setDivisorForTest(400);
        // Both paths give the same answer, and the loop checks the same Caught for reading and for
        // acting, so me and act must map errors in the same way.
        m_server->on(kMe, answer);
        m_server->on(kAct, answer);
        auto myself = api();
        for (bool acting : {false, true}) {
            const Caught caught = coro_test::waitFor(
                catching(acting ? myself->act(QStringLiteral("f1"), QStringLiteral("done"), 30)
                                : myself->me(30)));
            QCOMPARE(caught.failed, failed);
            QCOMPARE(caught.status, status);
            QCOMPARE(caught.message, message);
        }
    }

    // A redirect is a refusal: the session cookie and the password stay with the origin.
    void redirectsAreRefusals_data() { RedirectTargets::addRows(); }
    void redirectsAreRefusals()
    {
        // Each row gives a redirect status and a target kind. The redirect leads away from the
        // origin to /landing, which would hand out a token t-2 if it were ever fetched.
        QFETCH(int, status);
        QFETCH(int, target);
        ScriptedServer origin;
        // The extra root is the scripted server's test CA, so the client accepts certificates made
        // by that server.
        QVERIFY(origin.listen(true));
        clientio::setExtraRootsForTest({ScriptedServer::testCaCertificate()});
        RedirectTargets targets;
        const Answer away =
            Answer::redirect(targets.location(origin, target, QStringLiteral("/landing")), status);
        origin.on(kLogin, away);
        origin.on(kMe, away);
        origin.on(QStringLiteral("/landing"), Answer::json("{\"token\":\"t-2\"}"));
        storeToken(QStringLiteral("t-1"));
        MyselfApi myself(makeClient(), origin.baseUrl().toString());
        // Loading returns the stored t-1, so the read below goes out with a session that the
        // redirect could carry along.
        QCOMPARE(coro_test::waitFor(myself.load()), std::optional(QStringLiteral("t-1")));
        const Caught read = coro_test::waitFor(catching(myself.me(7)));
        QVERIFY(read.failed);
        QCOMPARE(read.status, status);
        QCOMPARE(read.message, clientio::statusText(status));
        // Sign-in reports a redirect as a failure text in SignInResult, the same status text the
        // read gave.
        QCOMPARE(coro_test::waitFor(myself.signIn(QStringLiteral("asha"), QStringLiteral("pw"))),
                 SignInResult(clientio::statusText(status)));

        // Nothing reached any other host, and /landing on the origin was never asked for, so
        // neither the session nor the password left the origin.
        QVERIFY(targets.elsewhere().isEmpty());
        QCOMPARE(origin.requestCount(QStringLiteral("/landing")), 0);
    }

    // The screen goes with a sign-in or a read still waiting on a server that never answers,
    // after the event loop's last turn, as at the end of the program: the process still ends.
    void processEndsWithARequestWaiting_data()
    {
        // "read" leaves the opening read pending with a stored session; "sign-in" leaves a login
        // pending from the form.
        QTest::addColumn<QString>("pending");
        QTest::newRow("read") << QStringLiteral("read");
        QTest::newRow("sign-in") << QStringLiteral("sign-in");
    }
    void processEndsWithARequestWaiting()
    {
        QFETCH(QString, pending);
        // Runs this same test binary again as a child that runs only leaveARequestWaiting. The
        // environment variable tells the child which request to leave waiting; without it the
        // child skips.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NUVORA_TEST_LEAVE_PENDING"), pending);
        // The child leaves its work unfinished on purpose: what it still holds is no leak.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("leaveARequestWaiting")});
        QVERIFY(child.waitForStarted());
        // A generous bound: the process either ends or hangs for good.
        const bool ended = child.waitForFinished(30000);
        if (!ended) {
            // The hung child is killed and reaped before the check fails, so it does not outlive
            // this test.
            child.kill();
            child.waitForFinished();
        }
        QVERIFY2(ended, "the process hung at its end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // The child's standard output becomes the failure message, so a failed check inside the
        // child shows up here.
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
    }
    // The child of processEndsWithARequestWaiting.
    void leaveARequestWaiting()
    {
        // Empty in a normal run of all tests, so this slot only does its work as the child.
        const QString pending = qEnvironmentVariable("NUVORA_TEST_LEAVE_PENDING");
        if (pending.isEmpty()) {
            QSKIP("runs as the child of processEndsWithARequestWaiting");
        }
        // Neither path ever answers, so whichever request the screen makes stays waiting.
        m_server->on(kMe, Answer::noAnswer());
        m_server->on(kLogin, Answer::noAnswer());
        // Only the "read" case stores a session. The screen then reads on opening, while without a
        // session it shows the sign-in form.
        if (pending == QStringLiteral("read")) {
            storeToken(QStringLiteral("s-7"));
        }
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        if (pending == QStringLiteral("read")) {
            QTRY_COMPARE(m_server->requestCount(kMe), 1);
        } else {
            // Sign-in needs the form, which appears once the screen has started; the code argument
            // is empty because no code step is asked for.
            QTRY_VERIFY(screen->state()->isStarted());
            screen->state()->signIn(QStringLiteral("asha"), QStringLiteral("pw"), QString());
            QTRY_COMPARE(m_server->requestCount(kLogin), 1);
        }
        // Destroys the stack and with it the screen, while the request is still waiting.
        stack.reset();
        // The services and the silent server stay to the end of the process, as in the program.
        (void)m_app.release();
    }

    void meAsksForDaysThenLanguage()
    {
        // The language is read when each request is made, and it goes into the query after days:
        // hi for the first read, en for the second.
        m_server->on(kMe, Answer::json("{\"used\":true}"));
        appLang().set(QStringLiteral("hi"));
        coro_test::waitFor(catching(api()->me(7)));
        appLang().set(QStringLiteral("en"));
        coro_test::waitFor(catching(api()->me(7)));
        const QList<ScriptedServer::Request> sent = m_server->requests(kMe);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).target, QByteArray("/api/v1/insights/me?days=7&lang=hi"));
        QCOMPARE(sent.at(1).target, QByteArray("/api/v1/insights/me?days=7&lang=en"));
        // A client made without a stored session sends no cookie.
        QVERIFY(!sent.at(1).hasHeader("Cookie")); // no session held
        QCOMPARE(sent.at(1).header("Accept"), QByteArray("application/json"));
    }

    void actSendsKeyActionAndDays()
    {
        m_server->on(kAct, Answer::json("{\"ok\":true}"));
        coro_test::waitFor(catching(api()->act(QStringLiteral("f1"), QStringLiteral("hide"), 90)));
        const QJsonObject body =
            QJsonDocument::fromJson(m_server->requests(kAct).value(0).body).object();
        // The whole body is compared, so any extra field would fail: only key, action and days,
        // with days as a number.
        QCOMPARE(body, (QJsonObject{{QStringLiteral("key"), QStringLiteral("f1")},
                                    {QStringLiteral("action"), QStringLiteral("hide")},
                                    {QStringLiteral("days"), 90}}));
    }

    void signInResults_data()
    {
        // An empty SignInResult means signed in; otherwise it holds a text. A code step gives
        // "mfa:" plus the server's token, so mfa_token "m" becomes "mfa:m", and a 200 reply with
        // no token gives "Could not sign in.".
        QTest::addColumn<Answer>("login");
        QTest::addColumn<SignInResult>("result");
        QTest::newRow("session") << Answer::json("{\"token\":\"s-1\"}") << SignInResult();
        QTest::newRow("code") << Answer::json("{\"mfa_required\":true,\"mfa_token\":\"m\"}")
                              << SignInResult(QStringLiteral("mfa:m"));
        QTest::newRow("401") << Answer::json("{\"error\":\"Wrong password.\"}", 401)
                             << SignInResult(QStringLiteral("Wrong password."));
        QTest::newRow("403 plain") << Answer::withStatus(403)
                                   << SignInResult(QStringLiteral("Something went wrong (403)."));
        QTest::newRow("no token") << Answer::json("{\"ok\":true}")
                                  << SignInResult(QStringLiteral("Could not sign in."));
    }
    void signInResults()
    {
        QFETCH(Answer, login);
        QFETCH(SignInResult, result);
        m_server->on(kLogin, login);
        auto myself = api();
        QCOMPARE(coro_test::waitFor(myself->signIn(QStringLiteral("asha"), QStringLiteral("pw"))),
                 result);
        // A token is held exactly when the sign-in succeeded.
        QCOMPARE(myself->token().has_value(), !result.has_value());
        // No owner check, no further request.
        QCOMPARE(m_server->requestCount(), 1);
    }

    void sessionSurvivesARestartUntilSignOut()
    {
        // Signs in, sees the session in the secret store and nowhere in the preferences, then
        // reads it back through a new client, uses it, and signs out.
        m_server->on(kLogin, Answer::json("{\"token\":\"s-42\"}"));
        m_server->on(kMe, Answer::json("{\"used\":true}"));
        m_server->on(kLogout, Answer::json("{}"));
        QCOMPARE(coro_test::waitFor(api()->signIn(QStringLiteral("asha"), QStringLiteral("pw"))),
                 SignInResult());
        // The write may land after signIn returns, so the read is repeated until it finds s-42.
        QTRY_COMPARE(coro_test::waitFor(m_secrets->read(MyselfApi::kMyselfTokenName)),
                     std::optional(QStringLiteral("s-42")));
        // Nothing of the session in the preferences file.
        for (const QString &key : m_app->prefs.keys()) {
            QVERIFY(!m_app->prefs.text(key).value_or(QString()).contains(QLatin1String("s-42")));
        }

        auto restarted = api();
        QCOMPARE(coro_test::waitFor(restarted->load()), std::optional(QStringLiteral("s-42")));
        coro_test::waitFor(catching(restarted->me(30)));
        // The loaded session goes out as a cookie on the read.
        QCOMPARE(m_server->requests(kMe).value(0).header("Cookie"),
                 QByteArray("kelto_session=s-42"));

        coro_test::waitFor(restarted->signOut());
        // The token in memory is gone as soon as signOut returns. The logout request and the
        // removal from the store are waited for with QTRY, and the logout still carries the old
        // cookie.
        QVERIFY(!restarted->token());
        QTRY_COMPARE(m_server->requestCount(kLogout), 1);
        QCOMPARE(m_server->requests(kLogout).first().header("Cookie"),
                 QByteArray("kelto_session=s-42"));
        QTRY_VERIFY(!coro_test::waitFor(m_secrets->read(MyselfApi::kMyselfTokenName)));
        // With the stored secret removed, a fresh client loads nothing.
        QCOMPARE(coro_test::waitFor(api()->load()), std::optional<QString>());
    }

    // --- the pieces of the list ---

    void changeLine_data()
    {
        // Only a non-zero number in change gives a line: positive gives ▲ and negative gives ▼
        // with the absolute value, so -3.5 becomes "▼ 3.5%". good counts only when it is JSON
        // true; missing or the text "true" counts as bad. A zero, missing or text change gives no
        // line.
        QTest::addColumn<QJsonObject>("tile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("good");
        // Leaves out any field passed as Undefined, so rows can test missing fields.
        const auto tile = [](const QJsonValue &change, const QJsonValue &good) {
            QJsonObject object{{QStringLiteral("label"), QStringLiteral("Spends")}};
            if (!change.isUndefined()) {
                object.insert(QStringLiteral("change"), change);
            }
            if (!good.isUndefined()) {
                object.insert(QStringLiteral("good"), good);
            }
            return object;
        };
        QTest::newRow("up, bad") << tile(12, false) << QStringLiteral("▲ 12%") << false;
        QTest::newRow("down, good") << tile(-3.5, true) << QStringLiteral("▼ 3.5%") << true;
        QTest::newRow("good absent is bad")
            << tile(4, QJsonValue::Undefined) << QStringLiteral("▲ 4%") << false;
        QTest::newRow("good as text is bad")
            << tile(4, QStringLiteral("true")) << QStringLiteral("▲ 4%") << false;
        QTest::newRow("zero") << tile(0, true) << QString() << false;
        QTest::newRow("absent") << tile(QJsonValue::Undefined, true) << QString() << false;
        QTest::newRow("text") << tile(QStringLiteral("12"), true) << QString() << false;
    }
    void changeLine()
    {
        QFETCH(QJsonObject, tile);
        QFETCH(QString, text);
        QFETCH(bool, good);
        const std::optional<myself::ChangeLine> line = myself::changeLine(tile);
        // An empty text in a row stands for no line, and then the tile must also have no change
        // view.
        QCOMPARE(line.has_value(), !text.isEmpty());
        MyselfTile view(tile);
        QCOMPARE(view.changeView() != nullptr, !text.isEmpty());
        if (line) {
            QCOMPARE(line->text, text);
            QCOMPARE(line->good, good);
            QCOMPARE(view.changeView()->text(), text);
            // Green when good, Red otherwise, as set on the view's WindowText.
            QCOMPARE(view.changeView()->palette().color(QPalette::WindowText),
                     hud::color(good ? HudColor::Green : HudColor::Red));
        }
    }

    void findingColours_data()
    {
        // "alert" is red and "watch" is amber; any other level, or none, is green.
        QTest::addColumn<QJsonValue>("level");
        QTest::addColumn<HudColor>("color");
        QTest::newRow("alert") << QJsonValue(QStringLiteral("alert")) << HudColor::Red;
        QTest::newRow("watch") << QJsonValue(QStringLiteral("watch")) << HudColor::Amber;
        QTest::newRow("other") << QJsonValue(QStringLiteral("info")) << HudColor::Green;
        QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << HudColor::Green;
    }
    void findingColours()
    {
        QFETCH(QJsonValue, level);
        QFETCH(HudColor, color);
        QJsonObject finding{{QStringLiteral("key"), QStringLiteral("k")},
                            {QStringLiteral("level_text"), QStringLiteral("Level")}};
        if (!level.isUndefined()) {
            finding.insert(QStringLiteral("level"), level);
        }
        MyselfFindingBlock block(finding);
        // The block's object name is "myself-f-" followed by the finding's key, here "k".
        QCOMPARE(block.objectName(), QStringLiteral("myself-f-k"));
        QCOMPARE(block.color(), hud::color(color));
        QCOMPARE(block.levelView()->palette().color(QPalette::WindowText), hud::color(color));
    }

    void headsOnlyOnWealth_data()
    {
        // Heads are shown only on the pillar keyed "wealth", and only when there are heads; health
        // gets none even when heads are passed.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonArray>("heads");
        QTest::addColumn<bool>("shown");
        const QJsonArray heads{QJsonArray{QStringLiteral("Food"), 1200}};
        QTest::newRow("wealth") << QStringLiteral("wealth") << heads << true;
        QTest::newRow("health") << QStringLiteral("health") << heads << false;
        QTest::newRow("wealth, no heads") << QStringLiteral("wealth") << QJsonArray() << false;
    }
    void headsOnlyOnWealth()
    {
        QFETCH(QString, key);
        QFETCH(QJsonArray, heads);
        QFETCH(bool, shown);
        MyselfPillarCard card(QJsonObject{{QStringLiteral("key"), key}}, heads);
        QCOMPARE(card.headsView() != nullptr, shown);
    }

    // A list longer than the page shows ends with how many more there are; a list that fits
    // has no such line.
    void longListsSayTheyWereCut_data()
    {
        // extra is how many items are sent over the list's cap. The "whole" rows send exactly the
        // cap, and so must show no closing line.
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("extra");
        QTest::newRow("findings cut") << "findings" << 3;
        QTest::newRow("findings whole") << "findings" << 0;
        QTest::newRow("pillars cut") << "pillars" << 2;
        QTest::newRow("tiles cut") << "tiles" << 1;
        QTest::newRow("heads cut") << "heads" << 4;
        QTest::newRow("heads whole") << "heads" << 0;
    }
    void longListsSayTheyWereCut()
    {
        QFETCH(QString, list);
        QFETCH(int, extra);
        // Builds an array of count items, each made by make(i).
        const auto many = [](qsizetype count, const std::function<QJsonValue(int)> &make) {
            QJsonArray array;
            for (int i = 0; i < count; ++i) {
                array.append(make(i));
            }
            return array;
        };
        // One finding, one tile and one wealth pillar are the building blocks; only the list under
        // test is made long.
        const QJsonObject finding{{"key", "f"}, {"title", "Spends up"}};
        const QJsonObject tile{{"label", "Tile"}, {"value", 1}};
        QJsonObject wealth{{"key", "wealth"}, {"name", "Wealth"}, {"cards", QJsonArray{tile}}};
        QJsonObject reply{{"used", true},
                          {"findings", QJsonArray{finding}},
                          {"heads", QJsonArray{QJsonArray{"Food", 1}}}};
        // The cap of the list under test, read from the myself constants; for pillars it is set
        // further down.
        qsizetype max = 0;
        if (list == "findings") {
            max = myself::kMaxFindings;
            reply["findings"] = many(max + extra, [&](int) { return finding; });
        } else if (list == "tiles") {
            max = myself::kMaxTiles;
            wealth["cards"] = many(max + extra, [&](int) { return tile; });
        } else if (list == "heads") {
            max = myself::kMaxHeads;
            reply["heads"] = many(max + extra, [](int i) {
                return QJsonArray{QStringLiteral("Head %1").arg(i), i};
            });
        }
        // Pillars are set after the branches because the tiles row has just filled wealth's cards.
        // The pillars row sends copies of the wealth pillar.
        reply["pillars"] = list == "pillars"
                               ? many(myself::kMaxPillars + extra, [&](int) { return wealth; })
                               : QJsonArray{wealth};
        if (list == "pillars") {
            max = myself::kMaxPillars;
        }
        storeToken(QStringLiteral("s-7"));
        m_server->on(kMe, Answer::json(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->list()->isVisible());
        // Counts what the screen built for the list under test; heads are counted as the elided
        // labels inside the "myself-heads" widget.
        const qsizetype shown = list == "findings"  ? screen->findingBlocks().size()
                                : list == "pillars" ? screen->pillarCards().size()
                                : list == "tiles"   ? screen->findChildren<MyselfTile *>().size()
                                                    : screen->findChild<QWidget *>("myself-heads")
                                                        ->findChildren<ElidedLabel *>()
                                                        .size();
        // Since extra is never negative this is always the cap: findings cut sends kMaxFindings +
        // 3 and shows kMaxFindings.
        QCOMPARE(shown, std::min<qsizetype>(max, max + extra));
        QStringList ends;
        // Only lines visible within the screen count, so the hidden "myself-more" labels of lists
        // that fit add nothing. A cut list must show exactly one line, such as "3 more not
        // shown.".
        for (QLabel *line : screen->findChildren<QLabel *>("myself-more")) {
            if (line->isVisibleTo(screen)) {
                ends.append(line->text());
            }
        }
        QCOMPARE(ends, extra ? QStringList{QStringLiteral("%1 more not shown.").arg(extra)}
                             : QStringList());
    }

    void linksStayOnThePlatform_data()
    {
        // A path on the platform opens. A value that would start with a host ("@evil.example/x"),
        // a scheme-relative URL, or a missing value gives no link.
        QTest::addColumn<QJsonValue>("path");
        QTest::addColumn<bool>("opens");
        QTest::newRow("path") << QJsonValue(QStringLiteral("/money?x=1")) << true;
        QTest::newRow("other host") << QJsonValue(QStringLiteral("@evil.example/x")) << false;
        QTest::newRow("scheme relative") << QJsonValue(QStringLiteral("//evil.example/")) << false;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void linksStayOnThePlatform()
    {
        QFETCH(QJsonValue, path);
        QFETCH(bool, opens);
        QCOMPARE(myself::webLink(path).has_value(), opens);
    }

    // --- the screen ---

    void storedSessionOpensTheList()
    {
        // With a stored session the screen reads at once for 30 days, shows the name as "· Asha"
        // with the 30 button checked, and hides the unused and nothing panels.
        storeToken(QStringLiteral("s-7"));
        m_server->on(kMe, Answer::json(insights()));
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->state()->isStarted());
        QVERIFY(screen->list()->isVisible());
        QCOMPARE(m_server->requests(kMe).first().query.queryItemValue(QStringLiteral("days")),
                 QStringLiteral("30"));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("myself-name"))->text(),
                 QStringLiteral("· Asha"));
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("myself-days-30"))
                    ->property("checked")
                    .toBool());
        QCOMPARE(screen->findingBlocks().size(), 1);
        QCOMPARE(screen->pillarCards().size(), 2);
        // Heads show on the wealth card, which comes first in insights(), and not on the health
        // card.
        QVERIFY(screen->pillarCards().at(0)->headsView());
        QVERIFY(!screen->pillarCards().at(1)->headsView());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("myself-unused"))->isVisible());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("myself-nothing"))->isVisible());
        QVERIFY(screen->signOutButton()->isVisible());
    }

    void unusedAndNothingToDo()
    {
        storeToken(QStringLiteral("s-7"));
        // used false with empty findings and pillars shows both the unused panel and the nothing
        // panel.
        m_server->on(kMe, Answer::json("{\"used\":false,\"findings\":[],\"pillars\":[]}"));
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->state()->isStarted());
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("myself-unused"))->isVisible());
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("myself-nothing"))->isVisible());
    }

    void startRefusalsAreQuiet_data()
    {
        // A refusal on the opening read shows the form without an error, while an unreachable
        // server shows the unreachable text. In every row the stored token is kept.
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("401") << Answer::json("{\"error\":\"Expired.\"}", 401) << QString();
        QTest::newRow("303") << Answer::withStatus(303) << QString();
        QTest::newRow("403") << Answer::withStatus(403) << QString();
        QTest::newRow("offline") << Answer::dropConnection() << clientio::unreachableText();
    }
    void startRefusalsAreQuiet()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, error);
        storeToken(QStringLiteral("s-7"));
        m_server->on(kMe, answer);
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->state()->isStarted());
        QVERIFY(screen->form()->isVisible());
        QCOMPARE(screen->form()->error(), error);
        QVERIFY(coro_test::waitFor(m_secrets->read(MyselfApi::kMyselfTokenName))); // kept
    }

    // Whenever the form appears its first field has the focus, so typed text is not lost.
    void theFormFocusesItsFirstField_data()
    {
        // Covers the form shown on opening and the form shown again after signing out.
        QTest::addColumn<bool>("signedInFirst");
        QTest::newRow("opened without a session") << false;
        QTest::newRow("after signing out") << true;
    }
    void theFormFocusesItsFirstField()
    {
        QFETCH(bool, signedInFirst);
        if (signedInFirst) {
            storeToken(QStringLiteral("s-7"));
        }
        m_server->on(kMe, Answer::json(insights()));
        m_server->on(kLogout, Answer::json("{}"));
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        // The window must be active, or no widget gets keyboard focus and the focus checks below
        // would not hold.
        QVERIFY(QTest::qWaitForWindowActive(stack.get()));
        if (signedInFirst) {
            QTRY_VERIFY(screen->list()->isVisible());
            QTest::mouseClick(screen->signOutButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(screen->form()->isVisible());
        auto *user = screen->form()->fieldAs<QLineEdit>(QStringLiteral("myself-user"));
        QTRY_VERIFY(user->hasFocus());
        // Types into whatever has the focus, so the text lands in the user field only if it really
        // holds the focus.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("asha"));
        QCOMPARE(user->text(), QStringLiteral("asha"));
    }

    void signInWithACode()
    {
        // The login asks for a code with token m-5. The first code is refused as wrong, and the
        // second gives session s-9.
        m_server->on(kLogin, Answer::json("{\"mfa_required\":true,\"mfa_token\":\"m-5\"}"));
        m_server->onSequence(kMfa, {Answer::json("{\"error\":\"Wrong code.\"}", 401),
                                    Answer::json("{\"token\":\"s-9\"}")});
        m_server->on(kMe, Answer::json(insights()));
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->state()->isStarted());
        QVERIFY(screen->form()->isVisible());
        auto *user = screen->form()->fieldAs<QLineEdit>(QStringLiteral("myself-user"));
        auto *pass = screen->form()->fieldAs<QLineEdit>(QStringLiteral("myself-pass"));
        auto *code = screen->form()->fieldAs<QLineEdit>(QStringLiteral("myself-code"));
        QVERIFY(!code->isVisible());
        user->setFocus();
        // The spaces around the user name are trimmed before sending, while the password goes as
        // typed, spaces included.
        QTest::keyClicks(user, QStringLiteral("  asha "));
        pass->setFocus();
        QTest::keyClicks(pass, QStringLiteral(" secret "));
        screen->form()->submitButton()->setFocus(); // wherever the focus was, the code gets it
        // Return in the password field submits even though the button holds the focus; once the
        // code step appears, the code field gets the focus.
        QTest::keyClick(pass, Qt::Key_Return);
        QTRY_VERIFY(code->isVisible());
        QVERIFY(!user->isVisible() && !pass->isVisible());
        QTRY_VERIFY(code->hasFocus());
        const QJsonObject login =
            QJsonDocument::fromJson(m_server->requests(kLogin).first().body).object();
        QCOMPARE(login.value(QStringLiteral("username")).toString(), QStringLiteral("asha"));
        QCOMPARE(login.value(QStringLiteral("password")).toString(), QStringLiteral(" secret "));

        QTest::keyClicks(code, QStringLiteral(" 111 "));
        QTest::keyClick(code, Qt::Key_Return);
        // A refused code keeps the code step open, with the server's text as the form error.
        QTRY_COMPARE(screen->form()->error(), QStringLiteral("Wrong code."));
        QVERIFY(code->isVisible()); // the code can be typed again
        // The error is read under the button that was pressed.
        QWidget *go = screen->form()->submitButton();
        // The top of the error line lies below the bottom edge of the submit button, both in the
        // screen's coordinates.
        QVERIFY(screen->form()->errorLine()->mapTo(screen, QPoint()).y() >
                go->mapTo(screen, QPoint(0, go->height())).y());
        code->clear();
        QTest::keyClicks(code, QStringLiteral("222"));
        QTest::mouseClick(screen->form()->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->list()->isVisible());
        // The second code request sends only the login's token and the code just typed.
        const QJsonObject second =
            QJsonDocument::fromJson(m_server->requests(kMfa).at(1).body).object();
        QCOMPARE(second, (QJsonObject{{QStringLiteral("mfa_token"), QStringLiteral("m-5")},
                                      {QStringLiteral("code"), QStringLiteral("222")}}));
        // After the session opens, the password and the code are cleared from their fields.
        QVERIFY(pass->text().isEmpty());
        QVERIFY(code->text().isEmpty());
        // The new session goes out as a cookie on the read that follows.
        QCOMPARE(m_server->requests(kMe).first().header("Cookie"), QByteArray("kelto_session=s-9"));
    }

    void dayChoiceReadsAgain()
    {
        storeToken(QStringLiteral("s-7"));
        m_server->on(kMe, Answer::json(insights()));
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->list()->isVisible());
        // Clicking 90 reads again with days=90 and keeps 90 in the state. A screen opened
        // afterwards starts again at 30, so the choice lasts only as long as the screen does.
        auto *ninety = screen->findChild<QAbstractButton *>(QStringLiteral("myself-days-90"));
        QTest::mouseClick(ninety, Qt::LeftButton);
        QTRY_COMPARE(m_server->requestCount(kMe), 2);
        QCOMPARE(m_server->requests(kMe).at(1).query.queryItemValue(QStringLiteral("days")),
                 QStringLiteral("90"));
        QCOMPARE(screen->state()->days(), 90);
        QVERIFY(ninety->isChecked());

        stack->back();
        MyselfScreen *again = nullptr;
        auto reopened = openScreen(&again);
        QCOMPARE(again->state()->days(), 30);
    }

    void actionsNoteAndReload_data()
    {
        // done notes "Marked done", hide notes "Hidden for 7 days", and a dropped connection notes
        // the unreachable text. Each row, the failing one too, waits for a second read of the
        // list.
        QTest::addColumn<QString>("button");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("note");
        QTest::newRow("done") << QStringLiteral("myself-f-done") << Answer::json("{\"ok\":true}")
                              << QStringLiteral("Marked done");
        QTest::newRow("hide") << QStringLiteral("myself-f-hide") << Answer::json("{\"ok\":true}")
                              << QStringLiteral("Hidden for 7 days");
        QTest::newRow("offline") << QStringLiteral("myself-f-done") << Answer::dropConnection()
                                 << clientio::unreachableText();
    }
    void actionsNoteAndReload()
    {
        QFETCH(QString, button);
        QFETCH(Answer, answer);
        QFETCH(QString, note);
        storeToken(QStringLiteral("s-7"));
        m_server->on(kMe, Answer::json(insights()));
        m_server->on(kAct, answer);
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->list()->isVisible());
        QTest::mouseClick(screen->findingBlocks().first()->findChild<QAbstractButton *>(button),
                          Qt::LeftButton);
        QTRY_COMPARE(m_server->requestCount(kMe), 2);
        QVERIFY(NoticeHost::of(screen)->current());
        QCOMPARE(NoticeHost::of(screen)->current()->textView()->text(), note);
    }

    // The finding's key is the server's own handle: it goes back byte for byte, however long
    // or odd; only what is shown is cleaned.
    void findingKeyGoesBackAsItCame_data()
    {
        // A 300-character key and a key with control characters and spaces go back unchanged; the
        // number 12 goes back as the text "12".
        QTest::addColumn<QJsonValue>("key");
        QTest::addColumn<QString>("sent");
        const QString longKey = QString(300, u'k');
        QTest::newRow("long") << QJsonValue(longKey) << longKey;
        QTest::newRow("controls and spaces")
            << QJsonValue(QStringLiteral(" a\tb\u0001c ")) << QStringLiteral(" a\tb\u0001c ");
        QTest::newRow("number") << QJsonValue(12) << QStringLiteral("12");
    }
    void findingKeyGoesBackAsItCame()
    {
        QFETCH(QJsonValue, key);
        QFETCH(QString, sent);
        // Starts from insights() and replaces only the first finding's key.
        QJsonObject reply = QJsonDocument::fromJson(insights()).object();
        QJsonArray findings = reply.value(QStringLiteral("findings")).toArray();
        QJsonObject finding = findings.at(0).toObject();
        finding.insert(QStringLiteral("key"), key);
        findings.replace(0, finding);
        reply.insert(QStringLiteral("findings"), findings);
        storeToken(QStringLiteral("s-7"));
        m_server->on(kMe, Answer::json(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        m_server->on(kAct, Answer::json("{\"ok\":true}"));
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->list()->isVisible());
        QTest::mouseClick(screen->findingBlocks().first()->findChild<QAbstractButton *>(
                              QStringLiteral("myself-f-done")),
                          Qt::LeftButton);
        QTRY_COMPARE(m_server->requestCount(kAct), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(m_server->requests(kAct).first().body).object();
        QCOMPARE(body.value(QStringLiteral("key")).toString(), sent);
    }

    // An action carries the day range on screen, and the reload after it keeps that range.
    void actionSendsTheChosenDays_data()
    {
        QTest::addColumn<int>("days");
        QTest::newRow("7") << 7;
        QTest::newRow("30 (as opened)") << 30;
        QTest::newRow("90") << 90;
    }
    void actionSendsTheChosenDays()
    {
        QFETCH(int, days);
        storeToken(QStringLiteral("s-7"));
        m_server->on(kMe, Answer::json(insights()));
        m_server->on(kAct, Answer::json("{\"ok\":true}"));
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->list()->isVisible());
        // Counts the reads expected so far. 30 is the range the screen opens with, so that row
        // clicks nothing.
        int reads = 1;
        if (days != 30) {
            QTest::mouseClick(
                screen->findChild<QAbstractButton *>(QStringLiteral("myself-days-%1").arg(days)),
                Qt::LeftButton);
            ++reads;
            QTRY_COMPARE(m_server->requestCount(kMe), reads);
            QTRY_VERIFY(screen->list()->isVisible());
        }
        QTest::mouseClick(screen->findingBlocks().first()->findChild<QAbstractButton *>(
                              QStringLiteral("myself-f-hide")),
                          Qt::LeftButton);
        QTRY_COMPARE(m_server->requestCount(kAct), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(m_server->requests(kAct).first().body).object();
        QCOMPARE(body.value(QStringLiteral("days")).toInt(), days);
        QCOMPARE(body.value(QStringLiteral("action")).toString(), QStringLiteral("hide"));
        // The reload after the action asks for the same range the action carried.
        QTRY_COMPARE(m_server->requestCount(kMe), reads + 1);
        QCOMPARE(m_server->requests(kMe).last().query.queryItemValue(QStringLiteral("days")),
                 QString::number(days));
    }

    void openGoesToThePlatformPage()
    {
        storeToken(QStringLiteral("s-7"));
        m_server->on(kMe, Answer::json(insights()));
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->list()->isVisible());
        QTest::mouseClick(screen->findingBlocks().first()->findChild<QAbstractButton *>(
                              QStringLiteral("myself-f-open")),
                          Qt::LeftButton);
        // The finding's url "/money" is resolved against the server's base URL and recorded in the
        // fixture's list of opened links.
        QCOMPARE(m_app->links.opened.value(0), m_server->url(QStringLiteral("/money")));
    }

    void reloadFailureKeepsTheList_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("listKept");
        // A 500 on a reload keeps the list and shows the server's text in the error label; a 401
        // drops back to the form with the text.
        QTest::newRow("500") << Answer::json("{\"error\":\"Busy, try later.\"}", 500) << true;
        QTest::newRow("401") << Answer::json("{\"error\":\"Expired.\"}", 401) << false;
    }
    void reloadFailureKeepsTheList()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, listKept);
        storeToken(QStringLiteral("s-7"));
        m_server->onSequence(kMe, {Answer::json(insights()), answer});
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->list()->isVisible());
        // F5 on the screen reads the list again.
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(m_server->requestCount(kMe), 2);
        // Waits for Ready so that the visibility check below sees the end of the reload.
        QTRY_COMPARE(screen->state()->status(), PageStatus::Ready);
        QCOMPARE(screen->list()->isVisible(), listKept);
        if (listKept) {
            QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("myself-error"))->text(),
                     QStringLiteral("Busy, try later."));
        } else {
            QCOMPARE(screen->form()->error(), QStringLiteral("Expired."));
        }
    }

    void signOutShowsTheForm()
    {
        // Signing out shows the form, hides the sign-out button, sends one logout and removes the
        // stored session.
        storeToken(QStringLiteral("s-7"));
        m_server->on(kMe, Answer::json(insights()));
        m_server->on(kLogout, Answer::json("{}"));
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->list()->isVisible());
        QTest::mouseClick(screen->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->form()->isVisible());
        QVERIFY(!screen->signOutButton()->isVisible());
        QTRY_COMPARE(m_server->requestCount(kLogout), 1);
        QTRY_VERIFY(!coro_test::waitFor(m_secrets->read(MyselfApi::kMyselfTokenName)));
    }

    // An error of the session just ended is not shown on the sign-in form that follows.
    void signOutClearsTheLastError()
    {
        storeToken(QStringLiteral("s-7"));
        // The first read fills the list; the second, made by F5, fails and leaves its text in the
        // state.
        m_server->onSequence(
            kMe, {Answer::json(insights()), Answer::json("{\"error\":\"Busy, try later.\"}", 500)});
        m_server->on(kLogout, Answer::json("{}"));
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->list()->isVisible());
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(screen->state()->error(), QStringLiteral("Busy, try later."));
        QTest::mouseClick(screen->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->form()->isVisible());
        QCOMPARE(screen->state()->error(), QString());
        QCOMPARE(screen->form()->error(), QString());
    }

    void closingWhileReadingIsSafe()
    {
        storeToken(QStringLiteral("s-7"));
        // The answer is held back 300 ms so the screen can go while the read is still on the way.
        m_server->on(kMe, Answer::json(insights()).withDelay(300));
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_COMPARE(m_server->requestCount(kMe), 1);
        stack->back(); // the screen goes while its read is on the way
        // Its client ended the request with it; the late answer finds nobody.
        QTRY_COMPARE(m_server->openConnections(), 0);
        QCOMPARE(stack->count(), 1);
    }

    void languageSwitchKeepsTypedText()
    {
        MyselfScreen *screen = nullptr;
        auto stack = openScreen(&screen);
        QTRY_VERIFY(screen->state()->isStarted());
        // A test catalogue for hi with two strings: the user field's label and the generic error
        // with its status.
        setCatalogForTest({{QStringLiteral("hi"),
                            {{QStringLiteral("Username"), QStringLiteral("यूज़रनेम")},
                             {QStringLiteral("Something went wrong (%1)."),
                              QStringLiteral("कुछ गड़बड़ हो गई (%1)।")}}}});
        // A 401 with no error text gives the generic "Something went wrong (401).".
        m_server->on(kLogin, Answer::json("{}", 401));
        auto *user = screen->form()->fieldAs<QLineEdit>(QStringLiteral("myself-user"));
        QTest::keyClicks(user, QStringLiteral("asha"));
        QTest::keyClick(user, Qt::Key_Return);
        QTRY_COMPARE(screen->form()->errorLine()->text(),
                     QStringLiteral("Something went wrong (401)."));
        user->setFocus();
        // Switching the language translates the label and the error line again. The error is
        // rebuilt from its status, while the typed name and the focus stay as they were.
        appLang().set(QStringLiteral("hi"));
        QTRY_COMPARE(screen->form()->labelOf(QStringLiteral("myself-user"))->text(),
                     QStringLiteral("यूज़रनेम"));
        QCOMPARE(user->text(), QStringLiteral("asha"));
        QVERIFY(user->hasFocus());
        QCOMPARE(screen->form()->errorLine()->text(), QStringLiteral("कुछ गड़बड़ हो गई (401)।"));
    }

    // Pictures for the README, only when asked: NUVORA_SCREENSHOT_DIR=docs.
    void screenshots()
    {
        PAGE_TEST_SCREENSHOTS_INTO(dir);
        // The packaged catalogue is used here, so the pictures show the real texts in each
        // language.
        initI18n(); // the packaged catalogue
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("hi")}) {
            QFile sample(
                QStringLiteral(NUVORA_TESTS_DIR "/myself_sample/insights.%1.json").arg(lang));
            QVERIFY(sample.open(QIODevice::ReadOnly));
            // The sample reply for the language being pictured is read from the tests directory.
            m_server->on(kMe, Answer::json(sample.readAll()));
            setLang(lang);

            // The sign-in form, filled in.
            QVERIFY(coro_test::waitFor(m_secrets->remove(MyselfApi::kMyselfTokenName)));
            MyselfScreen *form = nullptr;
            auto first = openScreen(&form);
            QTRY_VERIFY(form->state()->isStarted());
            auto *user = form->form()->fieldAs<QLineEdit>(QStringLiteral("myself-user"));
            QTest::keyClicks(user, QStringLiteral("asha"));
            QTest::keyClicks(form->form()->fieldAs<QLineEdit>(QStringLiteral("myself-pass")),
                             QStringLiteral("asha-pass"));
            // Lets painting settle before the window is grabbed.
            QTest::qWait(100);
            QVERIFY(first->grab().save(
                QDir(dir).filePath(QStringLiteral("screenshot-myself-signin-%1.png").arg(lang))));
            first.reset();

            // The list, signed in.
            storeToken(QStringLiteral("s-1"));
            MyselfScreen *list = nullptr;
            auto second = openScreen(&list);
            QTRY_VERIFY(list->list()->isVisible());
            QTest::qWait(100);
            QVERIFY(second->grab().save(
                QDir(dir).filePath(QStringLiteral("screenshot-myself-list-%1.png").arg(lang))));
            // Further down: the pillar cards with their figure tiles.
            QWidget *wealth = list->pillarCards().constFirst();
            // Scrolls so the wealth card sits 12 pixels below the top of the visible area.
            list->frame()->scrollArea()->verticalScrollBar()->setValue(
                wealth->mapTo(list->frame()->scrollArea()->widget(), QPoint()).y() - 12);
            QTest::qWait(100);
            QVERIFY(second->grab().save(
                QDir(dir).filePath(QStringLiteral("screenshot-myself-pillars-%1.png").arg(lang))));
        }
        // Sets English back, so later tests start in it.
        setLang(QStringLiteral("en"));
    }
};

// Builds the application and runs the slots; given a slot name as an argument, as the child run
// does, it runs only that slot.
QTEST_MAIN(TestMyself)
#include "test_myself.moc"
