/*
 * Tests ScriptedServer, the local HTTP and HTTPS server that other tests script per path. A script
 * can be a fixed Answer, a sequence of answers, a handler or a fallback, and the server records
 * each request it receives. One server member is reused for every test. init clears its scripts
 * and log and starts listening again, with a fresh QNetworkAccessManager that uses no proxy.
 * cleanup destroys the manager before closing the server. Tests issue real requests through get or
 * a raw QTcpSocket, then check status, headers, body, timing, connection reuse and the request
 * log.
 */
#include "coro_test.h"
#include "scripted_server.h"
#include "under_wine.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <chrono>
#include <memory>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

using namespace std::chrono_literals;
using Answer = ScriptedServer::Answer;

namespace {

// Runs the event loop until the reply finishes; QTRY_ polling would add up to 50 ms a step.
bool finish(QNetworkReply *reply, int timeoutMs = 10000)
{
    // A reply that has already finished will not emit finished again, so without this check the
    // spy would wait out the whole time-out and report failure.
    if (reply->isFinished()) {
        return true;
    }
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return finished.wait(timeoutMs);
}

} // namespace

class TestScriptedServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void piecesArriveSeparately();
    void headArrivesBeforeBodyAfterPause();
    void delayedAnswerComesLater();
    void neverAnswersUntilTheClientGivesUp();
    void brokenAnswers_data();
    void brokenAnswers();
    void tls_data();
    void tls();
    void streamsLargeBodiesWithBoundedBuffering_data();
    void streamsLargeBodiesWithBoundedBuffering();
    void recordsRequests();
    void ranges_data();
    void ranges();
    void keepAlive_data();
    void keepAlive();
    void rawRequests_data();
    void rawRequests();
    void sequencesHandlersAndFallback();
    void destructionDropsPendingAnswers();
    void reopenedServerAnswersAtTheSameAddress();
    void waitForRunsCoroutines();

private:
    QNetworkReply *get(const QUrl &url, bool trustTestCa = false);

    std::unique_ptr<QNetworkAccessManager> m_nam;
    ScriptedServer m_server;
};

void TestScriptedServer::init()
{
    m_nam = std::make_unique<QNetworkAccessManager>();
    // Bypassing any system proxy keeps requests on the local socket, so the server sees them
    // directly.
    m_nam->setProxy(QNetworkProxy::NoProxy);
    m_server.clearScripts();
    m_server.clearLog();
    QVERIFY(m_server.listen());
}

void TestScriptedServer::cleanup()
{
    m_nam.reset();
    m_server.close();
}

QNetworkReply *TestScriptedServer::get(const QUrl &url, bool trustTestCa)
{
    QNetworkRequest request(url);
    if (trustTestCa) {
        // Without this configuration the client does not trust the test CA, which is what the
        // untrusted TLS row relies on.
        request.setSslConfiguration(ScriptedServer::clientSslConfiguration());
    }
    QNetworkReply *reply = m_nam->get(request);
    // Parenting each reply to the test object means it is deleted along with the test object, so
    // tests never delete replies by hand.
    reply->setParent(this);
    return reply;
}

