/*
 * Tests the app catalogue, which starts from a built-in list of 21 rows headed by the hub row. A
 * registry JSON document can replace that list, either from text or by fetching it from the server
 * and caching the exact body. The JSON helpers below build registry documents. Each test makes its
 * own AppFixture, which supplies the clock, caches, language and server. The fetch tests script
 * the server path kPath and then check the listed ids, the cache text, keltoRegistryVersion and
 * the request count. They cover when the registry is applied, cached, shared between concurrent
 * callers or refused.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "platform/i18n.h"
#include "platform/timeouts.h"
#include "scripted_server.h"
#include "services/apps.h"
#include "services/registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
const QString kPath = QStringLiteral("/static/kelto-apps.json");

// Wraps the given entries as {"apps":[...]} in compact JSON, the shape that applyKeltoRegistry and
// the server fetch both accept.
QByteArray registry(const QJsonArray &apps)
{
    return QJsonDocument(QJsonObject{{"apps", apps}}).toJson(QJsonDocument::Compact);
}

// Builds a complete entry whose name is the id in upper case and whose web field is the id
// followed by "-web". The default section is "business".
QJsonObject entry(const QString &id, const QString &section = "business")
{
    return {{"id", id},       {"name", id.toUpper()}, {"scheme", "s"},
            {"package", "p"}, {"web", id + "-web"},   {"section", section}};
}

// Takes the object by value, so the caller's entry is left unchanged and each row can add one bad
// field to a fresh copy.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

const QByteArray kTwoApps = registry({entry("alpha"), entry("beta")});

// Lists the ids of the live catalogue in order, so a test can check both which apps are present
// and where the hub row landed.
QStringList ids()
{
    QStringList list;
    for (const KeltoApp &app : keltoApps()) {
        list.append(app.id);
    }
    return list;
}
} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT
private slots:
    void apply_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QStringList>("ids");
        const QStringList builtIn = [] {
            QStringList list;
            for (const KeltoApp &app : builtInApps()) {
                list.append(app.id);
            }
            return list;
        }();
        // A registry with fewer than two apps is refused, and the catalogue stays the built-in
        // list.
        QTest::newRow("one app is too few") << registry({entry("alpha")}) << false << builtIn;
        // When no entry has the id "hub", a hub row is appended at the end. Two apps therefore
        // give three rows.
        QTest::newRow("two apps get the hub row appended")
            << kTwoApps << true << QStringList({"alpha", "beta", "hub"});
        // A hub entry that is already present is neither moved nor duplicated.
        QTest::newRow("hub present stays in place")
            << registry({entry("hub"), entry("alpha")}) << true << QStringList({"hub", "alpha"});
        // A single entry with a wrongly typed field rejects the whole document, not just that
        // entry.
        QTest::newRow("about_t as a string rejects all")
            << registry({entry("alpha"), with(entry("beta"), "about_t", "x")}) << false << builtIn;
        QTest::newRow("windows not an object")
            << registry({entry("alpha"), with(entry("beta"), "windows", 3)}) << false << builtIn;
        QTest::newRow("element not an object")
            << registry({entry("alpha"), entry("beta"), 7}) << false << builtIn;
        QTest::newRow("apps not a list") << QByteArray("{\"apps\":{}}") << false << builtIn;
        QTest::newRow("bad json") << QByteArray("{\"apps\":[") << false << builtIn;
        QTest::newRow("top level a list") << QByteArray("[]") << false << builtIn;
    }
    void apply()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, applied);
        QFETCH(QStringList, ids);
        AppFixture app;
        QCOMPARE(applyKeltoRegistry(QString::fromUtf8(text)), applied);
        QCOMPARE(::ids(), ids);
        // The version notifier counts applied registries. It goes from 0 to 1 only when the apply
        // succeeds.
        QCOMPARE(keltoRegistryVersion().value(), applied ? 1 : 0);
    }

    void fromJsonRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("webUrl");
        // An unknown section falls back to the built-in row's section when the id matches a
        // built-in app. Otherwise it falls back to "general". The web URL is the base, then
        // /static/, the web field (or the id when web is absent) and a trailing slash.
        QTest::newRow("unknown section, built-in id takes its section")
            << QByteArray("{\"id\":\"kundli\",\"name\":\"K\",\"section\":\"astro\"}") << "K"
            << "occult"
            << "BASE/static/kundli/";
        QTest::newRow("unknown section, unknown id goes general")
            << QByteArray("{\"id\":\"zzz\",\"name\":\"Z\",\"section\":\"astro\",\"web\":\"z\"}")
            << "Z"
            << "general"
            << "BASE/static/z/";
        QTest::newRow("valid section wins over the built-in one")
            << QByteArray("{\"id\":\"kundli\",\"name\":\"K\",\"section\":\"vaastu\"}") << "K"
            << "vaastu"
            << "BASE/static/kundli/";
        // A missing name becomes the text "null", the same text form used for a missing JSON
        // member.
        QTest::newRow("missing name and web") << QByteArray("{\"id\":\"x9\"}") << "null"
                                              << "general"
                                              << "BASE/static/x9/";
        // A numeric id or name becomes its JSON text, and a null web falls back to the id: 7 gives
        // /static/7/.
        QTest::newRow("numbers as text")
            << QByteArray("{\"id\":7,\"name\":1.5,\"web\":null}") << "1.5"
            << "general"
            << "BASE/static/7/";
        // A name is painted on every tile: no control characters, and never a megabyte of it.
        QTest::newRow("control characters removed")
            << QByteArray("{\"id\":\"x\",\"name\":\"A\\u0003\\u001bB\"}") << "AB"
            << "general"
            << "BASE/static/x/";
        // An over-long name is cut to 199 characters plus one ellipsis character, so a name shown
        // on a tile never exceeds 200 characters.
        QTest::newRow("a megabyte of name")
            << QByteArray("{\"id\":\"x\",\"name\":\"" + QByteArray(1024 * 1024, 'n') + "\"}")
            << QString(199, 'n') + QChar(0x2026) << "general"
            << "BASE/static/x/";
    }
    void fromJsonRules()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(QString, section);
        QFETCH(QString, webUrl);
        AppFixture fixture;
        // A fixed base URL makes the expected webUrl exact: "BASE" in each row is replaced with
        // this address.
        fixture.useServer(QUrl("http://example.test:1"));
        const KeltoApp app = KeltoApp::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(app.name, name);
        QCOMPARE(app.section, section);
        QCOMPARE(app.webUrl(), QString(webUrl).replace("BASE", "http://example.test:1"));
        // An app built from JSON never gets an emoji, since none of the rows can supply one.
        QCOMPARE(app.emoji, QString());
    }

    void hubRowIsThisApp()
    {
        const KeltoApp &hub = builtInApps().constFirst();
        QCOMPARE(hub.id, QStringLiteral("hub"));
        QCOMPARE(hub.scheme, QStringLiteral("keltohub"));
        QCOMPARE(hub.package, QStringLiteral("com.kelto.solvane"));
        QCOMPARE(hub.web, QStringLiteral("hub"));
        QCOMPARE(hub.section, QStringLiteral("general"));
        // The built-in list has 21 rows, and installedHoldsTheWholeCatalogue in the profile tests
        // relies on the same count.
        QCOMPARE(builtInApps().size(), 21);
    }

    void bySectionKeepsSectionOrderAndSkipsEmpty()
    {
        AppFixture fixture;
        QList<KeltoApp> apps;
        for (const auto &[id, section] : QList<QPair<QString, QString>>{
                 {"v1", "vaastu"}, {"g1", "general"}, {"v2", "vaastu"}, {"b1", "business"}}) {
            apps.append(KeltoApp::fromJson(entry(id, section)));
        }
        // Groups come out in a fixed section order, general before business before vaastu,
        // whatever order the input has. Inside a group, apps keep their input order, and a section
        // with no apps produces no group.
        const auto groups = keltoBySection(apps);
        QStringList seen;
        for (const auto &[section, members] : groups) {
            QStringList memberIds;
            for (const KeltoApp &app : members) {
                memberIds.append(app.id);
            }
            seen.append(section.id + ":" + memberIds.join(','));
        }
        QCOMPARE(seen, QStringList({"general:g1", "business:b1", "vaastu:v1,v2"}));
    }

    void aboutFallsBackToBuiltInTranslation()
    {
        AppFixture fixture;
        // Row 1 is the first built-in row after the hub, so it has a built-in translation to fall
        // back on.
        KeltoApp app = builtInApps().at(1);
        // An empty aboutT entry counts as absent. For "hi" the lookup falls through to the
        // built-in translation, while non-empty "ta" and "en" entries are used as given.
        app.aboutT = {{"hi", ""}, {"ta", "தமிழ் விளக்கம்"}, {"en", "English override"}};
        appLang().set("hi");
        QVERIFY(keltoAbout(app) != app.about); // the built-in hi row, not the empty entry
        QVERIFY(!keltoAbout(app).isEmpty());
        appLang().set("ta");
        QCOMPARE(keltoAbout(app), QStringLiteral("தமிழ் விளக்கம்"));
        appLang().set("en");
        QCOMPARE(keltoAbout(app), QStringLiteral("English override"));
    }

    void fetchAppliesAndCachesTheExactText()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        // The body has leading spaces, pretty-printed entries and a trailing newline. The cache
        // must keep exactly these characters, not a re-serialised form.
        const QByteArray body = "  {\"apps\": [" + QJsonDocument(entry("alpha")).toJson() + "," +
                                QJsonDocument(entry("beta")).toJson() + "]}\n";
        server.on(kPath, ScriptedServer::Answer::json(body));

        QVERIFY(coro_test::waitFor(refreshKeltoRegistry()));
        QCOMPARE(ids(), QStringList({"alpha", "beta", "hub"}));
        QCOMPARE(app.caches.text("kelto.registry"), std::optional(QString::fromUtf8(body)));
        const auto request = server.requests(kPath).constFirst();
        QCOMPARE(request.method, QByteArray("GET"));
        // The t query value is the fixture clock in whole minutes since the epoch, for example
        // 1765194600 seconds divided by 60 is 29419910. It therefore changes at most once a
        // minute.
        const qint64 minutes = app.clock.now().toSecsSinceEpoch() / 60;
        QCOMPARE(request.query.queryItemValue("t"), QString::number(minutes));
    }

    void failedFetchChangesNothing_data()
    {
        QTest::addColumn<ScriptedServer::Answer>("answer");
        QTest::newRow("status 500") << ScriptedServer::Answer::json(kTwoApps, 500);
        // Only a 200 answer is accepted, so 204 fails as well, even though it is a success status.
        QTest::newRow("status 204") << ScriptedServer::Answer::json(kTwoApps, 204);
        QTest::newRow("invalid utf-8")
            << ScriptedServer::Answer::json(kTwoApps.left(kTwoApps.size() - 3) + "\xff\"]}");
        QTest::newRow("bad json") << ScriptedServer::Answer::json("{\"apps\":[");
        QTest::newRow("one app") << ScriptedServer::Answer::json(registry({entry("alpha")}));
        QTest::newRow("time-out") << ScriptedServer::Answer::noAnswer();
        QTest::newRow("connection dropped") << ScriptedServer::Answer::dropConnection();
        // Valid JSON, but longer than any registry should be: refused, not read.
        QTest::newRow("body over 8 MiB")
            << ScriptedServer::Answer::json(kTwoApps + QByteArray(8 * 1024 * 1024, ' '));
    }
    void failedFetchChangesNothing()
    {
        QFETCH(ScriptedServer::Answer, answer);
        AppFixture app;
        ScriptedServer &server = app.serve();
        // Shortening time-outs lets the no-answer row finish quickly instead of waiting the full
        // 20 seconds.
        timeouts::setDivisorForTest(100); // 20 s becomes 200 ms
        app.caches.setText("kelto.registry", "cached");
        server.on(kPath, answer);

        QVERIFY(!coro_test::waitFor(refreshKeltoRegistry()));
        // After any failure the built-in list stays in place, the cached text is left untouched,
        // and the version stays at 0.
        QCOMPARE(ids().first(), QStringLiteral("hub"));
        QCOMPARE(ids().size(), builtInApps().size());
        QCOMPARE(app.caches.text("kelto.registry"), std::optional<QString>("cached"));
        QCOMPARE(keltoRegistryVersion().value(), 0);
    }

    void failingCacheWriteGivesFalse()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        server.on(kPath, ScriptedServer::Answer::json(kTwoApps));
        // A valid registry still makes the refresh report false when its text cannot be cached.
        app.caches.failWrites = true;
        QVERIFY(!coro_test::waitFor(refreshKeltoRegistry()));
    }

    void oncePerRunUnlessForced()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        // The 50 ms delay keeps the first request open while all three callers are started, so
        // they have to overlap.
        server.on(kPath, ScriptedServer::Answer::json(kTwoApps).withDelay(50));

        // Three concurrent callers share one request.
        auto together = []() -> QCoro::Task<int> {
            auto a = refreshKeltoRegistry();
            auto b = refreshKeltoRegistry();
            auto c = refreshKeltoRegistry();
            const bool first = co_await a;
            const bool second = co_await b;
            const bool third = co_await c;
            co_return int(first) + int(second) + int(third);
        };
        // All three callers get true from a single request, and the registry is applied only once.
        QCOMPARE(coro_test::waitFor(together()), 3);
        QCOMPARE(server.requestCount(kPath), 1);
        QCOMPARE(keltoRegistryVersion().value(), 1);

        // Later non-forced calls answer from memory, even after the server changes its mind.
        server.on(kPath, ScriptedServer::Answer::withStatus(500));
        // A non-forced call returns the remembered result without asking the server, so the
        // scripted 500 is never seen.
        QVERIFY(coro_test::waitFor(refreshKeltoRegistry()));
        QCOMPARE(server.requestCount(kPath), 1);

        // Passing true forces a new request, and that request meets the 500 answer.
        QVERIFY(!coro_test::waitFor(refreshKeltoRegistry(true)));
        QCOMPARE(server.requestCount(kPath), 2);
        // The forced failure is now the remembered outcome.
        QVERIFY(!coro_test::waitFor(refreshKeltoRegistry()));
        QCOMPARE(server.requestCount(kPath), 2);
    }

    void ensureAppliesCacheOnceThenFetchesInBackground()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        app.caches.setText("kelto.registry",
                           QString::fromUtf8(registry({entry("c1"), entry("c2")})));
        server.on(kPath, ScriptedServer::Answer::noAnswer());
        timeouts::setDivisorForTest(100);

        // ensureKeltoRegistry applies the cached text at once and reports true without waiting for
        // the server. The server never answers here.
        QVERIFY(coro_test::waitFor(ensureKeltoRegistry()));
        QCOMPARE(ids(), QStringList({"c1", "c2", "hub"}));
        QVERIFY(coro_test::waitFor(ensureKeltoRegistry()));
        // The second ensure does not apply the cache again, so the version stays at 1.
        QCOMPARE(keltoRegistryVersion().value(), 1);          // the cache was applied once
        QTRY_VERIFY(server.requestCount(kPath) >= 1);         // the background fetch started
        // This refresh joins the background fetch, which fails once the shortened time-out runs
        // out.
        QVERIFY(!coro_test::waitFor(refreshKeltoRegistry())); // and fails without an answer
    }

    // The first load also starts the content sync: its manifest is asked for without a page
    // asking.
    void loadStartsTheContentSync()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        server.on(kPath, ScriptedServer::Answer::json(kTwoApps));
        const QString manifest = QStringLiteral("/static/app-content/hub/manifest.json");
        server.on(manifest, ScriptedServer::Answer::json("{}"));
        QVERIFY(coro_test::waitFor(ensureKeltoRegistry()));
        // QTRY is needed because the manifest request is sent after ensureKeltoRegistry has
        // already returned. Exactly one request is expected.
        QTRY_COMPARE(server.requestCount(manifest), 1);
    }

    // A page that reads the apps again when the cached list arrives (the home screen does) joins
    // the load in progress instead of starting it again from inside it.
    void rereadOnCachedListJoinsTheLoad()
    {
        AppFixture app;
        app.useServer(QUrl("http://127.0.0.1:1"));
        app.caches.setText("kelto.registry",
                           QString::fromUtf8(registry({entry("c1"), entry("c2")})));
        int rereads = 0;
        QObject page;
        // The handler calls ensureKeltoRegistry again while the change is still being announced.
        // One reread and version 1 show that this nested call joined the running load instead of
        // applying the cache a second time.
        QObject::connect(&keltoRegistryVersion(), &NotifierBase::changed, &page, [&rereads] {
            ++rereads;
            ensureKeltoRegistry();
        });
        QVERIFY(coro_test::waitFor(ensureKeltoRegistry()));
        QCOMPARE(ids(), QStringList({"c1", "c2", "hub"}));
        QCOMPARE(rereads, 1);
        QCOMPARE(keltoRegistryVersion().value(), 1);
    }

    void badCacheIsIgnored()
    {
        AppFixture app;
        app.useServer(QUrl("http://127.0.0.1:1"));
        // Unparsable cached text is skipped. Ensure still reports true, and the built-in list
        // stays in place.
        app.caches.setText("kelto.registry", "{not json");
        QVERIFY(coro_test::waitFor(ensureKeltoRegistry()));
        QCOMPARE(ids().size(), builtInApps().size());
        QVERIFY(!coro_test::waitFor(refreshKeltoRegistry()));
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "test_registry.moc"
