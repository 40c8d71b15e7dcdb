/*
 * Exercises KeltoPlaces, which fetches placement items from the server, caches them per language
 * and records which items the user closed for the current day. Each test builds an AppFixture,
 * scripts the answer for kPath, then calls KeltoPlaces::start() and waits on its future through
 * SharedTask and coro_test::waitFor. KeltoPlaces keeps state between calls, so init, cleanup and
 * restart() all call resetForTest. The fixture's prefs and caches persist within a test, so a
 * later start sees what an earlier one wrote. Data-driven rows cover failed replies, odd item
 * shapes, the day boundary and which links may be opened.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "platform/reply_reader.h"
#include "platform/shared_task.h"
#include "platform/timeouts.h"
#include "scripted_server.h"
#include "services/places.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using Answer = ScriptedServer::Answer;

namespace {
// Every scripted answer and request count is keyed by this path, so the tests only observe
// requests to exactly this endpoint.
const QString kPath = QStringLiteral("/api/v1/apps/placements");

// Only id is read back by the tests; pos defaults to top, so a second argument gives an item a
// different position.
QJsonObject place(const QString &id, const QString &pos = "top")
{
    return {{"id", id}, {"pos", pos}, {"type", "plain"}, {"title", "T " + id}};
}

// ok is a QJsonValue so rows can pass a string or false and check that only the boolean true is
// accepted.
QByteArray replyWith(const QJsonValue &items, const QJsonValue &ok = true)
{
    return QJsonDocument(QJsonObject{{"ok", ok}, {"items", items}}).toJson(QJsonDocument::Compact);
}

// JSON written with single quotes, so the tables stay readable.
QByteArray q(const char *text)
{
    // Every single quote becomes a double quote, so a row cannot hold a literal apostrophe inside
    // a JSON string.
    return QByteArray(text).replace('\'', '"');
}

// Keeps the order of the items, so comparisons check sequence as well as content.
QStringList ids(const QList<KeltoPlace> &items)
{
    QStringList list;
    for (const KeltoPlace &item : items) {
        list.append(KeltoPlaces::id(item));
    }
    return list;
}

QStringList shownIds()
{
    // Reads the store's current value directly, which lets failedFetchKeepsTheCachedList inspect
    // it while start() is still pending.
    return ids(KeltoPlaces::items().value());
}

QStringList closedIds()
{
    // Sorted so that comparisons do not depend on the order in which the closed collection yields
    // its ids.
    QStringList list(KeltoPlaces::closed().value().cbegin(), KeltoPlaces::closed().value().cend());
    list.sort();
    return list;
}

// A process restart as the store sees it: its run state goes, the preferences stay.
void restart()
{
    KeltoPlaces::resetForTest();
}

bool startAndWait()
{
    // Wraps the future from start() as an awaitable and blocks in coro_test::waitFor until it
    // ends; callers check the returned bool with QVERIFY.
    return coro_test::waitFor(SharedTask<void>::awaitFuture(KeltoPlaces::start()));
}

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    // Builds instants in UTC so the day-boundary rows state the offset outright: 18:30 UTC is the
    // first minute of the next India date.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}
} // namespace

class TestPlaces : public QObject
{
    Q_OBJECT
private slots:
    // Resetting both before and after keeps fetched items and the closed set of one test from
    // leaking into the next.
    void init() { KeltoPlaces::resetForTest(); }
    void cleanup() { KeltoPlaces::resetForTest(); }

    void startFetchesForStoredLanguageAndCachesTheList()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        // The stored language hi must drive both the lang query value and the cache key
        // kelto.places.hi.
        app.prefs.setText("app_lang", "hi");
        const QJsonArray items{place("a"), place("b", "popup")};
        server.on(kPath, Answer::json(replyWith(items)));

        QVERIFY(startAndWait());

        QCOMPARE(shownIds(), QStringList({"a", "b"}));
        const auto request = server.requests(kPath).value(0);
        QCOMPARE(request.query.queryItemValue("app"), QString("hub"));
        QCOMPARE(request.query.queryItemValue("lang"), QString("hi"));
        const auto cached = app.caches.text("kelto.places.hi");
        QVERIFY(cached);
        // The cached text must decode through KeltoPlaces::list to exactly what is shown, and no
        // en entry may be written beside it.
        QCOMPARE(KeltoPlaces::list(*reply::parseJson(*cached)), KeltoPlaces::items().value());
        QVERIFY(!app.caches.text("kelto.places.en"));
    }

    void startRunsOncePerProcess()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        server.on(kPath, Answer::json(replyWith(QJsonArray{place("a")})));
        QVERIFY(startAndWait());
        // The second answer differs, so a refetch would show up as z on screen or as a second
        // request.
        server.on(kPath, Answer::json(replyWith(QJsonArray{place("z")})));
        QVERIFY(startAndWait());
        QCOMPARE(server.requestCount(kPath), 1);
        QCOMPARE(shownIds(), QStringList({"a"}));
    }

    // Every way a fetch can fail leaves the cached list on screen and in the store.
    void failedFetchKeepsTheCachedList_data()
    {
        QTest::addColumn<Answer>("answer");
        // A 500 carrying an empty list must not be taken as a valid empty list that replaces the
        // cache.
        QTest::newRow("status 500") << Answer::json(replyWith(QJsonArray{}), 500);
        // ok must be the boolean true; the string true is rejected even though the items are well
        // formed.
        QTest::newRow("ok as the text true")
            << Answer::json(replyWith(QJsonArray{place("z")}, "true"));
        QTest::newRow("ok false") << Answer::json(replyWith(QJsonArray{place("z")}, false));
        QTest::newRow("ok missing") << Answer::json(q("{'items':[{'id':'z','pos':'top'}]}"));
        QTest::newRow("not json") << Answer::text("<html>busy</html>");
        QTest::newRow("a list, not an object") << Answer::json("[{\"ok\":true}]");
        QTest::newRow("bad utf-8") << Answer::json("{\"ok\":true,\"items\":[\"\xff\"]}");
        QTest::newRow("no answer (time-out)") << Answer::noAnswer();
        QTest::newRow("connection dropped") << Answer::dropConnection();
        QTest::newRow("cut short") << Answer::truncated(replyWith(QJsonArray{place("z")}), 4096);
    }
    void failedFetchKeepsTheCachedList()
    {
        QFETCH(Answer, answer);
        AppFixture app;
        // Divides timeouts by 40 so the no-answer row ends quickly instead of waiting out the full
        // network limit.
        timeouts::setDivisorForTest(40);
        ScriptedServer &server = app.serve();
        const QString cache = QJsonDocument(QJsonArray{place("a"), place("b", "bottom")})
                                  .toJson(QJsonDocument::Compact);
        app.caches.setText("kelto.places.en", cache);
        // The 50 ms delay makes sure the checks below run before any reply can arrive.
        server.on(kPath, answer.withDelay(50));

        // Kept as a future rather than awaited at once, so the next lines observe the store before
        // the reply.
        const QFuture<void> run = KeltoPlaces::start();
        // The cached strips are there before the server said anything.
        QCOMPARE(shownIds(), QStringList({"a", "b"}));
        QCOMPARE(server.requestCount(kPath), 0);
        QVERIFY(coro_test::waitFor(SharedTask<void>::awaitFuture(run)));

        // At least one: the network layer may retry a dropped connection once.
        QVERIFY(server.requestCount(kPath) >= 1);
        QCOMPARE(shownIds(), QStringList({"a", "b"}));
        // The cache text must be unchanged, not rewritten from a failed reply.
        QCOMPARE(app.caches.text("kelto.places.en"), cache);
    }

    void goodReplyReplacesTheCachedList()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        // After the good reply writes new to the cache, a restart met by a 503 still shows new,
        // proving the reply was persisted.
        app.caches.setText("kelto.places.en", "[{\"id\":\"old\",\"pos\":\"top\"}]");
        server.on(kPath, Answer::json(replyWith(QJsonArray{place("new")})));
        QVERIFY(startAndWait());
        QCOMPARE(shownIds(), QStringList({"new"}));
        restart();
        server.on(kPath, Answer::withStatus(503));
        QVERIFY(startAndWait());
        QCOMPARE(shownIds(), QStringList({"new"}));
    }

    // Outside input of any shape: the objects in order, nothing else, never a crash.
    void itemList_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("objects in order")
            << q("[{'id':'b'},{'id':'a'}]") << QStringList({"b", "a"});
        QTest::newRow("non-objects skipped")
            << q("[1,'x',null,[],{'id':' c '},true]") << QStringList({"c"});
        QTest::newRow("missing and odd ids") << q("[{},{'id':null},{'id':7},{'id':{'k':1}}]")
                                             << QStringList({"", "", "7", "{\"k\":1}"});
        // An items value that is not an array yields an empty list, including a string holding
        // array text.
        QTest::newRow("an object, not a list") << q("{'id':'a'}") << QStringList();
        QTest::newRow("a text") << q("'[{\\'id\\':\\'a\\'}]'") << QStringList();
        QTest::newRow("null") << QByteArray("null") << QStringList();
    }
    void itemList()
    {
        QFETCH(QByteArray, items);
        QFETCH(QStringList, ids);
        AppFixture app;
        ScriptedServer &server = app.serve();
        app.caches.setText("kelto.places.en", "[{\"id\":\"cached\"}]");
        // Items are spliced raw into the envelope so malformed shapes reach the parser unchanged.
        server.on(kPath, Answer::json("{\"ok\":true,\"items\":" + items + "}"));
        QVERIFY(startAndWait());
        QCOMPARE(shownIds(), ids);
        // What was received is what the next start shows.
        restart();
        // The server never answers after the restart, so what shows right after start() can only
        // come from the cache the first run wrote.
        server.on(kPath, Answer::noAnswer());
        timeouts::setDivisorForTest(100);
        const QFuture<void> run = KeltoPlaces::start();
        QCOMPARE(shownIds(), ids);
        QVERIFY(coro_test::waitFor(SharedTask<void>::awaitFuture(run)));
    }

    // ok true without items counts as a good reply with no items, so the cached entry is replaced
    // by an empty list.
    void okWithoutItemsEmptiesTheList()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        app.caches.setText("kelto.places.en", "[{\"id\":\"cached\"}]");
        server.on(kPath, Answer::json("{\"ok\":true}"));
        QVERIFY(startAndWait());
        QCOMPARE(shownIds(), QStringList());
    }

    void undecodableCacheStartsEmpty()
    {
        AppFixture app;
        app.useServer(QUrl("http://127.0.0.1:1"));
        // A cache cut off mid-object is discarded whole rather than partly used.
        app.caches.setText("kelto.places.en", "[{\"id\":");
        QVERIFY(startAndWait());
        QCOMPARE(shownIds(), QStringList());
    }

    void today_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("today");
        // The rows pin today() to the date at UTC+5:30: 18:29 UTC is still the 8th, 18:30 UTC is
        // the 9th, and 20:00 UTC on 31 December is already 1 January.
        QTest::newRow("morning UTC") << utc(2026, 12, 8, 11, 50) << "2026-12-08";
        QTest::newRow("last IST minute") << utc(2026, 12, 8, 18, 29) << "2026-12-08";
        QTest::newRow("IST midnight") << utc(2026, 12, 8, 18, 30) << "2026-12-09";
        QTest::newRow("year turns in IST first") << utc(2026, 12, 31, 20, 0) << "2027-01-01";
        // Month and day are zero-padded, giving the yyyy-MM-dd form also used in the closed
        // records.
        QTest::newRow("single digits padded") << utc(2027, 3, 4, 0, 0) << "2027-03-04";
    }
    void today()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, today);
        AppFixture app;
        app.clock.set(now);
        QCOMPARE(KeltoPlaces::today(), today);
    }

    void closedItemStaysHiddenForTheRestOfTheIndianDay()
    {
        AppFixture app;
        app.useServer(QUrl("http://127.0.0.1:1"));
        app.clock.set(utc(2026, 12, 8, 18, 29)); // 23:59 in India
        QVERIFY(startAndWait());
        // close adds the id in memory and writes the current India date under
        // kelto.places.closed.<id>.
        KeltoPlaces::close("promo");
        QCOMPARE(closedIds(), QStringList({"promo"}));
        QCOMPARE(app.prefs.text("kelto.places.closed.promo"), QString("2026-12-08"));

        restart();
        QVERIFY(startAndWait());
        QCOMPARE(closedIds(), QStringList({"promo"}));

        restart();
        // Two minutes later the India date is the 9th, so a record dated the 8th no longer counts.
        app.clock.set(utc(2026, 12, 8, 18, 31)); // past midnight in India, still the 8th in UTC
        QVERIFY(startAndWait());
        QCOMPARE(closedIds(), QStringList());
        // A record of an earlier day is dropped, so the store does not grow for ever.
        QVERIFY(!app.prefs.keys().contains("kelto.places.closed.promo"));
    }

    void closedSetOnlyGrowsDuringTheRun()
    {
        AppFixture app;
        app.useServer(QUrl("http://127.0.0.1:1"));
        // a is dated today and kept, b is a day old and removed, n is stored as an integer rather
        // than text and removed, and closedx lacks the dot after closed so it is ignored.
        app.prefs.setText("kelto.places.closed.a", "2026-12-08");
        app.prefs.setText("kelto.places.closed.b", "2026-12-07");
        app.prefs.setText("kelto.places.closedx", "2026-12-08");
        app.prefs.setInteger("kelto.places.closed.n", 20261208);
        QVERIFY(startAndWait());
        QCOMPARE(closedIds(), QStringList({"a"}));
        QVERIFY(!app.prefs.keys().contains("kelto.places.closed.b"));
        QVERIFY(!app.prefs.keys().contains("kelto.places.closed.n"));
        QVERIFY(app.prefs.keys().contains("kelto.places.closedx")); // not a closed record
        // Moving the clock a day forward mid-run does not drop a, since the tests only see expiry
        // applied at start; the new record gets the new date.
        app.clock.advance(24 * 3600);
        KeltoPlaces::close("c");
        QCOMPARE(closedIds(), QStringList({"a", "c"}));
        QCOMPARE(app.prefs.text("kelto.places.closed.c"), QString("2026-12-09"));
    }

    void closingSurvivesAStoreThatCannotWrite()
    {
        AppFixture app;
        // With writes failing, close must still hide the item for the rest of this run.
        app.prefs.failWrites = true;
        KeltoPlaces::close("x");
        QCOMPARE(closedIds(), QStringList({"x"}));
    }

    void open_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        // Only http, https, tel and mailto open; links are trimmed and the scheme lower-cased, and
        // any other input opens nothing.
        QTest::newRow("https") << "https://example.com/a?b=1"
                               << "https://example.com/a?b=1";
        QTest::newRow("http, trimmed") << "  http://example.com \n"
                                       << "http://example.com";
        QTest::newRow("tel") << "tel:+911234567890"
                             << "tel:+911234567890";
        QTest::newRow("mailto") << "mailto:help@example.com"
                                << "mailto:help@example.com";
        QTest::newRow("upper-case scheme") << "HTTPS://example.com"
                                           << "https://example.com";
        QTest::newRow("no scheme") << "example.com/offer"
                                   << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("ftp") << "ftp://example.com"
                             << "";
        QTest::newRow("empty") << ""
                               << "";
        // A space in the host makes the URL invalid, so nothing is opened.
        QTest::newRow("broken") << "https://exa mple.com"
                                << "";
    }
    void open()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        AppFixture app;
        app.links.answer = false; // an opener that fails changes nothing either
        KeltoPlaces::open(link);
        if (opened.isEmpty()) {
            QCOMPARE(app.links.opened.size(), 0);
        } else {
            QCOMPARE(app.links.opened.size(), 1);
            // Compared as QUrl, so the opener must receive the normalised form of the link.
            QCOMPARE(app.links.opened.first(), QUrl(opened));
        }
    }

    void fieldsReadAsText()
    {
        const KeltoPlace item =
            QJsonDocument::fromJson(q("{'t':'  x  ','n':1.5,'b':true,'z':null,'i':12}")).object();
        // text trims strings and renders numbers and booleans as text, rawText keeps the spaces,
        // and null and missing keys both give an empty string.
        QCOMPARE(KeltoPlaces::text(item, "t"), QString("x"));
        QCOMPARE(KeltoPlaces::rawText(item, "t"), QString("  x  "));
        QCOMPARE(KeltoPlaces::text(item, "n"), QString("1.5"));
        QCOMPARE(KeltoPlaces::text(item, "b"), QString("true"));
        QCOMPARE(KeltoPlaces::text(item, "z"), QString());
        QCOMPARE(KeltoPlaces::text(item, "missing"), QString());
        // 12 is rendered without a decimal part, while 1.5 keeps its fraction.
        QCOMPARE(KeltoPlaces::text(item, "i"), QString("12"));
    }
};

// QTEST_MAIN supplies main, creating an application object before it runs every slot of
// TestPlaces.
QTEST_MAIN(TestPlaces)
#include "test_places.moc"