void TestScriptedServer::answers_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentLength"); // empty: no header

    QTest::newRow("json") << Answer::json(R"({"a":1})") << 200 << QByteArray("OK")
                          << QByteArray(R"({"a":1})") << QByteArray("7");
    QTest::newRow("error with own reason")
        << Answer{.status = 503, .reason = "Busy Now", .body = "later"} << 503
        << QByteArray("Busy Now") << QByteArray("later") << QByteArray("5");
    QTest::newRow("no content length")
        << Answer{.body = "until close", .contentLength = false} << 200 << QByteArray("OK")
        << QByteArray("until close") << QByteArray();
    QTest::newRow("chunked transfer encoding")
        << Answer{.body = "framed", .chunkedEncoding = true} << 200 << QByteArray("OK")
        << QByteArray("framed") << QByteArray();
    // Each pair is a piece and the pause before it is sent. The empty piece sends nothing, and the
    // announced length of 5 is the sum of "ab", "cd" and "e".
    QTest::newRow("pieces with length")
        << Answer::inChunks({{"ab", 0}, {"cd", 5}, {"", 5}, {"e", 0}}) << 200 << QByteArray("OK")
        << QByteArray("abcde") << QByteArray("5");
    QTest::newRow("pieces without length")
        << Answer::inChunks({{"ab", 0}, {"cd", 5}}, false) << 200 << QByteArray("OK")
        << QByteArray("abcd") << QByteArray();
    QTest::newRow("no content") << Answer::withStatus(204) << 204 << QByteArray("No Content")
                                << QByteArray() << QByteArray();
    QTest::newRow("streamed") << Answer::pattern(300'000) << 200 << QByteArray("OK")
                              << ScriptedServer::patternBytes(0, 300'000) << QByteArray("300000");
    // A Content-Length given by the script replaces the computed header instead of adding a second
    // one.
    QTest::newRow("header given replaces the length")
        << Answer::text("abc").withHeader("Content-Length", "3") << 200 << QByteArray("OK")
        << QByteArray("abc") << QByteArray("3");
}

void TestScriptedServer::answers()
{
    QFETCH(Answer, answer);
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentLength);

    // Every row also gets an extra header. The request carries a query, so path matching has to
    // ignore it.
    m_server.on("/thing", answer.withHeader("X-Extra", "yes"));
    QNetworkReply *reply = get(m_server.url("/thing?x=1"));
    QVERIFY(finish(reply));

    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(), reason);
    QCOMPARE(reply->readAll(), body);
    QCOMPARE(reply->rawHeader("Content-Length"), contentLength);
    QCOMPARE(reply->rawHeader("X-Extra"), QByteArray("yes"));
}

void TestScriptedServer::piecesArriveSeparately()
{
    m_server.on("/slow", Answer::inChunks({{"one", 0}, {"two", 40}, {"three", 40}}, false));
    QNetworkReply *reply = get(m_server.url("/slow"));
    QList<QByteArray> reads;
    connect(reply, &QNetworkReply::readyRead, this, [&] { reads.append(reply->readAll()); });
    QVERIFY(finish(reply));

    QCOMPARE(reads.join(), QByteArray("onetwothree"));
    // The client saw a proper prefix before the rest came.
    QVERIFY2(reads.size() >= 2, qPrintable(QString::number(reads.size())));
    // The first read must be shorter than all 11 bytes, which proves that the 40 ms pauses reached
    // the client as separate reads.
    QVERIFY(reads.first().size() < 11);
}

void TestScriptedServer::headArrivesBeforeBodyAfterPause()
{
    m_server.on("/head", Answer{.body = "body", .pauseAfterHeadMs = 50});
    QNetworkReply *reply = get(m_server.url("/head"));
    bool bodyWithHead = true;
    connect(reply, &QNetworkReply::metaDataChanged, this,
            [&] { bodyWithHead = reply->bytesAvailable() > 0 || reply->isFinished(); });
    QVERIFY(finish(reply));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QVERIFY(!bodyWithHead);
    QCOMPARE(reply->readAll(), QByteArray("body"));
}

void TestScriptedServer::delayedAnswerComesLater()
{
    m_server.on("/late", Answer::text("late").withDelay(60));
    m_server.on("/soon", Answer::text("soon"));
    QList<QByteArray> finished;
    for (QNetworkReply *reply : {get(m_server.url("/late")), get(m_server.url("/soon"))}) {
        connect(reply, &QNetworkReply::finished, this,
                [&finished, reply] { finished.append(reply->readAll()); });
    }
    // /late is delayed by 60 ms, so /soon finishes first even though it was requested second.
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished, (QList<QByteArray>{"soon", "late"}));
}

void TestScriptedServer::neverAnswersUntilTheClientGivesUp()
{
    m_server.on("/hang", Answer::noAnswer());
    QNetworkReply *reply = get(m_server.url("/hang"));
    QTRY_COMPARE(m_server.requestCount("/hang"), 1);
    // A no-answer script keeps the connection open and silent, holding it until the client gives
    // up.
    QCOMPARE(m_server.openConnections(), 1);

    // The client's own time-out, shortened.
    QTimer::singleShot(30, reply, &QNetworkReply::abort);
    QVERIFY(finish(reply));
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    // Once the client aborts, the server has to notice the closed socket and stop counting the
    // connection.
    QTRY_COMPARE(m_server.openConnections(), 0);
}

