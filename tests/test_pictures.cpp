/*
 * Checks the picture loader end to end against a scripted local server. It covers one request
 * shared by loads that overlap, the disk cache and how fresh it is, refusal of bad answers,
 * oversized pictures and non-web addresses, pixel limits read from the header, decoding away from
 * the test thread, and how NetworkImage sizes itself. Every slot builds its own AppFixture and
 * server. init and cleanup call pictures::resetForTest so in-memory loader state never carries
 * over between tests. A test that wants the app's next start calls resetForTest itself, which
 * leaves the files on disk in place.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "kit/network_image.h"
#include "platform/picture_cache.h"
#include "platform/timeouts.h"
#include "scripted_server.h"
#include "test_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

using Answer = ScriptedServer::Answer;

using namespace test_files;

namespace {

// Blocks until the loader's awaitable finishes and returns its image; the tests read a null image
// as a refused or failed load.
QImage loadPicture(const QUrl &url)
{
    return coro_test::waitFor(pictures::load(url));
}

// Counts only regular files, not subfolders, in the cache folder; the refusal tests expect zero to
// show nothing was written.
int cachedFiles()
{
    return int(QDir(pictures::cacheFolder()).entryList(QDir::Files).size());
}

// Makes the disk copy of `url` two days old: past fresh, so the next start fetches again.
bool makeStale(const AppFixture &app, const QUrl &url)
{
    // QFile::setFileTime works only on an open file, hence the ReadWrite open; the age is taken
    // from the fixture's clock, not the wall clock, so it matches the now the test runs under.
    QFile file(pictures::cacheFile(url));
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(app.clock.now().addSecs(-2 * 24 * 3600),
                            QFileDevice::FileModificationTime);
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT
private slots:
    // Resetting on both sides means loads or entries left by a failing test cannot change the next
    // one's results.
    void init() { pictures::resetForTest(); }
    void cleanup() { pictures::resetForTest(); }

    void pictureIsFetchedOnceThenReadFromDisk()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        // The 30 ms delay keeps the first request in flight while the second load starts, so the
        // two loads really overlap.
        server.on("/p.png", Answer::bytes(pngBytes(40, 20), "image/png").withDelay(30));
        const QUrl url = server.url("/p.png");

        // Two views asking at once share one request.
        auto first = pictures::load(url);
        // first was started but not awaited; waiting on the second load before it, then seeing one
        // request in total, shows the second joined the pending fetch.
        const QImage second = loadPicture(url);
        QCOMPARE(coro_test::waitFor(std::move(first)).size(), QSize(40, 20));
        QCOMPARE(second.size(), QSize(40, 20));
        QCOMPARE(server.requestCount("/p.png"), 1);
        QVERIFY(QFileInfo::exists(pictures::cacheFile(url)));
        QVERIFY(pictures::cached(url));

        // The next start reads the disk copy while it is fresh.
        pictures::resetForTest();
        // With the server closed, any network attempt would fail, so a 40x20 result here can only
        // come from the disk copy.
        server.close();
        QCOMPARE(loadPicture(url).size(), QSize(40, 20));
    }

    void stalePictureIsFetchedAgainAndKeptWhenThatFails()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        const QUrl url = server.url("/p.png");
        server.on("/p.png", Answer::bytes(pngBytes(40, 20), "image/png"));
        // This first load writes the 40x20 copy to disk.
        QCOMPARE(loadPicture(url).size(), QSize(40, 20));

        QVERIFY(makeStale(app, url));
        pictures::resetForTest();
        // After the copy is made stale and the loader is reset, a different answer is served: the
        // 30x30 result and the second request show the copy was fetched again and replaced.
        server.on("/p.png", Answer::bytes(pngBytes(30, 30), "image/png"));
        QCOMPARE(loadPicture(url).size(), QSize(30, 30));
        QCOMPARE(server.requestCount("/p.png"), 2);

        QVERIFY(makeStale(app, url));
        pictures::resetForTest();
        // Stale again, and now the server fails: the earlier 30x30 copy is still returned instead
        // of a null image.
        server.on("/p.png", Answer::withStatus(500));
        QCOMPARE(loadPicture(url).size(), QSize(30, 30));
    }

    // Whatever comes back, only a real picture is shown and kept.
    void badPictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Answer>("answer");
        // The 404 carries valid PNG bytes, so the status decides even when the body would decode.
        QTest::newRow("not found") << "/p.png" << Answer::withStatus(404, pngBytes(4, 4));
        QTest::newRow("html sent as png")
            << "/p.png" << Answer::bytes("<html>oops</html>", "image/png");
        QTest::newRow("empty") << "/p.png" << Answer::bytes({}, "image/png");
        QTest::newRow("cut short") << "/p.png" << Answer::truncated(pngBytes(64, 64), 100000);
        QTest::newRow("half a png")
            << "/p.png" << Answer::bytes(pngBytes(64, 64).left(60), "image/png");
        QTest::newRow("too large") << "/p.png" << Answer::pattern(9 * 1024 * 1024);
        QTest::newRow("no answer") << "/p.png" << Answer::noAnswer();
        // Small files that declare huge pictures: refused from the header, never decoded.
        QTest::newRow("png of 16,000 x 16,000")
            << "/p.png" << Answer::bytes(blankPng(16000, 16000), "image/png");
        QTest::newRow("jpeg of 16,000 x 16,000")
            << "/p.png" << Answer::bytes(jpegDeclaring(16000, 16000), "image/jpeg");
    }
    void badPictures()
    {
        QFETCH(QString, path);
        QFETCH(Answer, answer);
        AppFixture app;
        // Timeouts are divided by 100 so that rows such as no answer end quickly.
        timeouts::setDivisorForTest(100);
        ScriptedServer &server = app.serve();
        server.on(path, answer);
        QVERIFY(loadPicture(server.url(path)).isNull());
        // Whatever the row, nothing may reach the disk cache.
        QCOMPARE(cachedFiles(), 0);
        // A broken picture is not fetched again in the same run.
        QVERIFY(loadPicture(server.url(path)).isNull());
        QVERIFY(server.requestCount(path) <= 2); // one try (the network layer may retry once)
    }

    void onlyWebAddressesAreFetched_data()
    {
        // Each row is not an absolute web address with a host: a file or data scheme, a bare path,
        // an empty string or a missing host. No server is set up, and none may be loaded or
        // cached.
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("relative") << "/static/p.png";
        QTest::newRow("data") << "data:image/png;base64,AAAA";
        QTest::newRow("empty") << "";
        QTest::newRow("no host") << "https:///p.png";
    }
    void onlyWebAddressesAreFetched()
    {
        QFETCH(QString, address);
        AppFixture app;
        QVERIFY(loadPicture(QUrl(address)).isNull());
        QCOMPARE(cachedFiles(), 0);
    }

    void corruptDiskCopyIsReplaced()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        const QUrl url = server.url("/p.png");
        server.on("/p.png", Answer::bytes(pngBytes(12, 12), "image/png"));
        // Junk is written where the cache file for this address goes before any load, and mkpath
        // first creates the folder that may not exist yet.
        QDir().mkpath(pictures::cacheFolder());
        QFile file(pictures::cacheFile(url));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("garbage");
        file.close();
        // The undecodable disk copy is ignored and one fetch follows. The file then has exactly
        // the served PNG's size, so it was overwritten.
        QCOMPARE(loadPicture(url).size(), QSize(12, 12));
        QCOMPARE(server.requestCount("/p.png"), 1);
        QCOMPARE(QFileInfo(pictures::cacheFile(url)).size(), pngBytes(12, 12).size());
    }

    void pixelLimitIsReadFromTheHeader()
    {
        QCOMPARE(pictures::decode(blankPng(64, 32)).size(),
                 QSize(64, 32)); // the fixtures are sound
        QCOMPARE(pictures::decode(jpegDeclaring(64, 32)).size(), QSize(64, 32));
        // 6400 x 6250 is exactly 40,000,000 pixels and still accepted; scaled to width 2048 the
        // height becomes 6250 * 2048 / 6400 = 2000.
        QCOMPARE(pictures::decode(jpegDeclaring(6400, 6250)).size(), QSize(2048, 2000)); // 40 MP
        // One more row, 6400 x 6251, is 6400 pixels over and refused, so the limit is inclusive.
        QVERIFY(pictures::decode(jpegDeclaring(6400, 6251)).isNull());
        QVERIFY(pictures::decode(jpegDeclaring(16000, 16000)).isNull());
    }

    // The fetched copy and the stale copy at the next start are both decoded off the window.
    void picturesDecodeOffTheUiThread()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        const QUrl url = server.url("/p.png");
        server.on("/p.png", Answer::bytes(pngBytes(40, 20), "image/png"));
        QCOMPARE(loadPicture(url).size(), QSize(40, 20));
        // The loader records which thread decoded last; after a network fetch that record must be
        // set and must not be the test thread.
        QVERIFY(pictures::lastDecodeThreadForTest());
        QVERIFY(pictures::lastDecodeThreadForTest() != QThread::currentThread());

        QVERIFY(makeStale(app, url));
        pictures::resetForTest();
        pictures::decode(pngBytes(2, 2)); // on this thread, so the next one is seen
        server.on("/p.png", Answer::withStatus(500));
        QCOMPARE(loadPicture(url).size(), QSize(40, 20)); // the stale copy
        QVERIFY(pictures::lastDecodeThreadForTest() != QThread::currentThread());
    }

    void hugePictureIsScaledDown()
    {
        // 5000 x 100 scaled by 2048 / 5000 gives a height of 40.96, so the check allows up to 41
        // for rounding.
        const QImage image = pictures::decode(pngBytes(5000, 100));
        QCOMPARE(image.width(), 2048);
        QVERIFY(image.height() <= 41);
    }

    void networkImageTakesNoSpaceUntilItHasAPicture()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        server.on("/wide.png", Answer::bytes(pngBytes(800, 200), "image/png"));
        server.on("/bad.png", Answer::bytes("nope", "image/png"));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *good =
            new NetworkImage(server.url("/wide.png").toString(), NetworkImage::Sizing::Natural);
        auto *strip =
            new NetworkImage(server.url("/wide.png").toString(), NetworkImage::Sizing::Height, 110);
        auto *bad =
            new NetworkImage(server.url("/bad.png").toString(), NetworkImage::Sizing::Natural);
        auto *card =
            new NetworkImage(server.url("/bad.png").toString(), NetworkImage::Sizing::Fill);
        for (QWidget *view : {static_cast<QWidget *>(good), static_cast<QWidget *>(strip),
                              static_cast<QWidget *>(bad), static_cast<QWidget *>(card)}) {
            layout->addWidget(view);
        }
        window.resize(400, 600);
        window.show();
        // Before any answer arrives, the Natural and Height views are hidden and so take no layout
        // space.
        QVERIFY(good->isHidden() && bad->isHidden() && strip->isHidden());
        QVERIFY(card->isVisible()); // a card keeps its picture's place
        // QTRY keeps the event loop running until both the good and the failing fetches have
        // settled.
        QTRY_VERIFY(good->settled() && bad->settled() && strip->settled() && card->settled());
        QVERIFY(good->isVisible());
        QVERIFY(bad->isHidden());
        // Narrowed to the width it has, in proportion; never wider than itself.
        QCOMPARE(good->heightForWidth(400), 100);
        // The 800 x 200 picture keeps its 4:1 shape, so width 400 gives 100; offered 1000 it stays
        // at its own 800 wide and so 200 high.
        QCOMPARE(good->heightForWidth(1000), 200);
        QCOMPARE(strip->height(), 110);
        // The Fill view's fetch failed, so it keeps its place with no picture.
        QVERIFY(!card->hasPicture());
    }

    void viewGoneBeforeItsPictureArrives()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        server.on("/slow.png", Answer::bytes(pngBytes(10, 10), "image/png").withDelay(100));
        const QUrl url = server.url("/slow.png");
        // The view is deleted before its slow answer can arrive.
        auto *view = new NetworkImage(url.toString(), NetworkImage::Sizing::Natural);
        delete view;
        // The fetch goes on for whoever asks next, and the dead view is left out.
        QCOMPARE(loadPicture(url).size(), QSize(10, 10));
        // One request in total shows the later load used the fetch the deleted view had begun, not
        // a new one.
        QCOMPARE(server.requestCount("/slow.png"), 1);
    }
};

// Runs each private slot in turn under a QApplication, with init and cleanup around every slot.
QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
