/*
 * These tests check the low-level fetch call against a scripted local server. They cover how each
 * kind of reply maps to an outcome and status, that a refused status keeps its JSON body, and that
 * redirects leaving the origin are refused. They also cover that an oversized head is rejected and
 * that the minute stamp replaces a query value. init() gives each test function a new fixture and
 * cleanup() releases it. get() always asks for /r, so each test scripts its answer on that path
 * first.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "platform/fetch.h"
#include "platform/timeouts.h"
#include "redirect_targets.h"
#include "scripted_server.h"

#include <QTest>

using Answer = ScriptedServer::Answer;

class TestFetch : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    // This points into m_app's fixture and is valid only while that fixture lives. init() sets it
    // again before every test.
    ScriptedServer *m_server = nullptr; // the fixture's

    fetch::Result get(fetch::Expect expect, bool anySuccess = false)
    {
        fetch::Request request;
        request.url = m_server->baseUrl().resolved(QUrl(QStringLiteral("/r")));
        request.expect = expect;
        request.anySuccess = anySuccess;
        // The limit is 64 bytes. The "body over its limit" row sends 65 to cross it by one and
        // expects Network with status 0.
        request.maxBodyBytes = 64;
        return coro_test::waitFor(fetch::send(request));
    }

private slots:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        m_server = &m_app->serve();
    }
    void cleanup() { m_app.reset(); }

    void outcomes_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<fetch::Expect>("expect");
        QTest::addColumn<bool>("anySuccess");
        QTest::addColumn<fetch::Outcome>("outcome");
        QTest::addColumn<int>("status");
        using E = fetch::Expect;
        using O = fetch::Outcome;
        QTest::newRow("200 object")
            << Answer::json("{\"a\":1}") << E::Object << false << O::Ok << 200;
        QTest::newRow("200 list") << Answer::json("[1]") << E::List << false << O::Ok << 200;
        QTest::newRow("404") << Answer::withStatus(404, "{}") << E::Object << false << O::HttpStatus
                             << 404;
        // A 201 is refused unless anySuccess is set. The next row differs only in that flag and
        // gets Ok.
        QTest::newRow("201 refused by default")
            << Answer::withStatus(201, "{}") << E::Object << false << O::HttpStatus << 201;
        QTest::newRow("201 taken as success")
            << Answer::withStatus(201, "{}") << E::Object << true << O::Ok << 201;
        QTest::newRow("not UTF-8")
            << Answer::json("{\"a\":\"\xff\"}") << E::Object << false << O::NotUtf8 << 200;
        QTest::newRow("not JSON") << Answer::json("{\"a\":") << E::Object << false << O::NotJson
                                  << 200;
        QTest::newRow("list where an object is expected")
            << Answer::json("[]") << E::Object << false << O::WrongShape << 200;
        QTest::newRow("scalar where a list is expected")
            << Answer::json("5") << E::List << false << O::WrongShape << 200;
        QTest::newRow("any JSON") << Answer::json("\"x\"") << E::Json << false << O::Ok << 200;
        // Text and Bytes skip parsing and decoding, so a broken body still comes back Ok.
        QTest::newRow("text is not parsed")
            << Answer::json("{") << E::Text << false << O::Ok << 200;
        QTest::newRow("bytes are not decoded")
            << Answer::json("\xff\xfe") << E::Bytes << false << O::Ok << 200;
        QTest::newRow("body over its limit")
            << Answer::json(QByteArray(65, 'x')) << E::Bytes << false << O::Network << 0;
        QTest::newRow("never answers")
            << Answer::noAnswer() << E::Object << false << O::Timeout << 0;
    }
    void outcomes()
    {
        QFETCH(Answer, answer);
        QFETCH(fetch::Expect, expect);
        QFETCH(bool, anySuccess);
        QFETCH(fetch::Outcome, outcome);
        QFETCH(int, status);
        // Only the reply that never comes waits for the time-out (20 s becomes 100 ms); every
        // other row keeps the real one, which a slow (sanitized) run may need.
        timeouts::setDivisorForTest(answer.never ? 200 : 1);
        m_server->on(QStringLiteral("/r"), answer);
        const fetch::Result result = get(expect, anySuccess);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.status, status);
    }

    void refusedStatusKeepsItsJsonForTheErrorText()
    {
        m_server->on(QStringLiteral("/r"),
                     Answer::withStatus(401, "{\"error\":\"Wrong password\"}"));
        const fetch::Result result = get(fetch::Expect::Object);
        QCOMPARE(result.outcome, fetch::Outcome::HttpStatus);
        // The body of a refused status is still parsed, so object() can supply the server's error
        // message.
        QCOMPARE(result.object().value("error").toString(), QStringLiteral("Wrong password"));
    }

    // The app's client follows a redirect within its origin only: nothing it sends reaches
    // another host, and https is never given up.
    void redirectsStayWithinTheOrigin_data() { RedirectTargets::addRows(); }
    void redirectsStayWithinTheOrigin()
    {
        QFETCH(int, status);
        QFETCH(int, target);
        // This replaces the fixture from init() with one serving TLS. m_server is not used in this
        // test.
        m_app = std::make_unique<AppFixture>();
        ScriptedServer &origin = m_app->serve(true);
        RedirectTargets targets;
        origin.on(
            QStringLiteral("/r"),
            Answer::redirect(targets.location(origin, target, QStringLiteral("/landing")), status));
        origin.on(QStringLiteral("/landing"), Answer::json("{\"landed\":true}"));
        fetch::Request request;
        request.url = origin.url(QStringLiteral("/r"));
        // The cookie rides along so that any request reaching another host would carry it.
        // targets.elsewhere() must stay empty in every row.
        request.headers = {{"Cookie", "secret=1"}};
        const fetch::Result result = coro_test::waitFor(fetch::send(request));
        QVERIFY(targets.elsewhere().isEmpty());
        // Only a same-origin target reaches /landing. Every other target ends as Network, with
        // /landing never asked for.
        if (target == RedirectTargets::SameOrigin) {
            QCOMPARE(result.outcome, fetch::Outcome::Ok);
            QCOMPARE(origin.requestCount(QStringLiteral("/landing")), 1);
        } else {
            QCOMPARE(result.outcome, fetch::Outcome::Network);
            QCOMPARE(origin.requestCount(QStringLiteral("/landing")), 0);
        }
    }

    // A reply whose head alone is larger than any real one is no reply.
    void oversizedHeadIsRefused_data()
    {
        QTest::addColumn<int>("headerBytes");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ordinary") << 1000 << true;
        QTest::newRow("over 64 KiB") << 70 * 1024 << false;
        QTest::newRow("a mebibyte") << 1024 * 1024 << false;
    }
    void oversizedHeadIsRefused()
    {
        QFETCH(int, headerBytes);
        QFETCH(bool, accepted);
        timeouts::setDivisorForTest(10); // the toolkit may stall on a huge head: 2 s at most
        Answer answer = Answer::json("{}");
        // In lines of 1000 bytes, as a server would send many cookies.
        for (int sent = 0; sent < headerBytes; sent += 1000) {
            answer =
                answer.withHeader("X-Filler-" + QByteArray::number(sent), QByteArray(1000, 'a'));
        }
        m_server->on(QStringLiteral("/r"), answer);
        QCOMPARE(get(fetch::Expect::Object).ok(), accepted);
    }

    void minuteStampReplacesAnOlderOne()
    {
        // The stamp must equal the fixture clock's whole minutes since the epoch. t=1 is replaced
        // in place while app=hub keeps its position.
        const qint64 minutes = m_app->clock.now().toSecsSinceEpoch() / 60;
        const QUrl stamped = fetch::withMinuteStamp(QUrl("http://h/p?app=hub&t=1"));
        QCOMPARE(stamped.query(), QStringLiteral("app=hub&t=%1").arg(minutes));
    }
};

QTEST_GUILESS_MAIN(TestFetch)
#include "test_fetch.moc"