void TestScriptedServer::brokenAnswers_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QNetworkReply::NetworkError>("error");

    QTest::newRow("dropped") << Answer::dropConnection() << QNetworkReply::RemoteHostClosedError;
    QTest::newRow("dropped after a delay")
        << Answer::dropConnection().withDelay(20) << QNetworkReply::RemoteHostClosedError;
    QTest::newRow("shorter than announced")
        << Answer::truncated("abc", 10) << QNetworkReply::RemoteHostClosedError;
    QTest::newRow("generator runs dry")
        << Answer::stream(100, [](qint64 offset) { return offset < 50 ? "x" : QByteArray(); })
        << QNetworkReply::RemoteHostClosedError;
}

void TestScriptedServer::brokenAnswers()
{
    QFETCH(Answer, answer);
    QFETCH(QNetworkReply::NetworkError, error);

    m_server.on("/broken", answer);
    QNetworkReply *reply = get(m_server.url("/broken"));
    QVERIFY(finish(reply));
    QCOMPARE(reply->error(), error);
}

void TestScriptedServer::tls_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("trustTestCa");

    QTest::newRow("by name, trusted") << "localhost" << true;
    QTest::newRow("by address, trusted") << "127.0.0.1" << true;
    QTest::newRow("untrusted") << "localhost" << false;
}

void TestScriptedServer::tls()
{
    QFETCH(QString, host);
    QFETCH(bool, trustTestCa);
    // The untrusted row is skipped under Wine because a handshake failure is not expected there.
    if (!trustTestCa && underWine()) {
        QSKIP(kWineTrustsTheTestCa);
    }

    QVERIFY(m_server.listen(true));
    // The base URL always names localhost. The trusted rows show that the certificate is accepted
    // both by that name and by 127.0.0.1.
    QCOMPARE(m_server.baseUrl().toString(),
             QStringLiteral("https://localhost:%1").arg(m_server.port()));
    m_server.on("/secure", Answer::json("{}"));
    QUrl url = m_server.url("/secure");
    url.setHost(host);
    QNetworkReply *reply = get(url, trustTestCa);
    QSignalSpy sslErrors(reply, &QNetworkReply::sslErrors);
    QVERIFY(finish(reply));

    if (trustTestCa) {
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("{}"));
        QCOMPARE(m_server.requestCount("/secure"), 1);
    } else {
        QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
        // An untrusted certificate fails the handshake with exactly one sslErrors emission, and no
        // request reaches the log.
        QCOMPARE(sslErrors.size(), 1);
        QCOMPARE(m_server.requestCount(), 0);
    }
}

void TestScriptedServer::streamsLargeBodiesWithBoundedBuffering_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TestScriptedServer::streamsLargeBodiesWithBoundedBuffering()
{
    QFETCH(bool, tls);
    // 48 MiB of pattern bytes are produced on demand in 64 KiB pieces. produced records how far
    // the generator has been asked to go.
    constexpr qint64 size = 48 * 1024 * 1024;
    qint64 produced = 0;
    QVERIFY(m_server.listen(tls));
    m_server.on("/big", Answer::stream(size, [&produced](qint64 offset) {
                    QByteArray piece = ScriptedServer::patternBytes(offset, 64 * 1024);
                    produced = offset + piece.size();
                    return piece;
                }));

    QNetworkReply *reply = get(m_server.url("/big"), tls);
    reply->setReadBufferSize(64 * 1024);
    QTRY_VERIFY(produced > 0);
    // Waiting 50 ms lets the server push as much as the sockets will take while the client's 64
    // KiB read buffer is full.
    QTest::qWait(50);
    // A client that does not read holds the server back: a few MiB of socket buffers at most.
    QVERIFY2(produced < size / 4, qPrintable(QString::number(produced)));

    qint64 received = 0;
    bool intact = true;
    auto drain = [&] {
        const QByteArray bytes = reply->readAll();
        // Each read is compared with the pattern at its own offset, so a gap or a repeated piece
        // anywhere would be caught.
        intact = intact && bytes == ScriptedServer::patternBytes(received, bytes.size());
        received += bytes.size();
    };
    connect(reply, &QNetworkReply::readyRead, this, drain);
    // Draining once by hand collects bytes that arrived before the connect, because no new
    // readyRead may come for them.
    drain();
    // A read buffer size of 0 means unlimited, which lets the rest of the body flow in.
    reply->setReadBufferSize(0);
    QVERIFY(finish(reply, 60000));
    // The last drain picks up bytes that arrived together with finished.
    drain();
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(received, size);
    QVERIFY(intact);
}

