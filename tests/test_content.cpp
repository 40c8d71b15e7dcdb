/*
 * Tests the content updater. It reads a manifest from the scripted server, picks the entries to
 * fetch against its own build and the stored versions, downloads each into keltoContentDir, and
 * records versions in the cache entry "kelto.content.versions". Each slot gets a fresh fixture and
 * server, with the content state reset before and after. The toFetch slots call the selection
 * function directly. The rest run refreshKeltoContent and check its returned count, the files on
 * disk, the stored versions and keltoContentVersion.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "platform/config.h"
#include "scripted_server.h"
#include "services/content.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

using Answer = ScriptedServer::Answer;

using namespace test_files;

namespace {

const QString kManifest = QStringLiteral("/static/app-content/hub/manifest.json");
// Each manifest entry's path is appended to this prefix to form its download route.
const QString kFiles = QStringLiteral("/static/app-content/hub/");
// The rows expect an entry with this v to be fetched when there is no stored copy, so it sits
// above ownBuild().
const qint64 kNewer = 491500;

// One manifest entry: the path on the server, its version v and its exact byte count.
QJsonObject file(const QString &path, qint64 bytes, qint64 version = kNewer)
{
    return {{"path", path}, {"v", version}, {"bytes", bytes}};
}

// The object is taken by value, so the base row stays unchanged for the rows after it.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

QByteArray manifest(const QJsonObject &files)
{
    return QJsonDocument(QJsonObject{{"files", files}}).toJson(QJsonDocument::Compact);
}

// The greeting holds non-ASCII text, so its size() counts UTF-8 bytes, the unit that bytes is
// checked in.
const QByteArray kTips = QByteArrayLiteral("{\"tips\":[\"Drink water\"]}");
const QByteArray kGreeting = QByteArrayLiteral("{\"hello\":\"नमस्ते\"}");

} // namespace

class TestContent : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    // It points into m_app, so it is valid only until cleanup resets the fixture.
    ScriptedServer *m_server = nullptr; // the fixture's

    QString target(const QString &name) const { return keltoContentDir() + u'/' + name; }

    QJsonObject storedVersions() const
    {
        // A missing cache entry reads as an empty text, which parses to an empty object.
        return QJsonDocument::fromJson(
                   m_app->caches.text("kelto.content.versions").value_or("").toUtf8())
            .object();
    }

private slots:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        m_server = &m_app->serve();
        resetKeltoContentForTest();
    }

    void cleanup()
    {
        resetKeltoContentForTest();
        // Content is reset before the fixture is destroyed, while its folders and caches still
        // exist.
        m_app.reset();
    }

    void toFetch_data()
    {
        QTest::addColumn<QJsonObject>("description");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("fetched");
        // A stored value of 0 in these rows means no stored copy, so the versions map stays empty.
        const QJsonObject base = file("a.json", 2);
        QTest::newRow("newer than build and copy") << base << qint64(0) << true;
        // An entry is fetched only if v is a JSON integer above the own build and above the stored
        // copy, and min_build, if given, is not above the own build.
        QTest::newRow("v equal to own build") << with(base, "v", ownBuild()) << qint64(0) << false;
        QTest::newRow("v not above the copy") << base << kNewer << false;
        QTest::newRow("v above the copy") << base << kNewer - 1 << true;
        QTest::newRow("v missing")
            << QJsonObject{{"path", "a"}, {"bytes", 2}} << qint64(0) << false;
        QTest::newRow("v as text") << with(base, "v", "491500") << qint64(0) << false;
        QTest::newRow("min_build too high")
            << with(base, "min_build", ownBuild() + 1) << qint64(0) << false;
        QTest::newRow("min_build met") << with(base, "min_build", ownBuild()) << qint64(0) << true;
    }
    void toFetch()
    {
        QFETCH(QJsonObject, description);
        QFETCH(qint64, stored);
        QFETCH(bool, fetched);
        const QJsonObject versions = stored ? QJsonObject{{"a.json", stored}} : QJsonObject{};
        const QStringList names = keltoContentToFetch(
            QJsonObject{{"files", QJsonObject{{"a.json", description}}}}, versions);
        QCOMPARE(names, fetched ? QStringList{"a.json"} : QStringList{});
    }

    void toFetchSkipsNamesOutsideTheFolder()
    {
        const QJsonObject d = file("x", 1);
        // Parent references, absolute paths, backslash paths and drive prefixes are all dropped,
        // as is an entry that is not an object.
        const QJsonObject files{{"../up.json", d},    {"/abs.json", d},    {"a/../../b.json", d},
                                {"a\\..\\b.json", d}, {"C:x.json", d},     {"sub/ok.json", d},
                                {"ok.json", d},       {"not-an-object", 3}};
        // The expected order follows QJsonObject's sorted keys.
        QCOMPARE(keltoContentToFetch(QJsonObject{{"files", files}}, {}),
                 QStringList({"ok.json", "sub/ok.json"}));
        // files that is not an object yields nothing to fetch.
        QCOMPARE(keltoContentToFetch(QJsonObject{{"files", 5}}, {}), QStringList());
    }

    void replacesFilesAndRaisesVersionOnce()
    {
        // Local names differ from server paths, and one of them lands in a subfolder that has to
        // be created.
        m_server->on(kManifest,
                     Answer::json(manifest({
                         {"tips.json", file("t/tips-v2.json", kTips.size())},
                         {"greetings/today.json", file("g.json", kGreeting.size(), kNewer + 7)},
                     })));
        m_server->on(kFiles + "t/tips-v2.json", Answer::json(kTips));
        m_server->on(kFiles + "g.json", Answer::json(kGreeting));
        writeFile(target("tips.json"), "{\"old\":true}");

        // Two files are replaced, yet the content version rises by one for the whole run.
        QCOMPARE(coro_test::waitFor(refreshKeltoContent()), 2);
        QCOMPARE(keltoContentVersion().value(), 1);
        QCOMPARE(readFile(target("tips.json")), kTips);
        QCOMPARE(readFile(target("greetings/today.json")), kGreeting);
        QCOMPARE(storedVersions(),
                 QJsonObject({{"tips.json", kNewer}, {"greetings/today.json", kNewer + 7}}));
        // No leftover files with these suffixes may remain in the content folder.
        QVERIFY(QDir(keltoContentDir()).entryList({"*.part", "*.tmp"}, QDir::Files).isEmpty());

        // The one run of the process: its result, no second request.
        const int requests = m_server->requestCount();
        // A second call returns the first run's count and sends no requests.
        QCOMPARE(coro_test::waitFor(refreshKeltoContent()), 2);
        QCOMPARE(m_server->requestCount(), requests);
        QCOMPARE(keltoContentVersion().value(), 1);
    }

    void manifestCarriesTheMinuteStamp()
    {
        m_server->on(kManifest, Answer::json(manifest({})));
        QCOMPARE(coro_test::waitFor(refreshKeltoContent()), 0);
        const auto requests = m_server->requests(kManifest);
        QCOMPARE(requests.size(), 1);
        // The t query is the fixture clock's whole minutes since the epoch.
        const qint64 minutes = m_app->clock.now().toSecsSinceEpoch() / 60;
        QCOMPARE(requests[0].query.queryItemValue("t"), QString::number(minutes));
    }

    // A bad file keeps the old copy and its version; the next file still comes.
    void badFilesAreSkipped_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QJsonObject>("description");
        const QJsonObject d = file("bad.json", kTips.size());
        // The body size must match bytes exactly; one byte more or less rejects the file.
        QTest::newRow("one byte too many") << Answer::json(kTips + " ") << d;
        QTest::newRow("one byte too few") << Answer::json(kTips.chopped(1)) << d;
        QTest::newRow("status 404") << Answer::withStatus(404, kTips) << d;
        QTest::newRow("not UTF-8")
            << Answer::json(QByteArray("{\"a\":\"\xff\xfe\"}")) << file("bad.json", 10);
        QTest::newRow("not JSON") << Answer::json("{\"a\":") << file("bad.json", 5);
        // JSON only to a lenient parser: stored byte for byte, strict readers would refuse it.
        for (const QByteArray &lenient :
             {QByteArray("{\"a\":1.}"), QByteArray("{\"a\":.5}"), QByteArray("{\"a\":\"\\x41\"}"),
              QByteArray("{\"a\":\"\\'\"}"), QByteArray("{\"a\":\"\t\"}"),
              QByteArray("\xef\xbb\xbf\xef\xbb\xbf{}")}) {
            QTest::newRow(("only lenient JSON: " + lenient).constData())
                << Answer::json(lenient) << file("bad.json", lenient.size());
        }
        QTest::newRow("bytes missing")
            << Answer::json(kTips) << QJsonObject{{"path", "bad.json"}, {"v", kNewer}};
        // Used to overflow a signed integer when the body limit was computed.
        QTest::newRow("bytes at the largest 64-bit integer")
            << Answer::json(kTips)
            << QJsonObject{{"path", "bad.json"},
                           {"v", kNewer},
                           {"bytes", QJsonValue(qint64(9223372036854775807LL))}};
        QTest::newRow("path missing")
            << Answer::json(kTips) << QJsonObject{{"v", kNewer}, {"bytes", kTips.size()}};
    }
    void badFilesAreSkipped()
    {
        QFETCH(Answer, answer);
        QFETCH(QJsonObject, description);
        // a.json starts with a stored version and an old copy, which the bad download must leave
        // alone.
        m_app->caches.setText("kelto.content.versions", "{\"a.json\":491460}");
        writeFile(target("a.json"), "{\"old\":1}");
        m_server->on(kManifest, Answer::json(manifest({
                                    {"a.json", description},
                                    {"b.json", file("good.json", kGreeting.size())},
                                })));
        m_server->on(kFiles + "bad.json", answer);
        m_server->on(kFiles + "good.json", Answer::json(kGreeting));

        // Only b.json counts, and the run goes on to it after a.json fails.
        QCOMPARE(coro_test::waitFor(refreshKeltoContent()), 1);
        QCOMPARE(readFile(target("a.json")), QByteArray("{\"old\":1}"));
        QCOMPARE(readFile(target("b.json")), kGreeting);
        QCOMPARE(storedVersions(), QJsonObject({{"a.json", 491460}, {"b.json", kNewer}}));
        // One good file is enough to raise the content version.
        QCOMPARE(keltoContentVersion().value(), 1);
    }

    void failedManifestChangesNothing_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("status 500") << Answer::withStatus(500, manifest({}));
        QTest::newRow("not JSON") << Answer::json("{\"files\":");
        QTest::newRow("a list") << Answer::json("[1,2]");
        // This row, though named no answer, drops the connection.
        QTest::newRow("no answer") << Answer::dropConnection();
    }
    void failedManifestChangesNothing()
    {
        QFETCH(Answer, answer);
        m_app->caches.setText("kelto.content.versions", "{\"a.json\":491460}");
        m_server->on(kManifest, answer);
        QCOMPARE(coro_test::waitFor(refreshKeltoContent()), 0);
        QCOMPARE(storedVersions(), QJsonObject({{"a.json", 491460}}));
        QCOMPARE(keltoContentVersion().value(), 0);
        // Every request went to the manifest, so no file was asked for.
        QCOMPARE(m_server->requestCount(), m_server->requestCount(kManifest)); // no file asked
    }

    void unwritableTargetKeepsVersion()
    {
        // A folder where the file should go: the write fails, nothing is recorded.
        QDir().mkpath(target("a.json"));
        m_server->on(kManifest, Answer::json(manifest({{"a.json", file("a", kTips.size())}})));
        m_server->on(kFiles + "a", Answer::json(kTips));
        QCOMPARE(coro_test::waitFor(refreshKeltoContent()), 0);
        QVERIFY(storedVersions().isEmpty());
        QCOMPARE(keltoContentVersion().value(), 0);
    }
};

// Runs every slot with a core application only, since no widgets are made.
QTEST_GUILESS_MAIN(TestContent)
#include "test_content.moc"
