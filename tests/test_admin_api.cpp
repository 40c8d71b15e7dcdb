/*
 * Tests AdminApi against a scripted local server. Sign-in takes two requests: a login that must
 * return a usable token, then a check of the owner record, sent with the token as the session
 * cookie. The slots cover the code step, how replies turn into objects or AdminError, the session
 * cookie on reads and writes, sign-out, and how long a session lasts. They also check that a
 * client dropped mid-request resumes its callers, that redirects count as refusals, and which TLS
 * roots a client trusts. A SignInResult holding no value means success; otherwise it holds the
 * failure text or an "mfa:" token.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "platform/module_state.h"
#include "platform/services.h"
#include "platform/timeouts.h"
#include "redirect_targets.h"
#include "scripted_server.h"
#include "services/admin_api.h"
#include "services/client_io.h"
#include "under_wine.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using Answer = ScriptedServer::Answer;

namespace {

const QString kLogin = QStringLiteral("/api/v1/auth/login");
const QString kMfa = QStringLiteral("/api/v1/auth/mfa");
const QString kLogout = QStringLiteral("/api/v1/auth/logout");
const QString kMe = QStringLiteral("/api/v1/admin/me");
// The text expected for any 403, whatever the body says.
const QString kOwner = QStringLiteral("This is for the platform owner only.");

// Reads a root certificate from the system's certificate folder. It returns a null certificate
// when the file cannot be opened, and the test then fails on its null check.
QSslCertificate isrgRoot(const char *name)
{
    QFile file(
        QStringLiteral("/usr/share/ca-certificates/mozilla/%1.crt").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly)) {
        return QSslCertificate();
    }
    return QSslCertificate(file.readAll(), QSsl::Pem);
}

// The outcome of one request. The defaults, not failed and status -1, are what a success leaves in
// place.
struct Caught
{
    bool failed = false;
    int status = -1;
    QString message;
    QJsonObject object;
};

// Turns an AdminError into fields, so table rows can compare success and failure the same way.
// Other exceptions are not caught.
QCoro::Task<Caught> catching(QCoro::Task<QJsonObject> task)
{
    Caught caught;
    try {
        caught.object = co_await std::move(task);
    } catch (const AdminError &error) {
        caught = {true, error.statusCode, error.message, {}};
    }
    co_return caught;
}

} // namespace

class TestAdminApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    ScriptedServer *m_server = nullptr; // the fixture's

    // Each call builds a new client aimed at the fixture's server, with no session.
    std::unique_ptr<AdminApi> api()
    {
        return std::make_unique<AdminApi>(makeClient(), m_server->baseUrl().toString());
    }

    // Scripts both sign-in steps and asserts success, so later requests carry "tok-1" as the
    // session cookie.
    void signInOwner(AdminApi &admin, const QByteArray &token = "tok-1")
    {
        m_server->on(kLogin, Answer::json("{\"token\":\"" + token + "\"}"));
        m_server->on(kMe, Answer::json("{\"user\":{\"username\":\"owner\"}}"));
        QCOMPARE(coro_test::waitFor(admin.signIn(QStringLiteral("owner"), QStringLiteral("pw"))),
                 SignInResult());
    }

private slots:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        // Each slot gets a new fixture and server, so scripted answers and request logs do not
        // carry over.
        m_server = &m_app->serve();
    }
    void cleanup() { m_app.reset(); }

    void signIn_data()
    {
        QTest::addColumn<Answer>("login");
        QTest::addColumn<Answer>("me");
        QTest::addColumn<SignInResult>("result");
        QTest::addColumn<bool>("meAsked");
        const Answer owner = Answer::json("{\"user\":{\"username\":\"asha\"}}");
        const Answer token = Answer::json("{\"token\":\"t-9\"}");
        // A usable token leads to the owner check, and the owner check is asked for only then.
        QTest::newRow("owner") << token << owner << SignInResult() << true;
        // A JSON true asks for the code step. The result carries the two-step token after "mfa:",
        // and no check follows.
        QTest::newRow("code asked") << Answer::json("{\"mfa_required\":true,\"mfa_token\":\"m-1\"}")
                                    << owner << SignInResult(QStringLiteral("mfa:m-1")) << false;
        // The string "true" is not a JSON true, so it counts as a failed sign-in.
        QTest::newRow("code asked as text")
            << Answer::json("{\"mfa_required\":\"true\",\"mfa_token\":\"m-1\"}") << owner
            << SignInResult(QStringLiteral("Could not sign in.")) << false;
        QTest::newRow("401 with error")
            << Answer::json("{\"error\":\"Wrong user name or password.\"}", 401) << owner
            << SignInResult(QStringLiteral("Wrong user name or password.")) << false;
        // A 403 with no body shows the owner-only text.
        QTest::newRow("403 without body")
            << Answer::withStatus(403) << owner << SignInResult(kOwner) << false;
        // A non-JSON error body is replaced by a generic text that includes the status.
        QTest::newRow("500 html") << Answer::text("<html><body>Bad gateway</body></html>", 500)
                                  << owner
                                  << SignInResult(QStringLiteral("Something went wrong (500)."))
                                  << false;
        QTest::newRow("200 nothing useful")
            << Answer::json("{}") << owner << SignInResult(QStringLiteral("Could not sign in."))
            << false;
        QTest::newRow("200 not json")
            << Answer::text("ok") << owner << SignInResult(QStringLiteral("Could not sign in."))
            << false;
        // A 403 from the owner check shows the owner-only text, even when its body has another
        // error.
        QTest::newRow("not the owner")
            << token << Answer::withStatus(403) << SignInResult(kOwner) << true;
        QTest::newRow("not the owner, other text")
            << token << Answer::json("{\"error\":\"Admins only\"}", 403) << SignInResult(kOwner)
            << true;
        // A 401 from the owner check passes on that reply's error text.
        QTest::newRow("check 401") << token << Answer::json("{\"error\":\"Session ended.\"}", 401)
                                   << SignInResult(QStringLiteral("Session ended.")) << true;
        QTest::newRow("check without user")
            << token << Answer::json("{\"ok\":true}")
            << SignInResult(QStringLiteral("Could not sign in.")) << true;
        // The token must be a non-empty string. Null, a number and an empty string all fail
        // without a check.
        QTest::newRow("null token") << Answer::json("{\"token\":null}") << owner
                                    << SignInResult(QStringLiteral("Could not sign in.")) << false;
        QTest::newRow("number token")
            << Answer::json("{\"token\":12}") << owner
            << SignInResult(QStringLiteral("Could not sign in.")) << false;
        QTest::newRow("empty token") << Answer::json("{\"token\":\"\"}") << owner
                                     << SignInResult(QStringLiteral("Could not sign in.")) << false;
        // A token holding CR LF is refused, so it can never be placed in a header.
        QTest::newRow("token that would add a header")
            << Answer::json("{\"token\":\"a\\r\\nX-Evil: 1\"}") << owner
            << SignInResult(QStringLiteral("Could not sign in.")) << false;
    }
    void signIn()
    {
        QFETCH(Answer, login);
        QFETCH(Answer, me);
        QFETCH(SignInResult, result);
        QFETCH(bool, meAsked);
        m_server->on(kLogin, login);
        m_server->on(kMe, me);
        auto admin = api();
        // The password has spaces around it, and the body below must keep them.
        QCOMPARE(coro_test::waitFor(admin->signIn(QStringLiteral("asha"), QStringLiteral(" pw "))),
                 result);
        // A token is kept only after a full success, and so is the name.
        QCOMPARE(admin->token().has_value(), !result.has_value());
        QCOMPARE(admin->username(), result ? std::nullopt : std::optional(QStringLiteral("asha")));

        const ScriptedServer::Request sent = m_server->requests(kLogin).value(0);
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // The login carries no Cookie and no Accept header. The check below carries both.
        QVERIFY(!sent.hasHeader("Cookie"));
        QVERIFY(!sent.hasHeader("Accept"));
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(body.value(QStringLiteral("username")).toString(), QStringLiteral("asha"));
        QCOMPARE(body.value(QStringLiteral("password")).toString(), QStringLiteral(" pw "));

        // Failed logins never reach the owner check.
        QCOMPARE(m_server->requestCount(kMe), meAsked ? 1 : 0);
        if (meAsked) {
            const ScriptedServer::Request check = m_server->requests(kMe).first();
            // The check sends the login's token as the session cookie.
            QCOMPARE(check.header("Cookie"), QByteArray("kelto_session=t-9"));
            QCOMPARE(check.header("Accept"), QByteArray("application/json"));
        }
    }

    // An owner record without a name in text signs in with no name, never "null".
    void ownerWithoutATextNameHasNoName_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::newRow("absent") << QByteArray("{}");
        QTest::newRow("null") << QByteArray("{\"username\":null}");
        QTest::newRow("number") << QByteArray("{\"username\":7}");
    }
    // The name comes from the check's reply, not from the typed user name, so a missing text name
    // leaves none.
    void ownerWithoutATextNameHasNoName()
    {
        QFETCH(QByteArray, user);
        m_server->on(kLogin, Answer::json("{\"token\":\"t-9\"}"));
        m_server->on(kMe, Answer::json("{\"user\":" + user + "}"));
        auto admin = api();
        QCOMPARE(coro_test::waitFor(admin->signIn(QStringLiteral("asha"), QStringLiteral("pw"))),
                 SignInResult());
        QVERIFY(admin->token());
        QCOMPARE(admin->username(), std::nullopt);
    }

    void codeStepSendsTheTwoStepToken()
    {
        m_server->on(kMfa, Answer::json("{\"token\":\"t-2\"}"));
        m_server->on(kMe, Answer::json("{\"user\":{\"username\":\"asha\"}}"));
        auto admin = api();
        QCOMPARE(coro_test::waitFor(admin->mfa(QStringLiteral("m-1"), QStringLiteral("123456"))),
                 SignInResult());
        const QJsonObject body =
            QJsonDocument::fromJson(m_server->requests(kMfa).value(0).body).object();
        // The body holds just the two-step token and the code.
        QCOMPARE(body, (QJsonObject{{QStringLiteral("mfa_token"), QStringLiteral("m-1")},
                                    {QStringLiteral("code"), QStringLiteral("123456")}}));
        // The token from the code step's reply becomes the session.
        QCOMPARE(admin->token(), std::optional(QStringLiteral("t-2")));
    }

    void replies_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QJsonObject>("object");
        const QJsonObject one{{QStringLiteral("n"), 1}};
        // A JSON object comes back as it is.
        QTest::newRow("200 object") << Answer::json("{\"n\":1}") << false << -1 << QString() << one;
        QTest::newRow("204 empty")
            << Answer::withStatus(204) << false << -1 << QString() << QJsonObject();
        // A 200 whose body is not an object gives an empty object, not a failure.
        QTest::newRow("200 list is empty")
            << Answer::json("[1,2]") << false << -1 << QString() << QJsonObject();
        // A body that is not valid UTF-8 also gives an empty object.
        QTest::newRow("200 not utf-8")
            << Answer::json("{\"n\":\"\xff\"}") << false << -1 << QString() << QJsonObject();
        QTest::newRow("403 plain")
            << Answer::withStatus(403) << true << 403 << kOwner << QJsonObject();
        // An "error" field becomes the message, with the reply's status.
        QTest::newRow("404 error") << Answer::json("{\"error\":\"No such store.\"}", 404) << true
                                   << 404 << QStringLiteral("No such store.") << QJsonObject();
        QTest::newRow("502 plain")
            << Answer::text("bad", 502) << true << 502
            << QStringLiteral("Something went wrong (502).") << QJsonObject();
        // With no reply, the status is 0 and the unreachable text is used once the shortened
        // timeout ends.
        QTest::newRow("no answer")
            << Answer::noAnswer() << true << 0 << clientio::unreachableText() << QJsonObject();
    }
    void replies()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, failed);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QJsonObject, object);
        timeouts::setDivisorForTest(400); // 40 s become 100 ms
        // get() adds its path to the admin prefix, so "/stores" is served from this path.
        m_server->on(QStringLiteral("/api/v1/admin/stores"), answer);
        auto admin = api();
        const Caught caught = coro_test::waitFor(catching(admin->get(QStringLiteral("/stores"))));
        QCOMPARE(caught.failed, failed);
        QCOMPARE(caught.status, status);
        QCOMPARE(caught.message, message);
        QCOMPARE(caught.object, object);
    }

    void postSendsItsBodyWithTheSession()
    {
        auto admin = api();
        signInOwner(*admin);
        m_server->on(QStringLiteral("/api/v1/admin/codes"),
                     Answer::json("{\"message\":\"Saved\"}"));
        const Caught caught = coro_test::waitFor(
            catching(admin->post(QStringLiteral("/codes?x=1"),
                                 QJsonObject{{QStringLiteral("code"), QStringLiteral("A")}})));
        QCOMPARE(caught.object.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Saved"));
        const ScriptedServer::Request sent =
            m_server->requests(QStringLiteral("/api/v1/admin/codes")).value(0);
        // A query string inside the post path stays on the request.
        QCOMPARE(sent.query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
        QCOMPARE(QJsonDocument::fromJson(sent.body).object().value(QStringLiteral("code")),
                 QJsonValue(QStringLiteral("A")));
        // Posts carry the session cookie of the earlier sign-in.
        QCOMPARE(sent.header("Cookie"), QByteArray("kelto_session=tok-1"));
    }

    void signOutSendsTheEndingCookieThenNone()
    {
        auto admin = api();
        signInOwner(*admin);
        m_server->on(kLogout, Answer::json("{}"));
        m_server->on(QStringLiteral("/api/v1/admin/overview"), Answer::json("{\"a\":1}"));
        // Clears the token and name at once, before the logout request is answered.
        admin->signOut();
        QVERIFY(!admin->token());
        QVERIFY(!admin->username());
        // A read after sign-out goes out without a session.
        coro_test::waitFor(catching(admin->get(QStringLiteral("/overview"))));
        // The logout request is sent on its own, so the count is polled.
        QTRY_COMPARE(m_server->requestCount(kLogout), 1);
        // Logout carries the cookie of the session it ends.
        QCOMPARE(m_server->requests(kLogout).first().header("Cookie"),
                 QByteArray("kelto_session=tok-1"));
        QVERIFY(!m_server->requests(QStringLiteral("/api/v1/admin/overview"))
                     .first()
                     .hasHeader("Cookie"));
    }

    void refusedReadKeepsTheSession()
    {
        auto admin = api();
        signInOwner(*admin);
        m_server->on(QStringLiteral("/api/v1/admin/people"), Answer::withStatus(401));
        // A 401 on a read fails that read, but the session stays.
        QVERIFY(coro_test::waitFor(catching(admin->get(QStringLiteral("/people")))).failed);
        QCOMPARE(admin->token(), std::optional(QStringLiteral("tok-1")));
    }

    void sessionLastsTheRunNotARestart()
    {
        m_server->on(kLogin, Answer::json("{\"token\":\"tok-r\"}"));
        m_server->on(kMe, Answer::json("{\"user\":{\"username\":\"owner\"}}"));
        // adminApi() is the shared client, the one the console uses.
        QCOMPARE(
            coro_test::waitFor(adminApi().signIn(QStringLiteral("owner"), QStringLiteral("p"))),
            SignInResult());
        // Leaving the console and opening it again reaches the same client.
        QCOMPARE(adminApi().token(), std::optional(QStringLiteral("tok-r")));
        QCOMPARE(adminApi().username(), std::optional(QStringLiteral("owner")));
        QVERIFY(m_app->prefs.keys().isEmpty()); // nothing of the session is stored
        moduleState::resetAllForTest();         // a new process
        // After the reset, the shared client starts with no session.
        QVERIFY(!adminApi().token());
        QVERIFY(!adminApi().username());
    }

    void closingWhileASignInIsPendingIsSafe()
    {
        m_server->on(kLogin, Answer::noAnswer());
        auto admin = api();
        auto pending = admin->signIn(QStringLiteral("owner"), QStringLiteral("p"));
        // Waits until the login is in flight, so the client is dropped while the request is
        // pending.
        QTRY_COMPARE(m_server->requestCount(kLogin), 1);
        admin.reset(); // the callers resume with the unreachable text, nothing dangles
        // The pending sign-in resumes with the unreachable text.
        QCOMPARE(coro_test::waitFor(std::move(pending)), SignInResult(clientio::unreachableText()));
    }

    // A redirect is a refusal: the password of a sign-in and the session cookie of a read stay
    // with the origin, and no redirect turns a refused action into a success.
    void redirectsAreRefusals_data() { RedirectTargets::addRows(); }
    // Rows from RedirectTargets supply a redirect status and a target kind.
    void redirectsAreRefusals()
    {
        QFETCH(int, status);
        QFETCH(int, target);
        ScriptedServer origin;
        // The origin listens with TLS, and its test certificate authority is trusted for this
        // slot.
        QVERIFY(origin.listen(true));
        clientio::setExtraRootsForTest({ScriptedServer::testCaCertificate()});
        RedirectTargets targets;
        // Builds a redirect with the row's status to a target that RedirectTargets builds from the
        // origin, the row's target kind and the path.
        const auto elsewhere = [&](const QString &path) {
            return Answer::redirect(targets.location(origin, target, path), status);
        };
        origin.on(kLogin, elsewhere(QStringLiteral("/landing")));
        origin.on(QStringLiteral("/landing"), Answer::json("{\"token\":\"tok-2\"}"));
        AdminApi admin(makeClient(), origin.baseUrl().toString());
        // A redirect fails with the text for its own status.
        const QString refused = clientio::statusText(status);
        QCOMPARE(coro_test::waitFor(admin.signIn(QStringLiteral("owner"), QStringLiteral("pw"))),
                 SignInResult(refused));
        // Even though the landing path would hand out a token, none is kept.
        QVERIFY(!admin.token());

        origin.on(kLogin, Answer::json("{\"token\":\"tok-1\"}"));
        origin.on(kMe, Answer::json("{\"user\":{\"username\":\"owner\"}}"));
        QCOMPARE(coro_test::waitFor(admin.signIn(QStringLiteral("owner"), QStringLiteral("pw"))),
                 SignInResult());
        // A signed-in post redirected the same way fails as well, with the same status and text.
        origin.on(QStringLiteral("/api/v1/admin/approve"), elsewhere(QStringLiteral("/landing")));
        const Caught action = coro_test::waitFor(
            catching(admin.post(QStringLiteral("/approve"), QJsonObject{{"id", 1}})));
        QVERIFY(action.failed);
        QCOMPARE(action.status, status);
        QCOMPARE(action.message, refused);

        // No request reached any redirect target, neither elsewhere nor on the origin's landing
        // path.
        QVERIFY(targets.elsewhere().isEmpty());
        QCOMPARE(origin.requestCount(QStringLiteral("/landing")), 0);
    }

    void tlsTrustsOnlyItsOwnRoots()
    {
        // Under Wine the test certificate authority is trusted anyway, so the refusal below could
        // not be seen.
        if (underWine()) {
            QSKIP(kWineTrustsTheTestCa);
        }
        ScriptedServer tls;
        QVERIFY(tls.listen(true));
        tls.on(QStringLiteral("/api/v1/admin/overview"), Answer::json("{\"a\":1}"));
        // A client without the extra root refuses the test certificate and fails as unreachable,
        // with status 0.
        AdminApi plain(makeClient(), tls.baseUrl().toString());
        const Caught refused = coro_test::waitFor(catching(plain.get(QStringLiteral("/overview"))));
        QVERIFY(refused.failed);
        QCOMPARE(refused.status, 0);
        QCOMPARE(refused.message, clientio::unreachableText());

        // Once the test certificate authority is an extra root, a new client reads the same
        // server.
        clientio::setExtraRootsForTest({ScriptedServer::testCaCertificate()});
        AdminApi trusting(makeClient(), tls.baseUrl().toString());
        QCOMPARE(coro_test::waitFor(catching(trusting.get(QStringLiteral("/overview")))).object,
                 (QJsonObject{{QStringLiteral("a"), 1}}));
    }

    void isrgRootsOnlyInTheServiceClients()
    {
        const QSslCertificate x1 = isrgRoot("ISRG_Root_X1");
        const QSslCertificate x2 = isrgRoot("ISRG_Root_X2");
        // Both roots must be present in the system folder for the comparisons below.
        QVERIFY(!x1.isNull() && !x2.isNull());
        // The app carries its own copies: a system without them still trusts them here.
        QFile carried(QStringLiteral(":/certs/isrg-root-x2.pem"));
        QVERIFY(carried.open(QIODevice::ReadOnly));
        // The bundled copy must match the system's X2 certificate byte for byte.
        QCOMPARE(QSslCertificate(carried.readAll(), QSsl::Pem), x2);
        // Windows lists the system's roots here, which may hold them already.
        const QList<QSslCertificate> processRoots =
            QSslConfiguration::defaultConfiguration().caCertificates();
        const auto client = makeClient();
        // Clients from makeClient carry their own TLS configuration.
        QVERIFY(client->tlsConfiguration());
        const QList<QSslCertificate> roots = client->tlsConfiguration()->caCertificates();
        QVERIFY(roots.contains(x1));
        QVERIFY(roots.contains(x2));
        // The client checks the server's certificate against these roots.
        QCOMPARE(client->tlsConfiguration()->peerVerifyMode(), QSslSocket::VerifyPeer);
        // The process-wide configuration and the app's ordinary client are left as they were.
        QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(), processRoots);
        HttpClient ordinary;
        // A plain HttpClient has no TLS configuration of its own, so the extra roots stay with
        // clients from makeClient.
        QVERIFY(!ordinary.tlsConfiguration());
    }
};

QTEST_MAIN(TestAdminApi)
#include "test_admin_api.moc"