void TestScriptedServer::recordsRequests()
{
    QSignalSpy received(&m_server, &ScriptedServer::requestReceived);
    m_server.on("/api/items/a%2Fb", Answer::json("{}", 201));

    QNetworkRequest request(m_server.url("/api/items/a%2Fb?q=two%20words&n=1"));
    request.setRawHeader("X-Token-Kind", "test");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = m_nam->post(request, QByteArray(R"({"name":"Ünï"})"));
    reply->setParent(this);
    QVERIFY(finish(reply));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);

    QCOMPARE(received.size(), 1);
    const auto logged = m_server.requests();
    QCOMPARE(logged.size(), 1);
    const ScriptedServer::Request &r = logged.first();
    QCOMPARE(r.method, QByteArray("POST"));
    // The logged path keeps its percent-encoding, so %2F is not turned into a slash.
    QCOMPARE(r.path, QStringLiteral("/api/items/a%2Fb"));
    QCOMPARE(r.query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("two words"));
    QCOMPARE(r.query.queryItemValue("n"), QStringLiteral("1"));
    // Header lookup ignores case: the request sent X-Token-Kind, and the lookup uses lower case.
    QCOMPARE(r.header("x-token-kind"), QByteArray("test"));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(!r.hasHeader("X-Absent"));
    QCOMPARE(r.body, QByteArray(R"({"name":"Ünï"})"));
    // The requestReceived signal carries the same Request value that the log stores.
    QCOMPARE(received.first().first().value<ScriptedServer::Request>().body, r.body);

    m_server.clearLog();
    QCOMPARE(m_server.requestCount(), 0);
}

void TestScriptedServer::ranges_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<QByteArray>("ifRange");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentRange");

    // withRanges makes the answer honour Range and If-Range headers. The ETag value is what
    // If-Range is compared against.
    const Answer text = Answer::text("0123456789").withHeader("ETag", "\"e1\"").withRanges();
    QTest::newRow("open range") << text << QByteArray("bytes=4-") << QByteArray() << 206
                                << QByteArray("456789") << QByteArray("bytes 4-9/10");
    QTest::newRow("closed range") << text << QByteArray("bytes=2-4") << QByteArray() << 206
                                  << QByteArray("234") << QByteArray("bytes 2-4/10");
    QTest::newRow("same validator") << text << QByteArray("bytes=8-") << QByteArray("\"e1\"") << 206
                                    << QByteArray("89") << QByteArray("bytes 8-9/10");
    // A different If-Range validator means the range is ignored, so the full body comes back with
    // status 200.
    QTest::newRow("other validator") << text << QByteArray("bytes=8-") << QByteArray("\"e0\"")
                                     << 200 << QByteArray("0123456789") << QByteArray();
    // For a 10-byte body, offset 10 is past the end. The answer is 416 with the total size in
    // Content-Range and no body.
    QTest::newRow("past the end") << text << QByteArray("bytes=10-") << QByteArray() << 416
                                  << QByteArray() << QByteArray("bytes */10");
    QTest::newRow("no range asked")
        << text << QByteArray() << QByteArray() << 200 << QByteArray("0123456789") << QByteArray();
    // An answer without withRanges ignores the Range header and sends the whole body with 200.
    QTest::newRow("ranges not offered")
        << Answer::text("0123456789") << QByteArray("bytes=4-") << QByteArray() << 200
        << QByteArray("0123456789") << QByteArray();
    // Ranges also work on a streamed body: starting at 299990 returns the last 10 of 300000 bytes.
    QTest::newRow("streamed") << Answer::pattern(300'000).withRanges()
                              << QByteArray("bytes=299990-") << QByteArray() << 206
                              << ScriptedServer::patternBytes(299'990, 10)
                              << QByteArray("bytes 299990-299999/300000");
}

void TestScriptedServer::ranges()
{
    QFETCH(Answer, answer);
    QFETCH(QByteArray, range);
    QFETCH(QByteArray, ifRange);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentRange);

    m_server.on("/r", answer);
    QNetworkRequest request(m_server.url("/r"));
    if (!range.isEmpty()) {
        request.setRawHeader("Range", range);
    }
    if (!ifRange.isEmpty()) {
        request.setRawHeader("If-Range", ifRange);
    }
    QNetworkReply *reply = m_nam->get(request);
    reply->setParent(this);
    QVERIFY(finish(reply));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(reply->readAll(), body);
    QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
}

