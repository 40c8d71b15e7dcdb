/*
 * Tests the help data layer and the help page state without any widgets. It covers the built-in
 * topic list, how saved and fetched topic lists decode, the search rule, and the ask and ticket
 * requests against a scripted server. It also covers the text cleaner and the size limits on
 * decoded lists. Helpers turn topic lists into id lists, so each expectation checks both which
 * topics appear and their order. Tests that wait on a reply that may never come shorten the
 * timeouts first. `loadAndWait` checks, when given the server, that each reload makes exactly one
 * topics request.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "page_test.h"
#include "pages/help/page_state.h"
#include "platform/i18n.h"
#include "platform/link_text.h"
#include "platform/readable_text.h"
#include "platform/reply_reader.h"
#include "platform/timeouts.h"
#include "scripted_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using Answer = ScriptedServer::Answer;
using page_test::q;

namespace {

// The routes for the topic list, for questions and for tickets that the state under test calls on
// the scripted server.
const QString kTopicsPath = QStringLiteral("/api/v1/help/app/hub");
const QString kAskPath = QStringLiteral("/api/v1/help/ask");
const QString kTicketPath = QStringLiteral("/api/v1/help/ticket");
// The cache key under which the state keeps its last good topic list; tests seed it to act as a
// saved copy and read it back to see what was stored.
const QString kSavedKey = QStringLiteral("kelto.help.topics");

// Ids are kept in list order, so comparing the results checks order as well as membership; an
// empty input gives an empty list.
QStringList ids(const QList<KeltoHelpTopic> &topics)
{
    QStringList list;
    for (const KeltoHelpTopic &topic : topics) {
        list.append(keltoHelp::idOf(topic));
    }
    return list;
}

QStringList builtInIds()
{
    // The result expected whenever a source has no usable topics and falls back to the built-in
    // list.
    return ids(keltoHelp::builtInTopics());
}

// Three topics whose words sit in known fields, for the search rule.
QList<KeltoHelpTopic> searchFixture()
{
    // The word "details" sits in a's title and tag phrase and in c's tag, but nowhere in b.
    // "owner" is only in c's summary, and "check again" is only in b's steps. The words "offline",
    // "secret" and "everyone" sit only in fields the search skips.
    return keltoHelp::decode(QString::fromUtf8(q(R"([
      {'id':'a','title':'Saving Details','summary':'Share once','purpose':'Connect apps',
       'tags':['profile','my details'],'steps':['Press Save'],'flow':['runs offline'],
       'tips':['secret trick']},
      {'id':'b','title':'Updates','summary':'Keep current','purpose':'New builds',
       'tags':['update'],'steps':['Press Check again'],'who':'everyone'},
      {'id':'c','title':'Admin','summary':'Owner tools','tags':['admin','details view']}
    ])")));
}

// A server with the help addresses, and the app pointed at it.
struct HelpServer
{
    // Declared before `server`, because members initialise in declaration order and `server` is a
    // reference taken from `app.serve()`.
    AppFixture app;
    ScriptedServer &server = app.serve();
};

// Loads a state and waits until its fetch has ended.
void loadAndWait(KeltoHelpPageState &state, ScriptedServer *server = nullptr)
{
    // The count is taken before the reload, so the check below is relative: exactly one new topics
    // request per reload, whatever earlier tests on this server did.
    const int before = server ? server->requestCount(kTopicsPath) : 0;
    state.reload();
    // `reload` only starts the fetch; `QTRY_VERIFY` runs the event loop until reading ends or the
    // default wait runs out.
    QTRY_VERIFY(!state.isReading());
    if (server) {
        QCOMPARE(server->requestCount(kTopicsPath), before + 1);
    }
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT
private slots:
    void builtInListLeadsWithTheHubTopic()
    {
        const QStringList list = builtInIds();
        // Eight built-in topics, and the set built from them below is also eight, which shows that
        // no id repeats.
        QCOMPARE(list.size(), 8);
        QCOMPARE(list.first(), QStringLiteral("hub-app"));
        QCOMPARE(QSet<QString>(list.cbegin(), list.cend()).size(), 8);
        const KeltoHelpTopic hub = keltoHelp::builtInTopics().first();
        QCOMPARE(keltoHelp::icon(hub), QStringLiteral("🛰️"));
        QCOMPARE(keltoHelp::texts(hub, "steps").size(), 4);
        QCOMPARE(keltoHelp::texts(hub, "related"), QStringList({"apps-overview", "app-access"}));
        // Every topic a built-in one points at is there too.
        for (const KeltoHelpTopic &topic : keltoHelp::builtInTopics()) {
            // Checks that every related id names a built-in topic, so no link in the built-in list
            // leads nowhere; the failing id is printed.
            for (const QString &related : keltoHelp::texts(topic, "related")) {
                QVERIFY2(list.contains(related), qPrintable(related));
            }
        }
    }

    // Every shown text of the built-in list reads in each built-in language.
    void builtInTextsAreTranslated()
    {
        for (const QString &text : keltoHelp::builtInTexts()) {
            // Each string the built-in list can show must be a key of the translation table;
            // `QVERIFY2` names the first one missing.
            QVERIFY2(builtInTexts().contains(text), qPrintable(text));
        }
    }

    void withoutSavedCopyOrNetworkTheBuiltInListShowsOffline()
    {
        // No route is served here, so the fetch fails and the state falls back to the built-in
        // list.
        AppFixture app;
        KeltoHelpPageState state;
        loadAndWait(state);
        QCOMPARE(ids(state.topics()), builtInIds());
        QVERIFY(state.offline());
        QCOMPARE(state.status(), PageStatus::Ready);
        // The fallback list is shown but never written to the store, so a later start still sees
        // no saved copy.
        QVERIFY(!app.caches.text(kSavedKey));
    }

    void savedCopy_data()
    {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QStringList>("expected"); // empty: the built-in list
        // A saved copy counts if it is a bare array or an object whose `topics` member is an
        // array. Only object elements become topics, and a list left with none falls back to the
        // built-in list.
        QTest::newRow("bare list")
            << q("[{'id':'x','title':'X'},{'id':'y','title':'Y'}]") << QStringList{"x", "y"};
        QTest::newRow("wrapped list")
            << q("{'topics':[{'id':'x','title':'X'}]}") << QStringList{"x"};
        // Numbers, strings, arrays and nulls are skipped, and the object without a title is still
        // kept as topic x.
        QTest::newRow("only objects count")
            << q("[1,'two',{'id':'x'},[3],null]") << QStringList{"x"};
        QTest::newRow("empty list") << q("[]") << QStringList{};
        QTest::newRow("no objects") << q("[1,2]") << QStringList{};
        // A wrapper with a different member name is not read, even though it holds a valid topic.
        QTest::newRow("object without topics") << q("{'items':[{'id':'x'}]}") << QStringList{};
        QTest::newRow("topics not a list") << q("{'topics':{'id':'x'}}") << QStringList{};
        // Cut-off JSON and a bare number both give the built-in list rather than an error.
        QTest::newRow("not JSON") << QByteArray("[{'id'") << QStringList{};
        QTest::newRow("a number") << QByteArray("7") << QStringList{};
    }
    void savedCopy()
    {
        QFETCH(QByteArray, saved);
        QFETCH(QStringList, expected);
        AppFixture app;
        app.caches.setText(kSavedKey, QString::fromUtf8(saved));
        // `keltoHelpSaved` reads the store directly, with no fetch. An empty expectation means the
        // built-in ids.
        QCOMPARE(ids(keltoHelpSaved()), expected.isEmpty() ? builtInIds() : expected);
    }

    void fetchedListReplacesAndIsSavedAsABareList_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The number between the two topics is dropped, and `s2` is kept without a title.
        QTest::newRow("object") << q("{'topics':[{'id':'s1','title':'S'},5,{'id':'s2'}]}");
        QTest::newRow("bare list") << q("[{'id':'s1','title':'S'},{'id':'s2'}]");
    }
    void fetchedListReplacesAndIsSavedAsABareList()
    {
        QFETCH(QByteArray, body);
        HelpServer h;
        h.server.on(kTopicsPath, Answer::json(body));
        KeltoHelpPageState state;
        loadAndWait(state, &h.server);
        QCOMPARE(ids(state.topics()), QStringList({"s1", "s2"}));
        QVERIFY(!state.offline());
        // Whichever shape the server sent, the store holds a bare array, which `decode` reads back
        // to the same ids.
        const auto saved = h.app.caches.text(kSavedKey);
        QVERIFY(saved);
        QVERIFY(reply::parseJson(*saved)->isArray());
        QCOMPARE(ids(keltoHelp::decode(*saved)), QStringList({"s1", "s2"}));
        // The topic list is fetched with GET.
        QCOMPARE(h.server.requests(kTopicsPath).value(0).method, QByteArray("GET"));
    }

    // Whatever goes wrong, the saved copy stays on screen and in the store, and the line says
    // what went wrong.
    void failedFetchKeepsTheSavedCopy_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("problem");
        // The enum is stored as an int because the data column is typed `int`; the test compares
        // it cast the same way.
        const int server = int(keltoHelp::Problem::ServerError);
        const int unreadable = int(keltoHelp::Problem::Unreadable);
        const int offline = int(keltoHelp::Problem::NoInternet);
        const QByteArray topics = q("{'topics':[{'id':'z','title':'Z'}]}");
        // Lists that decode to no topics count as a server error, but an object without a `topics`
        // member counts as unreadable.
        QTest::newRow("empty list") << Answer::json(q("{'topics':[]}")) << server;
        QTest::newRow("empty bare list") << Answer::json("[]") << server;
        QTest::newRow("no objects") << Answer::json(q("{'topics':['a',1]}")) << server;
        QTest::newRow("no topics key") << Answer::json(q("{'ok':true}")) << unreadable;
        // Any status outside success is a server error, even when the body holds valid topics; 204
        // with no body is one too.
        QTest::newRow("status 500 with topics") << Answer::json(topics, 500) << server;
        QTest::newRow("status 503 with a page")
            << Answer::bytes("<html>down</html>", "text/html", 503) << server;
        QTest::newRow("status 204") << Answer::withStatus(204) << server;
        QTest::newRow("not JSON") << Answer::text("<html>busy</html>") << unreadable;
        // A body with invalid UTF-8 inside the JSON counts as unreadable, like text that is not
        // JSON at all.
        QTest::newRow("bad UTF-8") << Answer::json("[{\"id\":\"\xff\"}]") << unreadable;
        QTest::newRow("a number") << Answer::json("7") << unreadable;
        // Getting no answer, or a reply cut short in transit, counts as no internet.
        QTest::newRow("no answer") << Answer::noAnswer() << offline;
        QTest::newRow("cut short") << Answer::truncated(q("[{'id':'z'}]"), 4096) << offline;
    }
    void failedFetchKeepsTheSavedCopy()
    {
        QFETCH(Answer, answer);
        QFETCH(int, problem);
        HelpServer h;
        // Shortens the request timeouts so the no-answer and cut-short rows fail within the `QTRY`
        // wait.
        timeouts::setDivisorForTest(40);
        const QString saved = QString::fromUtf8(q("[{'id':'kept','title':'Kept'}]"));
        h.app.caches.setText(kSavedKey, saved);
        h.server.on(kTopicsPath, answer);
        KeltoHelpPageState state;
        loadAndWait(state, &h.server);
        QCOMPARE(ids(state.topics()), QStringList({"kept"}));
        // Every failing row leaves the state offline, and the saved copy on screen, whether the
        // cause is the network or the server.
        QVERIFY(state.offline());
        QCOMPARE(int(state.problem()), problem);
        // A failed fetch never rewrites the stored text, so the exact saved string is still there.
        QCOMPARE(h.app.caches.text(kSavedKey), std::optional<QString>(saved));
    }

    void searchWordRule_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // An empty or all-blank query hides nothing and keeps the stored order.
        QTest::newRow("nothing typed") << "" << QStringList{"a", "b", "c"};
        QTest::newRow("only blanks") << "  \t " << QStringList{"a", "b", "c"};
        QTest::newRow("one word in title") << "details" << QStringList{"a", "c"};
        // Matching ignores case and extra blanks; "details" and "save" both appear only in a, so
        // only a is left.
        QTest::newRow("capitals and extra blanks") << "  DETAILS   Save " << QStringList{"a"};
        // Every word must match somewhere in the topic. a has "details" but no "owner"; c has
        // "details view" and "Owner tools".
        QTest::newRow("every word must match") << "details owner" << QStringList{"c"};
        // Words match inside longer words and in any field: "ofil" is inside a's tag "profile",
        // and "sav" is inside "Saving".
        QTest::newRow("words in any order, inside words") << "ofil sav" << QStringList{"a"};
        QTest::newRow("steps are searched") << "check again" << QStringList{"b"};
        QTest::newRow("a tag phrase") << "my details" << QStringList{"a"};
        // Flow, tips and who are left out of the search, so words found only there match nothing.
        QTest::newRow("flow is not searched") << "offline" << QStringList{};
        QTest::newRow("tips are not searched") << "secret" << QStringList{};
        QTest::newRow("who is not searched") << "everyone" << QStringList{};
        QTest::newRow("one word missing") << "details nowhere" << QStringList{};
    }
    void searchWordRule()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // With no focused topic, the result is the matching topics in fixture order.
        QCOMPARE(ids(keltoHelp::shown(searchFixture(), query, std::nullopt)), expected);
    }

    void sourceChipClearsTheSearchAndPutsItsTopicFirst()
    {
        AppFixture app;
        QJsonArray saved;
        for (const KeltoHelpTopic &topic : searchFixture()) {
            // The fixture topics are stored as a JSON array, so the load below, which has no
            // server, falls back to them as the saved copy.
            saved.append(topic);
        }
        app.caches.setText(kSavedKey, reply::compact(saved));
        KeltoHelpPageState state;
        loadAndWait(state);
        // "updates" is only in b's title.
        state.setQuery("updates");
        QCOMPARE(ids(state.shownTopics()), QStringList({"b"}));
        // Focusing a topic clears the query, so all three show again, with the focused one moved
        // to the front and the rest kept in stored order.
        state.focusTopic("c");
        QCOMPARE(state.query(), QString());
        QCOMPARE(state.focusId(), std::optional<QString>("c"));
        QCOMPARE(ids(state.shownTopics()), QStringList({"c", "a", "b"}));
        // The focus stays while searching again; the focused topic leads what matches.
        state.setQuery("details");
        // "details" matches a and c, and the focused c leads them.
        QCOMPARE(ids(state.shownTopics()), QStringList({"c", "a"}));
    }

    void answer_data()
    {
        QTest::addColumn<Answer>("reply");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("fixed");
        // `fixed` is true when the answer is one of the state's own messages rather than text the
        // server sent.
        QTest::addColumn<QStringList>("sourceIds");
        // Paired `**` marks are removed, so `***wait**` keeps one star. The number 7 among the
        // sources is skipped.
        QTest::newRow("bold marks removed")
            << Answer::json(q("{'answer':'Press **Save & connect all** then ***wait**','sources':"
                              "[{'id':'hub-app','title':'Hub'},7,{'id':'x','title':'X'}]}"))
            << "Press Save & connect all then *wait" << false << QStringList{"hub-app", "x"};
        // A 429 gives the rate message whatever the body holds, JSON or not.
        QTest::newRow("too many") << Answer::json(q("{'answer':'slow down'}"), 429)
                                  << "Too many requests — please try again later." << true
                                  << QStringList{};
        QTest::newRow("too many without JSON")
            << Answer::text("busy", 429) << "Too many requests — please try again later." << true
            << QStringList{};
        // A 500 with an HTML page, or a 503 with no body, gives the server-down message.
        QTest::newRow("server error page")
            << Answer::bytes("<html>Internal error</html>", "text/html", 500)
            << "The help server could not answer right now — please try again later." << true
            << QStringList{};
        QTest::newRow("unavailable") << Answer::withStatus(503)
                                     << "The help server could not answer right now — please "
                                        "try again later."
                                     << true << QStringList{};
        // A 500 whose body is a JSON object without an `answer` member gives an empty, non-fixed
        // answer instead of the server-down message.
        QTest::newRow("other error, no answer")
            << Answer::json(q("{'error':'oops'}"), 500) << "" << false << QStringList{};
        // A top-level array, or JSON that is cut off, gives the unreadable message.
        QTest::newRow("not an object")
            << Answer::json(q("['answer']"))
            << "The help server's reply could not be read — please try again later." << true
            << QStringList{};
        QTest::newRow("cut short JSON")
            << Answer::bytes("{\"answer\":\"Pre", "application/json")
            << "The help server's reply could not be read — please try again later." << true
            << QStringList{};
        // An answer that is not a string becomes empty, and `sources` that is not an array gives
        // no chips.
        QTest::newRow("answer not a text")
            << Answer::json(q("{'answer':5,'sources':'hub'}")) << "" << false << QStringList{};
        // The bell character is removed and the newline is kept.
        QTest::newRow("control characters")
            << Answer::json("{\"answer\":\"a\\u0007b\\nc\"}") << "ab\nc" << false << QStringList{};
        QTest::newRow("no reply") << Answer::noAnswer()
                                  << "No internet — showing the help saved on this device." << true
                                  << QStringList{};
    }
    void answer()
    {
        QFETCH(Answer, reply);
        QFETCH(QString, answer);
        QFETCH(bool, fixed);
        QFETCH(QStringList, sourceIds);
        HelpServer h;
        // Shortens timeouts so the no-reply row ends within the `QTRY` wait.
        timeouts::setDivisorForTest(60);
        // The chosen language is sent in the request body as `lang`.
        appLang().set("mr");
        h.server.on(kAskPath, reply);
        KeltoHelpPageState state;
        // `ask` trims the question, adds a chat with no answer straight away, and returns true
        // because a request started.
        QVERIFY(state.ask("  How do I connect?  "));
        QCOMPARE(state.chats().size(), 1);
        QCOMPARE(state.chats().first().question, QString("How do I connect?"));
        QVERIFY(!state.chats().first().answer);
        QVERIFY(state.busy());
        QTRY_VERIFY(!state.busy());
        const KeltoHelpChat chat = state.chats().first();
        QCOMPARE(chat.answer, std::optional<QString>(answer));
        QCOMPARE(chat.fixed, fixed);
        QCOMPARE(ids(chat.sources), sourceIds);

        const auto request = h.server.requests(kAskPath).value(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // The body holds exactly the app, the trimmed question and the language.
        QCOMPARE(reply::parseJson(QString::fromUtf8(request.body))->toObject(),
                 QJsonObject({{"app", "hub"}, {"question", "How do I connect?"}, {"lang", "mr"}}));
    }

    void askWhileBusyOrEmptyDoesNothing()
    {
        HelpServer h;
        // The 200 ms delay keeps the first question waiting while the next asks are tried.
        h.server.on(kAskPath, Answer::json(q("{'answer':'one'}")).withDelay(200));
        KeltoHelpPageState state;
        // A blank question is refused and adds no chat.
        QVERIFY(!state.ask("   "));
        QVERIFY(state.chats().isEmpty());
        QVERIFY(state.ask("first"));
        // A second question while one waits is refused: it adds no chat and sends no request.
        QVERIFY(!state.ask("second"));
        QCOMPARE(state.chats().size(), 1);
        QTRY_VERIFY(!state.busy());
        QCOMPARE(h.server.requestCount(kAskPath), 1);
        // Newest first once the first has its answer.
        QVERIFY(state.ask("second"));
        QTRY_VERIFY(!state.busy());
        // New chats go to the front, so the earlier question, with its answer, is now last.
        QCOMPARE(state.chats().first().question, QString("second"));
        QCOMPARE(state.chats().last().answer, std::optional<QString>("one"));
    }

    void stateGoneWhileWaitingDropsTheReply()
    {
        HelpServer h;
        h.server.on(kAskPath, Answer::json(q("{'answer':'late'}")).withDelay(100));
        h.server.on(kTicketPath, Answer::json(q("{'ok':true,'ticket_id':1}")).withDelay(100));
        auto *state = new KeltoHelpPageState;
        QVERIFY(state->ask("question"));
        bool ticketEnded = false;
        // Starts as a present value, so `!note` below can only hold if the callback really
        // received an empty result.
        std::optional<keltoHelp::Note> note{keltoHelp::Note{}};
        // The server, not the state, is the callback's context, so the callback can still run
        // after the state is deleted.
        QCoro::connect(state->sendTicket("", "a@b.c", "hello"), &h.server,
                       [&](std::optional<keltoHelp::Note> result) {
                           note = result;
                           ticketEnded = true;
                       });
        // Deleted while both requests are still waiting on their delays.
        delete state;
        QTRY_COMPARE(h.server.requestCount(kTicketPath), 1);
        QTRY_VERIFY(ticketEnded);
        // The ticket request still reaches the server, but its coroutine ends with no note once
        // the state is gone.
        QVERIFY(!note);
        QTRY_COMPARE(h.server.requestCount(kAskPath), 1);
        // Waiting past the 100 ms delay lets the late ask reply arrive after the state is gone;
        // the test passes if that does nothing.
        QTest::qWait(150); // the ask reply arrives into nothing
    }

    void ticket_data()
    {
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Answer>("reply");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("sent");
        const QString thanks = "Thank you — we will reply on your phone or email. Ticket no. ";
        const QString failed = "Could not send — please try again.";
        const QString need = "Please write your message and a phone number or email.";
        const Answer ok42 = Answer::json(q("{'ok':true,'ticket_id':42}"));
        // Contact and message are trimmed before they are checked and sent. A numeric or text
        // ticket id is added to the thanks message.
        QTest::newRow("ticket 42") << " 98765 43210 "
                                   << " Help " << ok42 << thanks + "42" << true;
        QTest::newRow("ticket id as text")
            << "a@b.c"
            << "Help" << Answer::json(q("{'ok':true,'ticket_id':'T-7'}")) << thanks + "T-7" << true;
        // A blank contact or a blank message gives the "need" note, and nothing is sent.
        QTest::newRow("no contact") << "  "
                                    << "Help" << ok42 << need << false;
        QTest::newRow("no message") << "a@b.c"
                                    << " \n " << ok42 << need << false;
        // `ok` must be the JSON value true; the string "true" counts as a failure.
        QTest::newRow("ok as the text true")
            << "a@b.c"
            << "Help" << Answer::json(q("{'ok':'true','ticket_id':42}")) << failed << true;
        QTest::newRow("ok false") << "a@b.c"
                                  << "Help" << Answer::json(q("{'ok':false}")) << failed << true;
        // A 429 gives the rate message, whether the body is JSON or a page.
        QTest::newRow("too many") << "a@b.c"
                                  << "Help" << Answer::json(q("{'ok':false}"), 429)
                                  << "Too many requests — please try again later." << true;
        QTest::newRow("too many, a page") << "a@b.c"
                                          << "Help" << Answer::text("<html>slow down</html>", 429)
                                          << "Too many requests — please try again later." << true;
        // A body that is not JSON, or no reply at all, gives the failure note.
        QTest::newRow("not JSON") << "a@b.c"
                                  << "Help" << Answer::text("fine") << failed << true;
        QTest::newRow("no reply") << "a@b.c"
                                  << "Help" << Answer::noAnswer() << failed << true;
    }
    void ticket()
    {
        QFETCH(QString, contact);
        QFETCH(QString, message);
        QFETCH(Answer, reply);
        QFETCH(QString, note);
        QFETCH(bool, sent);
        HelpServer h;
        // Shortens timeouts so the no-reply row finishes quickly.
        timeouts::setDivisorForTest(60);
        h.server.on(kTicketPath, reply);
        KeltoHelpPageState state;
        // `waitFor` runs the coroutine to its end; a note is expected for every row, including
        // those that send nothing.
        const auto result = coro_test::waitFor(state.sendTicket("  Asha ", contact, message));
        QVERIFY(result);
        QCOMPARE(result->shown(), note);
        QCOMPARE(h.server.requestCount(kTicketPath), sent ? 1 : 0);
        if (sent) {
            const auto body =
                reply::parseJson(QString::fromUtf8(h.server.requests(kTicketPath)[0].body));
            // The name is trimmed as well, and the body holds exactly these four members.
            QCOMPARE(body->toObject(), QJsonObject({{"app", "hub"},
                                                    {"name", "Asha"},
                                                    {"contact", contact.trimmed()},
                                                    {"message", message.trimmed()}}));
        }
    }

    // The status comes beside the object, which stays as it came: a field of the reply that
    // happens to be named like a status is only data.
    void postGivesTheStatusBesideTheObject()
    {
        HelpServer h;
        // The route name given to `post` is joined under the help prefix, and the server replies
        // 404 with a body that holds a `_status` member.
        h.server.on("/api/v1/help/x", Answer::json(q("{'_status':429,'a':2}"), 404));
        const auto reply = coro_test::waitFor(keltoHelp::post("x", {{"k", "v"}}));
        QVERIFY(reply);
        // The status is the HTTP 404, not the 429 written in the body, and the body's member is
        // left in the object.
        QCOMPARE(reply->status, 404);
        QCOMPARE(reply->object, QJsonObject({{"a", 2}, {"_status", 429}}));
    }

    void readableText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Hello" << 10 << "Hello";
        // Control characters go, except tab and newline. That includes DEL and U+009B from the C1
        // range.
        QTest::newRow("controls out, breaks and tabs kept")
            << QString("a\x01\tb\nc\x7f") + QChar(0x9b) + "d" << 10 << "a\tb\ncd";
        // A CRLF pair becomes one newline, and a lone CR becomes a newline too.
        QTest::newRow("carriage returns") << "a\r\nb\rc" << 10 << "a\nb\nc";
        // Overlong text keeps limit minus one characters and adds an ellipsis, so "abcdefgh" at 5
        // gives "abcd" plus the ellipsis, 5 in total.
        QTest::newRow("cut with an ellipsis") << "abcdefgh" << 5 << "abcd…";
        QTest::newRow("exact length") << "abcde" << 5 << "abcde";
        // The emoji is two UTF-16 units at index 3–4, so a cut at 4 would split it. The whole pair
        // is dropped, giving "abc" plus the ellipsis.
        QTest::newRow("no half emoji") << "abc😀" << 4 << "abc…";
    }
    void readableText()
    {
        QFETCH(QString, input);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(::readableText(input, limit), expected);
    }

    void longListsAreBounded()
    {
        QJsonArray many;
        // 2100 topics with 5000-character titles go over both the count limit and the title limit.
        for (int i = 0; i < 2100; ++i) {
            many.append(QJsonObject{{"id", QString::number(i)}, {"title", QString(5000, 'x')}});
        }
        const QList<KeltoHelpTopic> topics = keltoHelp::decode(reply::compact(many));
        QCOMPARE(topics.size(), 2000); // what the largest reply of real topics holds
        QVERIFY(!topics.isEmpty());
        // The title is shortened to some length below the 5000 it came with.
        QVERIFY(keltoHelp::text(topics.first(), "title").size() < 5000);
        // A topic given no icon gets a default icon.
        QCOMPARE(keltoHelp::icon(topics.first()), QStringLiteral("📘"));
    }
};

// Creates the application object and runs the private slots in order; the moc include is needed
// because the `Q_OBJECT` class is declared in this source file.
QTEST_MAIN(TestHelp)
#include "test_help.moc"
