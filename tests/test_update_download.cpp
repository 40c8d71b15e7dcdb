/*
 * Drives the update-archive download against a scripted local HTTPS server and checks what it
 * leaves on disk. Each test gets a fresh AppFixture in init and drops it in cleanup. The server's
 * answers are scripted per path before runDownload, or two direct download calls, await the
 * coroutine and collect its progress fractions. The tests cover several cases. These are renaming
 * the ".part" to the final name, reusing an archive already present, size, status, timeout and
 * digest failures, and refused addresses. They also cover extra CA roots from the environment, one
 * shared download for concurrent callers, a cross-process lock, resuming from a ".part" with its
 * ".part.resume" sidecar, and removal of earlier downloads.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "platform/http_client.h"
#include "platform/platform_dirs.h"
#include "platform/services.h"
#include "platform/timeouts.h"
#include "scripted_server.h"
#include "services/apps.h"
#include "services/update_download.h"
#include "test_files.h"
#include "under_wine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

using Answer = ScriptedServer::Answer;

using namespace test_files;

namespace {

// The last segment of this path equals kName. downloadsAndRenames expects the result file to be
// updatesDir()/kName, so the download takes its file name from the address.
const QString kPath = QStringLiteral("/dl/hub-491500.zip");
const QString kName = QStringLiteral("hub-491500.zip");
// Its size is the offered size in several tests. The failure rows derive size + 2 (short) and size
// - 1 (long) from it.
const QByteArray kBody = QByteArrayLiteral("PK-new-archive-bytes");

// Multiplying before dividing keeps the integer result exact: 512000 * 4 / 10 = 204800. Taking 4 /
// 10 first would give 0. kResumeCut is also the size the ".part" must have after the cut.
constexpr qint64 kResumeSize = 500 * 1024;
constexpr qint64 kResumeCut = kResumeSize * 4 / 10;

// The answer's first 40 %, then the connection closes.
ScriptedServer::Answer cutShort(ScriptedServer::Answer answer)
{
    // Only the generator is replaced, so headers set on the passed answer, such as ETag, are kept.
    // Each call returns at most 16 KiB and never passes kResumeCut. For example, offset 196608
    // leaves 8192, so the last piece ends exactly at 204800. An empty array ends the stream.
    answer.generator = [](qint64 offset) {
        const qint64 left = kResumeCut - offset;
        return left > 0 ? ScriptedServer::patternBytes(offset, std::min<qint64>(16 * 1024, left))
                        : QByteArray();
    };
    return answer;
}

// refusedAddresses checks that this folder is not even created. The lock file and stale files in
// other tests live here too.
QString updatesDir()
{
    return services::dirs().temporary() + QStringLiteral("/kelto_updates");
}

QString archivePath()
{
    return updatesDir() + u'/' + kName;
}

// A size of 0 and an empty sha256 mean "not given". The tests use these to switch off the size
// check and the digest check respectively.
KeltoUpdate offerFor(const QString &url, qint64 size = 0, const QString &sha256 = {})
{
    KeltoUpdate offer;
    offer.app = builtInApps().constFirst();
    offer.build = 491500;
    offer.size = size;
    offer.url = url;
    offer.sha256 = sha256;
    return offer;
}

// toHex yields lowercase hex. digestMatches uppercases it to show the comparison ignores case.
QString sha256Of(const QByteArray &bytes)
{
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

// Runs one download and collects the progress values it reported.
struct Run
{
    kelto_update::Download result;
    QList<double> progress;
};

// The callback captures run by reference and appends each fraction. run is returned only after
// waitFor has the result.
Run runDownload(const KeltoUpdate &offer)
{
    Run run;
    run.result = coro_test::waitFor(
        kelto_update::download(offer, [&run](double f) { run.progress.append(f); }));
    return run;
}

} // namespace

class TestUpdateDownload : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    // Valid only while m_app lives, so init sets it again for each new fixture.
    ScriptedServer *m_server = nullptr; // the fixture's

    QString url(const QString &path = kPath) const { return m_server->url(path).toString(); }

private slots:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        // A fresh fixture and server per test keeps request counts and scripted answers from
        // carrying over between tests.
        m_server = &m_app->serve(true);
    }

    // Ends the fixture and its server. m_server is not touched again until the next init.
    void cleanup() { m_app.reset(); }

    // A plain success must land under the final name, leave no ".part" and report exactly 1.0 as
    // its last progress value.
    void downloadsAndRenames()
    {
        m_server->on(kPath, Answer::bytes(kBody));
        const Run run = runDownload(offerFor(url(), kBody.size()));
        QVERIFY2(run.result.ok(), qPrintable(run.result.error));
        QCOMPARE(run.result.file, archivePath());
        QCOMPARE(readFile(archivePath()), kBody);
        QVERIFY(!QFile::exists(archivePath() + ".part"));
        QVERIFY(!run.progress.isEmpty());
        QCOMPARE(run.progress.last(), 1.0);
    }

    void reusesCompleteArchive_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("same size as offered") << qint64(5);
        QTest::newRow("offer without a size") << qint64(0);
    }
    // A 5-byte archive already on disk is reused with zero requests, both when the offer says 5
    // bytes and when it gives no size.
    void reusesCompleteArchive()
    {
        QFETCH(qint64, size);
        writeFile(archivePath(), "12345");
        m_server->on(kPath, Answer::bytes(kBody));
        const Run run = runDownload(offerFor(url(), size));
        QVERIFY(run.result.ok());
        QCOMPARE(readFile(run.result.file), QByteArray("12345"));
        QCOMPARE(m_server->requestCount(), 0);
    }

    // A 5-byte archive against an offer of kBody.size() bytes is fetched again with exactly one
    // request, replacing the old content.
    void refetchesArchiveOfOtherSize()
    {
        writeFile(archivePath(), "12345");
        m_server->on(kPath, Answer::bytes(kBody));
        const Run run = runDownload(offerFor(url(), kBody.size()));
        QVERIFY(run.result.ok());
        QCOMPARE(readFile(archivePath()), kBody);
        QCOMPARE(m_server->requestCount(kPath), 1);
    }

    void progressAgainstSizeWithoutContentLength_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("reported");
        QTest::newRow("offer gives the size") << qint64(8) << true;
        QTest::newRow("nobody gives a size") << qint64(0) << false;
    }
    // The chunked answer gives no length, so progress can only be measured against the offer's 8
    // bytes. With size 0 nothing is reported. With 8 the values must be non-decreasing and end at
    // 1.0.
    void progressAgainstSizeWithoutContentLength()
    {
        QFETCH(qint64, size);
        QFETCH(bool, reported);
        m_server->on(kPath, Answer::inChunks({{"abcd", 0}, {"efgh", 30}}, false));
        const Run run = runDownload(offerFor(url(), size));
        QVERIFY2(run.result.ok(), qPrintable(run.result.error));
        QCOMPARE(readFile(archivePath()), QByteArray("abcdefgh"));
        QCOMPARE(!run.progress.isEmpty(), reported);
        if (reported) {
            QVERIFY(std::is_sorted(run.progress.cbegin(), run.progress.cend()));
            QCOMPARE(run.progress.last(), 1.0);
        }
    }

    // Every failure leaves nothing under the final name.
    void failures_data()
    {
        // The expected error strings are compared exactly against Download::error.
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("error");
        // With an offered size two bytes above the body's, the server's 20 bytes fall short and
        // fail as incomplete. One byte below the body fails as too large.
        QTest::newRow("fewer bytes than offered")
            << Answer::bytes(kBody) << qint64(kBody.size() + 2) << QString()
            << "incomplete download";
        QTest::newRow("more bytes than offered")
            << Answer::bytes(kBody) << qint64(kBody.size() - 1) << QString() << "too large";
        // Without a length, the excess is found only while counting the 8 received bytes against
        // the offered 6.
        QTest::newRow("more bytes than offered, no length")
            << Answer::inChunks({{"abcd", 0}, {"efgh", 0}}, false) << qint64(6) << QString()
            << "too large";
        QTest::newRow("status 404")
            << Answer::withStatus(404, "missing") << qint64(0) << QString() << "HTTP 404";
        QTest::newRow("status 500 without a body")
            << Answer::withStatus(500) << qint64(0) << QString() << "HTTP 500";
        // With the divisor set in failures, each 3000 ms wait exceeds both shortened limits:
        // before the head, between chunks, and after the head.
        QTest::newRow("head later than its limit")
            << Answer::bytes(kBody).withDelay(3000) << qint64(0) << QString() << "timed out";
        QTest::newRow("silence between chunks") << Answer::inChunks({{"abcd", 0}, {"efgh", 3000}})
                                                << qint64(0) << QString() << "timed out";
        QTest::newRow("silence after the head") << Answer{.body = kBody, .pauseAfterHeadMs = 3000}
                                                << qint64(0) << QString() << "timed out";
        // The body is fine, but the offered digest is of other bytes, so the whole download is
        // refused.
        QTest::newRow("digest differs") << Answer::bytes(kBody) << qint64(0)
                                        << sha256Of("something else") << "checksum mismatch";
    }
    void failures()
    {
        QFETCH(Answer, answer);
        QFETCH(qint64, size);
        QFETCH(QString, sha256);
        QFETCH(QString, error);
        // Head 300 ms, chunks 600 ms.
        timeouts::setDivisorForTest(100);
        // The divisor is set before the answer is scripted and the download started, so the
        // download runs under the shortened limits.
        m_server->on(kPath, answer);
        const Run run = runDownload(offerFor(url(), size, sha256));
        QVERIFY(!run.result.ok());
        QCOMPARE(run.result.error, error);
        QVERIFY(!QFile::exists(archivePath()));
    }

    void bodyCutShortFails()
    {
        // The answer is built with a length 100 bytes above what it sends. The offer has no size,
        // so only the server side can show the body was cut.
        m_server->on(kPath, Answer::truncated(kBody, kBody.size() + 100));
        const Run run = runDownload(offerFor(url()));
        QVERIFY(!run.result.ok());
        QVERIFY(!QFile::exists(archivePath()));
    }

    void chunksWithinTheirLimitsSucceed()
    {
        timeouts::setDivisorForTest(100); // head 300 ms, chunks 600 ms
        // A 30 ms head delay and gaps of 30, 60 and 60 ms stay under every shortened limit, and
        // the chunks must be written in order as "abcdef".
        m_server->on(kPath, Answer::inChunks({{"ab", 30}, {"cd", 60}, {"ef", 60}}).withDelay(30));
        const Run run = runDownload(offerFor(url()));
        QVERIFY2(run.result.ok(), qPrintable(run.result.error));
        QCOMPARE(readFile(archivePath()), QByteArray("abcdef"));
    }

    void digestMatches()
    {
        m_server->on(kPath, Answer::bytes(kBody));
        // An uppercase digest must still match the lowercase one computed from the bytes.
        const Run run = runDownload(offerFor(url(), 0, sha256Of(kBody).toUpper()));
        QVERIFY2(run.result.ok(), qPrintable(run.result.error));
        QCOMPARE(readFile(archivePath()), kBody);
    }

    // A stale archive is not reused when the offer has a digest it fails, even without an offered
    // size. It is fetched once and replaced.
    void reusedArchiveMustMatchDigest()
    {
        writeFile(archivePath(), "stale");
        m_server->on(kPath, Answer::bytes(kBody));
        const Run run = runDownload(offerFor(url(), 0, sha256Of(kBody)));
        QVERIFY(run.result.ok());
        QCOMPARE(readFile(archivePath()), kBody);
        QCOMPARE(m_server->requestCount(kPath), 1);

        // Now the archive on disk matches: no second request.
        QVERIFY(runDownload(offerFor(url(), 0, sha256Of(kBody))).result.ok());
        QCOMPARE(m_server->requestCount(kPath), 1);
    }

    // Addresses and names that must not touch any file, not even the downloads folder.
    void refusedAddresses_data()
    {
        // Each of these is refused before any request: plain http, dot segments in raw or encoded
        // form, encoded separators, an empty name, a colon in the name, and a bare file name.
        QTest::addColumn<QString>("address");
        QTest::newRow("http") << "http://127.0.0.1:1/dl/hub-491500.zip";
        QTest::newRow("dot dot") << "https://localhost:1/dl/..";
        QTest::newRow("encoded dot dot") << "https://localhost:1/dl/%2E%2E";
        QTest::newRow("encoded slash") << "https://localhost:1/dl/a%2Fb";
        QTest::newRow("encoded backslash") << "https://localhost:1/dl/a%5Cb";
        QTest::newRow("no name") << "https://localhost:1/dl/";
        QTest::newRow("stream colon") << "https://localhost:1/dl/hub.zip:x";
        QTest::newRow("not an address") << "hub-491500.zip";
    }
    void refusedAddresses()
    {
        QFETCH(QString, address);
        const Run run = runDownload(offerFor(address));
        QVERIFY(!run.result.ok());
        // The folder must not exist, so the address is checked before the download folder is
        // created.
        QVERIFY(!QFileInfo::exists(updatesDir()));
        QCOMPARE(m_server->requestCount(), 0);
    }

    // The local platform server's certificate is trusted only when the environment names its CA.
    void extraRootsFromTheEnvironment_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("CA named") << true;
        QTest::newRow("CA not named") << false;
    }
    void extraRootsFromTheEnvironment()
    {
        QFETCH(bool, named);
        if (underWine()) {
            QSKIP(kWineTrustsTheTestCa);
        }
        // The CA file lives in a temporary folder. The variable is set only while
        // setHttp(makeAppClient()) builds the client and is unset right after, so the client must
        // read it when it is built.
        QTemporaryDir folder;
        const QString caFile = folder.filePath("ca.crt");
        writeFile(caFile, ScriptedServer::testCaCertificate().toPem());
        if (named) {
            qputenv("NUVORA_EXTRA_CA_CERTS", caFile.toLocal8Bit());
        }
        services::setHttp(makeAppClient());
        qunsetenv("NUVORA_EXTRA_CA_CERTS");
        m_server->on(kPath, Answer::bytes(kBody));
        // Without the named CA the test server's certificate is not trusted, so success matches
        // named exactly.
        QCOMPARE(runDownload(offerFor(url())).result.ok(), named);

        // Those roots vouch for loopback hosts only; no other host ever gets them.
        HttpRequest elsewhere;
        // The .invalid host never resolves. Only the request's SSL configuration is inspected
        // before abort.
        elsewhere.url = QUrl("https://platform.example.invalid/static/kelto-apps.json");
        std::unique_ptr<QNetworkReply> reply(services::http().start(elsewhere));
        QVERIFY(!reply->request().sslConfiguration().caCertificates().contains(
            ScriptedServer::testCaCertificate()));
        reply->abort();
        if (named) {
            // Nor does a redirect from a loopback host carry them elsewhere.
            HttpRequest local;
            // "/moved" is not scripted. Only the redirect policy attribute on the request is
            // checked, then the reply is aborted.
            local.url = m_server->url("/moved");
            std::unique_ptr<QNetworkReply> localReply(services::http().start(local));
            QCOMPARE(localReply->request().attribute(QNetworkRequest::RedirectPolicyAttribute),
                     QVariant(int(QNetworkRequest::SameOriginRedirectPolicy)));
            localReply->abort();
        }
    }

    // Without a size in the offer, nor a length from the server, the cap still ends it.
    void unsizedDownloadIsCappedToo()
    {
        // The cap is 102400 bytes, while the server would stream 409600 bytes in 16 KiB pieces
        // with no length. The download must stop with "too large" and remove both the final file
        // and the ".part".
        kelto_update::setUnsizedCapForTest(100 * 1024);
        m_server->on(kPath, Answer{.contentLength = false,
                                   .streamSize = 400 * 1024,
                                   .generator = [](qint64 offset) {
                                       return ScriptedServer::patternBytes(offset, 16 * 1024);
                                   }});
        const Run run = runDownload(offerFor(url()));
        QCOMPARE(run.result.error, QString("too large"));
        QVERIFY(!QFile::exists(archivePath()));
        QVERIFY(!QFile::exists(archivePath() + ".part"));
    }

    // Two callers of one archive share one download: one request, one ".part", and neither
    // can report success over bytes the other wrote. The second stream would be bad.
    void concurrentDownloadsOfOneArchiveShareOne()
    {
        // good is 307200 pattern bytes. bad differs only at byte 1000, so a file built from the
        // second answer would fail the digest.
        const QByteArray good = ScriptedServer::patternBytes(0, 300 * 1024);
        QByteArray bad = good;
        bad[1000] = 'X';
        // The first request streams good with a 100 ms gap, so the second caller starts while the
        // first is still running. A second request would get bad.
        m_server->onSequence(kPath,
                             {Answer::inChunks({{good.left(100000), 0}, {good.mid(100000), 100}}),
                              Answer::bytes(bad)});
        const KeltoUpdate offer = offerFor(url(), good.size(), sha256Of(good));
        QList<double> secondProgress;
        // Both coroutines are created before either is awaited. The first has no progress
        // callback, the second does.
        auto first = kelto_update::download(offer);
        auto second = kelto_update::download(
            offer, [&secondProgress](double f) { secondProgress.append(f); });
        const kelto_update::Download a = coro_test::waitFor(std::move(first));
        const kelto_update::Download b = coro_test::waitFor(std::move(second));
        QVERIFY2(a.ok() && b.ok(), qPrintable(a.error + " / " + b.error));
        QCOMPARE(a.file, b.file);
        QCOMPARE(readFile(archivePath()), good);
        // One request in total shows the second caller joined the first download instead of
        // fetching its own copy.
        QCOMPARE(m_server->requestCount(kPath), 1);
        QVERIFY(!secondProgress.isEmpty()); // a joining caller hears the progress too
    }

    // Another program holding the download lock keeps this one out of the ".part".
    void anotherProgramsDownloadIsLeftAlone()
    {
        QVERIFY(writeFile(archivePath() + ".part", "theirs"));
        // tryLock(0) takes the lock at once or fails. The download must then send no request and
        // leave their ".part" content unchanged.
        QLockFile theirs(updatesDir() + "/hub_download.lock");
        QVERIFY(theirs.tryLock(0));
        m_server->on(kPath, Answer::bytes(kBody));
        const Run run = runDownload(offerFor(url()));
        QVERIFY(!run.result.ok());
        QCOMPARE(m_server->requestCount(), 0);
        QCOMPARE(readFile(archivePath() + ".part"), QByteArray("theirs"));

        // Once unlocked, the same offer succeeds, so the lock is checked anew on each download.
        theirs.unlock();
        QVERIFY2(runDownload(offerFor(url())).result.ok(), "free again once they are done");
    }

    // An interrupted download goes on from its ".part" when the server can continue the same
    // file, and starts over when it cannot; the digest covers the whole file either way.
    void resumes_data()
    {
        QTest::addColumn<Answer>("first"); // drops the connection at 40 %
        QTest::addColumn<Answer>("second");
        // v1 offers an ETag as validator, dated a Last-Modified date. withRanges lets the second
        // answer serve Range requests.
        const Answer v1 = Answer::pattern(kResumeSize).withHeader("ETag", "\"v1\"");
        const Answer dated = Answer::pattern(kResumeSize)
                                 .withHeader("Last-Modified", "Tue, 15 Dec 2026 10:00:00 GMT");
        // In every row the second run must end with the whole pattern file, whether by continuing
        // from byte 204800 or by taking a full body.
        QTest::newRow("server continues") << cutShort(v1) << v1.withRanges();
        QTest::newRow("server answers 200") << cutShort(v1) << v1;
        QTest::newRow("ETag changed")
            << cutShort(v1)
            << Answer::pattern(kResumeSize).withHeader("ETag", "\"v2\"").withRanges();
        QTest::newRow("validator by date") << cutShort(dated) << dated.withRanges();
    }
    void resumes()
    {
        QFETCH(Answer, first);
        QFETCH(Answer, second);
        m_server->onSequence(kPath, {first, second});
        const QByteArray whole = ScriptedServer::patternBytes(0, kResumeSize);
        const KeltoUpdate offer = offerFor(url(), kResumeSize, sha256Of(whole));

        const Run dropped = runDownload(offer);
        QVERIFY(!dropped.result.ok());
        // The failed run keeps exactly the 204800 bytes received, ready to continue.
        QCOMPARE(QFileInfo(archivePath() + ".part").size(), kResumeCut);

        const Run again = runDownload(offer);
        QVERIFY2(again.result.ok(), qPrintable(again.result.error));
        QCOMPARE(readFile(archivePath()), whole);
        QVERIFY(!QFile::exists(archivePath() + ".part"));
        // The ".part.resume" sidecar is removed on success as well as the ".part".
        QVERIFY(!QFile::exists(archivePath() + ".part.resume"));
        const ScriptedServer::Request resumed = m_server->requests(kPath).constLast();
        // The resumed request asks from the cut: "bytes=204800-".
        QCOMPARE(resumed.header("Range"), "bytes=" + QByteArray::number(kResumeCut) + '-');
        QCOMPARE(resumed.header("If-Range"),
                 first.headers.constLast().second); // the validator of the first answer
        QVERIFY(!again.progress.isEmpty());
        QCOMPARE(again.progress.constLast(), 1.0);
    }

    // The archive changes on the server after a cut, and the server answers the range anyway,
    // ignoring If-Range: old and new bytes are never spliced into one archive.
    void changedArchiveIsNeverSpliced_data()
    {
        QTest::addColumn<bool>("withDigest");
        QTest::newRow("digest given") << true;
        QTest::newRow("no digest") << false;
    }
    void changedArchiveIsNeverSpliced()
    {
        QFETCH(bool, withDigest);
        const QByteArray changed(kResumeSize, 'b');
        bool cut = false;
        // The first request is cut at 40 % under ETag v1. Later requests get the all-'b' archive
        // under v2: in full without Range, or as a 206 from the asked start regardless of
        // If-Range.
        m_server->onHandler(kPath, [&cut, &changed](const ScriptedServer::Request &request) {
            if (!cut) {
                cut = true;
                return cutShort(Answer::pattern(kResumeSize).withHeader("ETag", "\"v1\""));
            }
            const QByteArray range = request.header("Range");
            if (range.isEmpty()) {
                return Answer::bytes(changed).withHeader("ETag", "\"v2\"");
            }
            // "bytes=" is 6 characters. For "bytes=204800-", indexOf('-') is 12, so mid(6, 6)
            // gives "204800".
            const qint64 start = range.mid(6, range.indexOf('-') - 6).toLongLong();
            // For start 204800 this answers with Content-Range "bytes 204800-511999/512000".
            return Answer::bytes(changed.mid(start), "application/octet-stream", 206)
                .withHeader("Content-Range", "bytes " + QByteArray::number(start) + '-' +
                                                 QByteArray::number(kResumeSize - 1) + '/' +
                                                 QByteArray::number(kResumeSize))
                .withHeader("ETag", "\"v2\"");
        });
        const KeltoUpdate offer =
            offerFor(url(), kResumeSize, withDigest ? sha256Of(changed) : QString());
        // The first run fails at the cut and leaves the v1 ".part".
        QVERIFY(!runDownload(offer).result.ok());

        const Run again = runDownload(offer);
        QVERIFY2(again.result.ok(), qPrintable(again.result.error));
        QCOMPARE(readFile(archivePath()), changed);
        // The last request is never ranged, so a ranged answer that arrived was discarded and the
        // archive fetched whole. With a digest the second request did ask for a range.
        QVERIFY(!m_server->requests(kPath).constLast().hasHeader("Range"));
        // Without a digest no range is even asked for.
        QCOMPARE(m_server->requests(kPath).at(1).hasHeader("Range"), withDigest);
    }

    // A ".part" that cannot be continued starts over without a range.
    void partThatCannotContinueStartsOver_data()
    {
        QTest::addColumn<qint64>("partSize");
        QTest::addColumn<bool>("withValidator");
        QTest::newRow("longer than the offer") << qint64(kBody.size() + 10) << true;
        QTest::newRow("no validator kept") << qint64(5) << false;
    }
    void partThatCannotContinueStartsOver()
    {
        QFETCH(qint64, partSize);
        QFETCH(bool, withValidator);
        // Row one keeps a 30-byte ".part" against a 20-byte offer, with a sidecar whose address
        // and validator match the server. Only the size rules out continuing. Row two has no
        // sidecar at all.
        QVERIFY(writeFile(archivePath() + ".part", QByteArray(partSize, 'p')));
        if (withValidator) {
            QVERIFY(writeFile(archivePath() + ".part.resume",
                              "{\"url\":\"" + url().toUtf8() + "\",\"validator\":\"\\\"v1\\\"\"}"));
        }
        m_server->on(kPath, Answer::bytes(kBody).withHeader("ETag", "\"v1\"").withRanges());
        const Run run = runDownload(offerFor(url(), kBody.size()));
        QVERIFY2(run.result.ok(), qPrintable(run.result.error));
        QCOMPARE(readFile(archivePath()), kBody);
        QVERIFY(!m_server->requests(kPath).constFirst().hasHeader("Range"));
    }

    // Bytes kept from before that are wrong are caught by the digest over the whole file.
    void resumedWrongBytesFailTheDigest()
    {
        const QByteArray whole = ScriptedServer::patternBytes(0, 64 * 1024);
        // 1000 wrong bytes plus a matching sidecar make the download resume with "bytes=1000-".
        // The server continues correctly from 1000, so only the digest over all 65536 bytes can
        // catch the bad start.
        QVERIFY(writeFile(archivePath() + ".part", QByteArray(1000, 'w')));
        QVERIFY(writeFile(archivePath() + ".part.resume",
                          "{\"url\":\"" + url().toUtf8() + "\",\"validator\":\"\\\"v1\\\"\"}"));
        m_server->on(kPath, Answer::bytes(whole).withHeader("ETag", "\"v1\"").withRanges());
        const Run run = runDownload(offerFor(url(), whole.size(), sha256Of(whole)));
        QCOMPARE(run.result.error, QString("checksum mismatch"));
        QCOMPARE(m_server->requests(kPath).constFirst().header("Range"), QByteArray("bytes=1000-"));
        // After the mismatch neither the final file nor the ".part" remains, so the next run
        // cannot reuse the bad bytes.
        QVERIFY(!QFile::exists(archivePath()));
        QVERIFY(!QFile::exists(archivePath() + ".part"));

        // The next try starts over and gets it right.
        QVERIFY(runDownload(offerFor(url(), whole.size(), sha256Of(whole))).result.ok());
        QCOMPARE(readFile(archivePath()), whole);
    }

    void cleansEarlierDownloads()
    {
        const QString folder = updatesDir();
        // Every stale name belongs to another build of the same archive, including its log,
        // ".part" and sidecar. The kept names are scripts, logs, another app's archive and an
        // unrelated file.
        const QStringList stale = {"hub-491000.zip", "hub-491000.zip.log", "hub-491000.zip.part",
                                   "hub-491000.zip.part.resume"};
        const QStringList kept = {"hub_apply.ps1", "hub-old_apply.ps1", "hub_install.log",
                                  "hub_installer", "chat-1.zip",        "notes.txt"};
        for (const QString &name : stale + kept) {
            writeFile(folder + u'/' + name, "x");
        }
        m_server->on(kPath, Answer::bytes(kBody));
        QVERIFY(runDownload(offerFor(url())).result.ok());
        QStringList expected = kept;
        expected.append(kName);
        expected.sort();
        // The folder must hold exactly the kept files plus the new archive. entryList sorts by
        // name, and expected is sorted to match.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    }
};

// The test class is declared in this .cpp, so its moc output is included below.
QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "test_update_download.moc"