void TestScriptedServer::keepAlive_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("sameConnection");

    QTest::newRow("with length") << Answer::text("x") << true;
    QTest::newRow("chunked") << Answer{.body = "x", .chunkedEncoding = true} << true;
    QTest::newRow("streamed") << Answer::pattern(100'000) << true;
    // With no length and no chunking, the end of the body is marked by closing the connection, so
    // it cannot be reused.
    QTest::newRow("without length") << Answer{.body = "x", .contentLength = false} << false;
    QTest::newRow("asks to close") << Answer::text("x").withHeader("Connection", "close") << false;
}

void TestScriptedServer::keepAlive()
{
    QFETCH(Answer, answer);
    QFETCH(bool, sameConnection);

    m_server.on("/k", answer);
    for (int i = 0; i < 2; ++i) {
        QNetworkReply *reply = get(m_server.url("/k"));
        QVERIFY(finish(reply));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
    }
    const auto logged = m_server.requests("/k");
    QSet<int> connections;
    for (const auto &request : logged) {
        connections.insert(request.connection);
    }
    if (sameConnection) {
        QCOMPARE(logged.size(), 2);
        QCOMPARE(connections.size(), 1);
    } else {
        // The client may re-send a request around a closing connection; what matters is
        // that no connection carried a second request.
        QVERIFY(logged.size() >= 2);
        // Each logged request must come on its own connection: the number of distinct connection
        // ids equals the number of requests.
        QCOMPARE(connections.size(), logged.size());
    }
}

void TestScriptedServer::rawRequests_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("logged"); // "METHOD path body" per request
    QTest::addColumn<QByteArray>("responseStart");

    // The chunk extension ";x=y" is ignored, the trailer is consumed, and the pipelined GET after
    // it is parsed as a second request. Its query is not logged as part of the path.
    QTest::newRow("pipelined, chunked body")
        << QByteArray("POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "3;x=y\r\nabc\r\n2\r\nde\r\n0\r\nTrailer: t\r\n\r\n"
                      "GET /b?x=1 HTTP/1.1\r\nHost: h\r\n\r\n")
        << QStringList{"POST /a abcde", "GET /b "} << QByteArray("HTTP/1.1 200 OK\r\n");
    // Lines that end with a bare LF are accepted, and Content-Length bounds the body.
    QTest::newRow("body by length, bare LF lines")
        << QByteArray("PUT /c HTTP/1.1\nContent-Length: 4\n\nwxyz") << QStringList{"PUT /c wxyz"}
        << QByteArray("HTTP/1.1 200 OK\r\n");
    // A malformed request line or a negative Content-Length gets a 400 answer, and nothing is
    // logged.
    QTest::newRow("malformed request line") << QByteArray("NONSENSE\r\n\r\n") << QStringList{}
                                            << QByteArray("HTTP/1.1 400 Bad Request\r\n");
    QTest::newRow("bad content length")
        << QByteArray("POST /a HTTP/1.1\r\nContent-Length: -5\r\n\r\n") << QStringList{}
        << QByteArray("HTTP/1.1 400 Bad Request\r\n");
}

void TestScriptedServer::rawRequests()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, logged);
    QFETCH(QByteArray, responseStart);

    // A fallback answers every path, so these rows test only the parsing and not the route
    // matching.
    m_server.setFallback([](const ScriptedServer::Request &) { return Answer::text("ok"); });
    QTcpSocket socket;
    socket.connectToHost(m_server.baseUrl().host(), m_server.port());
    QVERIFY(socket.waitForConnected(5000));
    // Byte by byte: the parser must cope with any split.
    for (char c : input) {
        socket.write(&c, 1);
        socket.flush();
    }
    // The expected log is compared only once the count matches, because the byte-by-byte writes
    // reach the server over several event-loop turns.
    QTRY_COMPARE(m_server.requestCount(), logged.size());
    QStringList seen;
    for (const auto &r : m_server.requests()) {
        seen << QString::fromLatin1(r.method + ' ' + r.path.toLatin1() + ' ' + r.body);
    }
    QCOMPARE(seen, logged);
    QTRY_VERIFY(socket.bytesAvailable() >= responseStart.size());
    QVERIFY(socket.readAll().startsWith(responseStart));
}

void TestScriptedServer::sequencesHandlersAndFallback()
{
    // A sequence answers in order and then keeps repeating its last answer, which is why the
    // fourth /seq also gets "b".
    m_server.onSequence("/seq", {Answer::withStatus(500), Answer::text("a"), Answer::text("b")});
    m_server.onHandler("/echo", [](const ScriptedServer::Request &r) {
        return Answer::text(r.query.queryItemValue("v").toUtf8());
    });
    m_server.on("/ünï", Answer::text("decoded match"));

    auto fetch = [this](const QString &path) {
        QNetworkReply *reply = get(m_server.url(path));
        // QVERIFY returns from the function it sits in. The void lambda wrapper lets it do that
        // inside fetch, which returns a QString.
        [&] {
            QVERIFY(finish(reply));
        }();
        return QString::number(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) +
               ' ' + QString::fromUtf8(reply->readAll());
    };
    QCOMPARE(fetch("/seq"), QStringLiteral("500 "));
    QCOMPARE(fetch("/seq"), QStringLiteral("200 a"));
    QCOMPARE(fetch("/seq"), QStringLiteral("200 b"));
    QCOMPARE(fetch("/seq"), QStringLiteral("200 b"));
    QCOMPARE(fetch("/echo?v=hi"), QStringLiteral("200 hi"));
    // A percent-encoded request path matches a script that was registered with the decoded path.
    QCOMPARE(fetch("/%C3%BCn%C3%AF"), QStringLiteral("200 decoded match"));
    // A path with no script gets a 404 until a fallback is set.
    QVERIFY(fetch("/nothing").startsWith("404 "));
    m_server.setFallback([](const ScriptedServer::Request &) { return Answer::text("any"); });
    QCOMPARE(fetch("/nothing"), QStringLiteral("200 any"));
}

void TestScriptedServer::destructionDropsPendingAnswers()
{
    auto server = std::make_unique<ScriptedServer>();
    QVERIFY(server->listen());
    server->on("/never", Answer::noAnswer());
    server->on("/later", Answer::text("x").withDelay(60'000));
    // The three scripts hold a request in three different ways: no answer, a delayed answer, and a
    // pause in the middle of the body.
    server->on("/paused", Answer::inChunks({{"a", 0}, {"b", 60'000}}));
    const QList<QNetworkReply *> replies = {get(server->url("/never")), get(server->url("/later")),
                                            get(server->url("/paused"))};
    QTRY_COMPARE(server->requestCount(), 3);

    // Destroying the server has to close all three held connections, so every reply ends with an
    // error instead of hanging.
    server.reset();
    for (QNetworkReply *reply : replies) {
        QVERIFY(finish(reply));
        QVERIFY(reply->error() != QNetworkReply::NoError);
    }
}

// A server that went away refuses connections; back again it answers at the address clients
// kept.
void TestScriptedServer::reopenedServerAnswersAtTheSameAddress()
{
    m_server.on("/x", Answer::text("back"));
    const QUrl address = m_server.url("/x");
    m_server.close();
    QNetworkReply *refused = get(address);
    QVERIFY(finish(refused));
    QCOMPARE(refused->error(), QNetworkReply::ConnectionRefusedError);

    // reopen listens on the same port again, so a URL taken before the close still reaches the
    // server.
    QVERIFY(m_server.reopen());
    QCOMPARE(m_server.url("/x"), address);
    QNetworkReply *answered = get(address);
    QVERIFY(finish(answered));
    QCOMPARE(answered->error(), QNetworkReply::NoError);
    QCOMPARE(answered->readAll(), QByteArray("back"));
}

namespace {

QCoro::Task<int> answerLater(int value)
{
    co_await QCoro::sleepFor(5ms);
    co_return value;
}

QCoro::Task<void> failLater()
{
    co_await QCoro::sleepFor(5ms);
    throw std::runtime_error("boom");
}

} // namespace

void TestScriptedServer::waitForRunsCoroutines()
{
    // waitFor runs the coroutine to completion and returns its value. If the coroutine throws,
    // waitFor rethrows the exception to the caller.
    QCOMPARE(coro_test::waitFor(answerLater(42)), 42);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, coro_test::waitFor(failLater()));
}

QTEST_GUILESS_MAIN(TestScriptedServer)

#include "test_scripted_server.moc"
