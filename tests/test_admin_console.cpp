/*
 * Qt Test cases that drive the admin console against the fixture's scripted HTTP server: each test
 * scripts answers per endpoint with on, onSequence or setFallback, then either opens the full
 * screen through open or builds a single Loaded tab view, and acts through clicks and key presses.
 * Checks read both the widgets and the requests the server recorded, including method, target and
 * JSON body. Replies arrive asynchronously, so waits use the QTRY macros, and a plain qWait after
 * them confirms that no further request follows. Confirmation dialogs are either answered in
 * advance through dialogs::answerNextForTest or left to appear for real, and the last shown
 * question is read back afterwards.
 */
#include "admin_console_fixture.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

using namespace adminsample;

// Inherits m_server, m_app, open, signInOwner, noticeText, json and overview from
// AdminConsoleFixture; the private slots below are the test functions QtTest runs in declaration
// order.
class TestAdminConsole : public AdminConsoleFixture
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function, so each one starts from the fixture's setUp.
    void init() { setUp(); }
    // QtTest calls cleanup after every test function, including ones whose checks failed.
    void cleanup() { tearDown(); }

    // --- building blocks ---

    void inr_data()
    {
        // Each row pairs an amount with the exact text admin::inr must return.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // The rows show that whole amounts print without decimals, fractions print two places, and
        // 1234567.891 is rounded to .89 with no grouping separators.
        QTest::newRow("zero") << 0.0 << QStringLiteral("₹0");
        QTest::newRow("whole") << 1500.0 << QStringLiteral("₹1500");
        QTest::newRow("half") << 12.5 << QStringLiteral("₹12.50");
        QTest::newRow("99.5") << 99.5 << QStringLiteral("₹99.50");
        QTest::newRow("large, rounded") << 1234567.891 << QStringLiteral("₹1234567.89");
    }
    // Runs once per row of inr_data, and QFETCH pulls that row's columns.
    void inr()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(admin::inr(amount), text);
    }

    void listKeepsObjectsOnly()
    {
        // Key "a" holds a number, an object and a string, "n" holds null, and "bad" holds text
        // instead of an array.
        const QJsonObject reply{
            {QStringLiteral("a"), QJsonArray{1, QJsonObject{{QStringLiteral("x"), 1}}, "t"}},
            {QStringLiteral("n"), QJsonValue::Null},
            {QStringLiteral("bad"), QStringLiteral("text")}};
        // Only the one object element of "a" is kept; the number 1 and the string "t" are dropped.
        QCOMPARE(admin::objectsOf(reply, QStringLiteral("a")).size(), 1);
        QVERIFY(admin::objectsOf(reply, QStringLiteral("n")).isEmpty());
        QVERIFY(admin::objectsOf(reply, QStringLiteral("absent")).isEmpty());
        // A key whose value is neither an array, null nor missing makes objectsOf throw
        // admin::BadReply.
        QVERIFY_THROWS_EXCEPTION(admin::BadReply, admin::objectsOf(reply, QStringLiteral("bad")));
    }

    // --- sign-in ---

    void signInStartsWithTheFirstStep()
    {
        AdminScreen *screen = nullptr;
        // open hands back the stack that owns the page and sets screen through the out-parameter.
        auto stack = open(&screen);
        // With no session, the screen shows the sign-in view and has no home.
        AdminSignIn *view = screen->signIn();
        QVERIFY(view);
        QVERIFY(!screen->home());
        QVERIFY(view->userField()->isVisible());
        QVERIFY(view->passwordField()->isVisible());
        QVERIFY(!view->codeField()->isVisible());
        QCOMPARE(view->passwordField()->echoMode(), QLineEdit::Password);
        // The sign-in panel must stay at most 440 pixels wide.
        QVERIFY(view->panel()->maximumWidth() <= 440);
        // The eye is a real button: Tab reaches it from the password, Space shows the text and
        // its name says what the next press does.
        stack->activateWindow();
        // Keyboard focus checks need the window to be active; the wait fails the test if
        // activation never happens.
        QVERIFY(QTest::qWaitForWindowActive(stack.get()));
        view->passwordField()->setFocus();
        QTest::keyClick(view->passwordField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view->eyeButton());
        // The name describes what the next press will do: "Show password" while the text is
        // hidden, and "Hide password" once Space has revealed it.
        QCOMPARE(view->eyeButton()->accessibleName(), QStringLiteral("Show password"));
        QTest::keyClick(view->eyeButton(), Qt::Key_Space);
        QCOMPARE(view->passwordField()->echoMode(), QLineEdit::Normal);
        QCOMPARE(view->eyeButton()->accessibleName(), QStringLiteral("Hide password"));
        // Tab from the eye button moves on to the sign-in button, so the eye sits between the
        // password and the button in the tab order.
        QTest::keyClick(view->eyeButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view->goButton());
        QCOMPARE(view->goButton()->accessibleName(), QStringLiteral("Sign in"));
    }

    void twoStepCodeTakesTheFocusThenTheConsoleShows()
    {
        // The login step asks for a second step and hands over the token "w1" that the code
        // request must carry back.
        m_server->on(kLogin, Answer::json("{\"mfa_required\":true,\"mfa_token\":\"w1\"}"));
        // onSequence answers the two code attempts in order: first a 401 with a message, then a
        // session token.
        m_server->onSequence(kMfa, {Answer::json("{\"error\":\"Wrong code. Try again.\"}", 401),
                                    Answer::json("{\"token\":\"tok-2\"}")});
        m_server->on(kMe, Answer::json("{\"user\":{\"username\":\"owner\"}}"));
        m_server->on(kOverview,
                     Answer::json(json({{QStringLiteral("overview"), overview(0, 0, {}, false)}})));
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        stack->activateWindow();
        AdminSignIn *view = screen->signIn();
        // The spaces are there on purpose: the request must trim the user name to "owner" but send
        // the password "pw " unchanged.
        view->userField()->setText(QStringLiteral(" owner "));
        view->passwordField()->setText(QStringLiteral("pw "));
        QTest::keyClick(view->passwordField(), Qt::Key_Return);
        // QTRY is needed because the login reply arrives later on the event loop; only then does
        // the code field replace the first-step fields.
        QTRY_VERIFY(view->codeField()->isVisible());
        QVERIFY(!view->userField()->isVisible());
        QTRY_VERIFY(view->codeField()->hasFocus());
        const QJsonObject login =
            QJsonDocument::fromJson(m_server->requests(kLogin).value(0).body).object();
        QCOMPARE(login.value(QStringLiteral("username")).toString(), QStringLiteral("owner"));
        QCOMPARE(login.value(QStringLiteral("password")).toString(), QStringLiteral("pw "));

        view->codeField()->setText(QStringLiteral("000000"));
        QTest::keyClick(view->codeField(), Qt::Key_Return);
        // A refused code shows the server's error text, and the view stays on the code step.
        QTRY_COMPARE(view->form()->errorLine()->text(), QStringLiteral("Wrong code. Try again."));
        QVERIFY(view->codeField()->isVisible()); // still the second step

        // " 123456 " must reach the server trimmed to "123456", sent in the second code request,
        // index 1, together with the token "w1" from the first step.
        view->codeField()->setText(QStringLiteral(" 123456 "));
        QTest::keyClick(view->codeField(), Qt::Key_Return);
        QTRY_VERIFY(screen->home());
        const QJsonObject code =
            QJsonDocument::fromJson(m_server->requests(kMfa).value(1).body).object();
        QCOMPARE(code.value(QStringLiteral("code")).toString(), QStringLiteral("123456"));
        QCOMPARE(code.value(QStringLiteral("mfa_token")).toString(), QStringLiteral("w1"));
        // The user name from the kMe answer ends up in the sign-out button's tooltip.
        QCOMPARE(screen->home()->signOutButton()->toolTip(), QStringLiteral("Sign out (owner)"));

        // Closing and opening the page again keeps the owner signed in.
        stack->pop();
        // A brand-new AdminScreen pushed after pop opens straight on the console, so the session
        // outlives the page that created it.
        auto *again = new AdminScreen;
        stack->push(again);
        QVERIFY(again->home());
        QVERIFY(!again->signIn());
    }

    void refusedSignInsKeepTheFields_data()
    {
        // Each row scripts the login answer, the kMe answer and the error text the form must show.
        QTest::addColumn<Answer>("login");
        QTest::addColumn<Answer>("me");
        QTest::addColumn<QString>("error");
        // A 401 from login shows the server's own message; the 500 for kMe only gives that
        // endpoint an answer.
        QTest::newRow("wrong password")
            << Answer::json("{\"error\":\"Wrong user name or password.\"}", 401)
            << Answer::withStatus(500) << QStringLiteral("Wrong user name or password.");
        // Login succeeds, but a 403 from kMe shows a fixed owner-only message instead of the
        // server's "Admins only."
        QTest::newRow("not the owner") << Answer::json("{\"token\":\"t\"}")
                                       << Answer::json("{\"error\":\"Admins only.\"}", 403)
                                       << QStringLiteral("This is for the platform owner only.");
    }
    // After either refusal the typed text, the visible first step and the visible error all stay,
    // no token is kept even when login returned one, and the form is no longer busy.
    void refusedSignInsKeepTheFields()
    {
        QFETCH(Answer, login);
        QFETCH(Answer, me);
        QFETCH(QString, error);
        m_server->on(kLogin, login);
        m_server->on(kMe, me);
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        AdminSignIn *view = screen->signIn();
        view->userField()->setText(QStringLiteral("asha"));
        view->passwordField()->setText(QStringLiteral("secret"));
        view->goButton()->click();
        QTRY_COMPARE(view->form()->errorLine()->text(), error);
        QVERIFY(view->form()->errorLine()->isVisible());
        QCOMPARE(view->userField()->text(), QStringLiteral("asha"));
        QCOMPARE(view->passwordField()->text(), QStringLiteral("secret"));
        QVERIFY(view->userField()->isVisible());
        QVERIFY(!adminApi().token());
        QVERIFY(!view->state()->busy());
    }

    void aBusyButtonIgnoresPressesAndClosingWhilePendingIsSafe()
    {
        // A 300 ms delay keeps the login step pending long enough to press again and close the
        // page before the reply arrives.
        m_server->on(kLogin, Answer::json("{\"error\":\"No.\"}", 401).withDelay(300));
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        AdminSignIn *view = screen->signIn();
        view->userField()->setText(QStringLiteral("owner"));
        view->goButton()->click();
        // The busy state is set synchronously by the click, before any reply.
        QVERIFY(view->state()->busy());
        QVERIFY(view->goButton()->isBusy());
        // The second click and the Return key arrive while busy, and the request count below shows
        // neither sends a new login.
        view->goButton()->click();
        QTest::keyClick(view->passwordField(), Qt::Key_Return);
        stack->pop(); // closed while the step runs
        // Polls because the server records the request asynchronously.
        QTRY_COMPARE(m_server->requestCount(kLogin), 1);
        QTest::qWait(400); // the reply lands on a closed view
        // After waiting past the 300 ms delay, the count is still one and the late reply has not
        // caused a crash.
        QCOMPARE(m_server->requestCount(kLogin), 1);
    }

    void signOutReturnsToTheFirstStep()
    {
        // signInOwner gives the session up front, so the screen opens on the console; the 500 for
        // the overview only makes its first tab fail to load.
        signInOwner();
        m_server->on(kOverview, Answer::withStatus(500));
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        QVERIFY(screen->home());
        screen->home()->signOutButton()->click();
        // Sign-out swaps in the sign-in view synchronously, clears the token and leaves the user
        // field empty.
        QVERIFY(screen->signIn());
        QVERIFY(!adminApi().token());
        QVERIFY(screen->signIn()->userField()->text().isEmpty());
        // The form that appears takes what is typed at once.
        QTRY_VERIFY(screen->signIn()->userField()->hasFocus());
    }

    // --- the console ---

    void tabsInTheTableOrderAndTheKeyboardMovesBetweenThem()
    {
        signInOwner();
        // The fallback answers every unscripted request with an empty object, so each tab's read
        // succeeds.
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        AdminHome *home = screen->home();
        // One tab button per entry in adminTabs, in the same order, with "Overview" first and
        // selected.
        QCOMPARE(home->tabButtons().size(), adminTabs().size());
        QCOMPARE(home->tabButtons().at(0)->text(), QStringLiteral("Overview"));
        QCOMPARE(home->currentTab(), 0);
        QTest::keyClick(home->tabButtons().at(0), Qt::Key_Right);
        QCOMPARE(home->currentTab(), 1);
        QTest::keyClick(home->tabButtons().at(1), Qt::Key_Left);
        // Left on the first tab wraps round to the last one, index size - 1.
        QTest::keyClick(home->tabButtons().at(0), Qt::Key_Left);
        QCOMPARE(home->currentTab(), int(adminTabs().size()) - 1);
        home->websiteButton()->click();
        // The website button opens the server's /dashboard address, which the fixture's link
        // recorder captures.
        QCOMPARE(m_app->links.opened.value(0), m_server->url(QStringLiteral("/dashboard")));
    }

    void aFailedReadOffersTryAgain()
    {
        // Sets the timeouts divisor to 400 so that the unanswered read fails within the QTRY wait.
        timeouts::setDivisorForTest(400);
        // noAnswer leaves the request without a reply, which the loader reports as an unreachable
        // server.
        m_server->on(kApprovals, Answer::noAnswer());
        Loaded loaded(QStringLiteral("/approvals"), &admin::approvalsView);
        loaded.resize(800, 600);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Failed);
        QCOMPARE(loaded.loader()->errorView()->messageView()->text(),
                 QStringLiteral("Could not reach the server. Check your internet connection."));
        m_server->on(kApprovals, Answer::json("{\"pending\":[]}"));
        loaded.loader()->retryButton()->click();
        // Retry switches back to Loading at once, before the new reply arrives.
        QCOMPARE(loaded.loader()->shownStatus(), PageStatus::Loading);
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        // An empty pending list shows the EmptyState widget named "admin-empty".
        QVERIFY(loaded.findChild<EmptyState *>(QStringLiteral("admin-empty")));
    }

    void actionsReportAndReload_data()
    {
        // Each row scripts the answer to the approval POST, the notice expected after it, and how
        // many approval reads the server should end up with.
        QTest::addColumn<Answer>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("reads");
        QTest::newRow("message") << Answer::json("{\"message\":\"Approved and emailed.\"}")
                                 << QStringLiteral("Approved and emailed.") << 2;
        // An empty answer falls back to the button's own word, "Approved".
        QTest::newRow("fallback") << Answer::json("{}") << QStringLiteral("Approved") << 2;
        // A 409 shows the server's error, and the count of 1 means no reload after a refused
        // action.
        QTest::newRow("refused") << Answer::json("{\"error\":\"Already decided.\"}", 409)
                                 << QStringLiteral("Already decided.") << 1;
    }
    void actionsReportAndReload()
    {
        QFETCH(Answer, reply);
        QFETCH(QString, notice);
        QFETCH(int, reads);
        // The id "m/1?x" holds a slash and a question mark, and the name is empty.
        const QJsonObject pending{
            {QStringLiteral("pending"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("m/1?x")},
                                    {QStringLiteral("name"), QString()},
                                    {QStringLiteral("username"), QStringLiteral("meera")}}}}};
        m_server->on(kApprovals, Answer::json(json(pending)));
        // Every request other than the approvals read gets this row's reply.
        m_server->setFallback([reply](const ScriptedServer::Request &) { return reply; });
        Loaded loaded(QStringLiteral("/approvals"), &admin::approvalsView);
        loaded.resize(800, 600);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        auto *name = loaded.findChild<QLabel *>(QStringLiteral("admin-approval-name"));
        QCOMPARE(name->text(), QStringLiteral("meera")); // an empty name shows the user name
        // Queues a yes for the confirmation that the approve button asks first.
        dialogs::answerNextForTest(dialogs::Answer::yes());
        loaded.findChild<QPushButton *>(QStringLiteral("admin-approve"))->click();
        QTRY_COMPARE(noticeText(), notice);
        QCOMPARE(dialogs::lastShownForTest().title, QStringLiteral("Approve this member?"));
        // Two reads mean the initial load plus one reload after a successful action; the 50 ms
        // wait then confirms no extra read follows.
        QTRY_COMPARE(m_server->requestCount(kApprovals), reads);
        QTest::qWait(50);
        QCOMPARE(m_server->requestCount(kApprovals), reads);
        ScriptedServer::Request sent;
        // Keeps the last POST the server recorded, so sent stays default if none was made and the
        // checks fail.
        for (const ScriptedServer::Request &request : m_server->requests()) {
            if (request.method == "POST") {
                sent = request;
            }
        }
        // The id stays one path segment.
        QCOMPARE(sent.target, QByteArray("/api/v1/admin/approvals/m%2F1%3Fx"));
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(),
                 (QJsonObject{{QStringLiteral("decision"), QStringLiteral("approve")}}));
    }

    // Scripts one pending member and answers the reject question with no.
    void answeringNoSendsNothing()
    {
        m_server->on(kApprovals, Answer::json("{\"pending\":[{\"id\":1,\"username\":\"a\"}]}"));
        Loaded loaded(QStringLiteral("/approvals"), &admin::approvalsView);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        dialogs::answerNextForTest(dialogs::Answer::no());
        loaded.findChild<QPushButton *>(QStringLiteral("admin-reject"))->click();
        // Zero pending answers shows the dialog appeared and consumed the queued no before the
        // checks run.
        QTRY_COMPARE(dialogs::pendingAnswersForTest(), 0);
        QTest::qWait(50);
        // Every recorded request must be a GET, so the no answer sent no decision.
        for (const ScriptedServer::Request &request : m_server->requests()) {
            QCOMPARE(request.method, QByteArray("GET"));
        }
    }

    // The page closes while its first read waits for the server: the reply that comes later
    // finds nothing to show it in, and the session stays.
    void closingTheConsoleWhileReadingIsSafe()
    {
        signInOwner();
        // Holds the overview reply for 300 ms, long enough to close the page while the read is
        // still in flight.
        m_server->on(kOverview, Answer::json("{}").withDelay(300));
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        // QPointer becomes null once the screen is deleted, which the QTRY below waits for.
        QPointer<AdminScreen> page = screen;
        QTRY_COMPARE(m_server->requestCount(kOverview), 1);
        // The home's current content is the first tab's Loaded view, still waiting for its reply.
        auto *loaded = qobject_cast<Loaded *>(screen->home()->currentContent());
        QVERIFY(loaded);
        QCOMPARE(loaded->loader()->shownStatus(), PageStatus::Loading);
        stack->pop();
        QTRY_VERIFY(!page);
        QTest::qWait(400); // the reply arrives with its page gone
        // The late reply neither clears the token nor triggers another read.
        QVERIFY(adminApi().token());
        QCOMPARE(m_server->requestCount(kOverview), 1);
    }

    // Two approvals in quick succession: the second asks for a read while the first one's runs,
    // so the tab reads once more and shows the state after both.
    void twoQuickApprovalsReadThreeTimes()
    {
        const auto member = [](int id) {
            return QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("username"), QStringLiteral("m%1").arg(id)}};
        };
        // Each approvals read takes 150 ms, so the second approval lands while the reload for the
        // first is still running.
        m_server->on(
            kApprovals,
            Answer::json(json({{"pending", QJsonArray{member(1), member(2)}}})).withDelay(150));
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        Loaded loaded(QStringLiteral("/approvals"), &admin::approvalsView);
        loaded.resize(800, 600);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        // Two answers are queued because each click asks its own question.
        dialogs::answerNextForTest(dialogs::Answer::yes());
        dialogs::answerNextForTest(dialogs::Answer::yes());
        const QList<QPushButton *> approve =
            loaded.findChildren<QPushButton *>(QStringLiteral("admin-approve"));
        QCOMPARE(approve.size(), 2);
        approve.at(0)->click();
        approve.at(1)->click();
        QTRY_COMPARE(m_server->requestCount(kApprovals), 3);
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        // Waiting past the 150 ms delay confirms no fourth read follows.
        QTest::qWait(200);
        QCOMPARE(m_server->requestCount(kApprovals), 3);
    }

    // Each approval button sends its decision and reports its own word when the server says
    // nothing; the question names the member.
    void approvalButtonsSendTheirDecision_data()
    {
        // Each row names the button, the question it must ask, the exact JSON body it must send
        // and the notice shown when the server answers with an empty object.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("notice");
        // The free-trial question uses the member's name "Meera" and the body adds beta_days of
        // 30; the reject question stays generic.
        QTest::newRow("free trial") << QStringLiteral("admin-approve-trial")
                                    << QStringLiteral("Approve Meera with a free trial?")
                                    << QJsonObject{{"decision", "approve"}, {"beta_days", 30}}
                                    << QStringLiteral("Approved");
        QTest::newRow("reject") << QStringLiteral("admin-reject")
                                << QStringLiteral("Reject this member?")
                                << QJsonObject{{"decision", "reject"}}
                                << QStringLiteral("Rejected");
    }
    void approvalButtonsSendTheirDecision()
    {
        QFETCH(QString, button);
        QFETCH(QString, question);
        QFETCH(QJsonObject, body);
        QFETCH(QString, notice);
        m_server->on(kApprovals, Answer::json("{\"pending\":[{\"id\":4,\"name\":\"Meera\","
                                              "\"username\":\"meera\"}]}"));
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        Loaded loaded(QStringLiteral("/approvals"), &admin::approvalsView);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        dialogs::answerNextForTest(dialogs::Answer::yes());
        loaded.findChild<QPushButton *>(button)->click();
        QTRY_COMPARE(noticeText(), notice);
        QCOMPARE(dialogs::lastShownForTest().title, question);
        QJsonObject sent;
        // Keeps the body of the last POST; with no POST, sent stays empty and cannot equal body.
        for (const ScriptedServer::Request &request : m_server->requests()) {
            if (request.method == "POST") {
                sent = QJsonDocument::fromJson(request.body).object();
            }
        }
        QCOMPARE(sent, body);
    }

    // A question about live data opens on "Cancel": one Enter sends nothing.
    void enterAloneConfirmsNothing()
    {
        // No answer is queued here, so the real dialog appears and the test works it through the
        // keyboard.
        m_server->on(kApprovals, Answer::json("{\"pending\":[{\"id\":1,\"username\":\"a\"}]}"));
        Loaded loaded(QStringLiteral("/approvals"), &admin::approvalsView);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        loaded.findChild<QPushButton *>(QStringLiteral("admin-reject"))->click();
        QWidget *dialog = nullptr;
        // The double parentheses assign the active modal widget and test it in the same
        // expression, retried until a dialog shows.
        QTRY_VERIFY((dialog = QApplication::activeModalWidget()));
        // The button named "dialog-no" must hold the focus, so Return presses it.
        QTRY_COMPARE(QApplication::focusWidget(),
                     dialog->findChild<QWidget *>(QStringLiteral("dialog-no")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTest::qWait(50);
        // Only GET reads may appear, so Return alone sent no decision.
        for (const ScriptedServer::Request &request : m_server->requests()) {
            QCOMPARE(request.method, QByteArray("GET"));
        }
    }

    // A restarted server no longer knows the session: the console goes back to its sign-in.
    void aRefusedSessionReturnsToTheSignIn()
    {
        signInOwner();
        // A 401 on the first read means the session is no longer accepted.
        m_server->on(kOverview, Answer::json("{\"error\":\"Please sign in again.\"}", 401));
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        // The screen falls back to sign-in by itself, clears the token and puts the focus in the
        // user field.
        QTRY_VERIFY(screen->signIn());
        QVERIFY(!adminApi().token());
        QTRY_VERIFY(screen->signIn()->userField()->hasFocus());
    }

    void theReadsAskForTheirLimits_data()
    {
        // Each row pairs a tab key with the path and limit its read must use.
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("path");
        QTest::newRow("orders") << QStringLiteral("orders") << QStringLiteral("/orders?limit=60");
        QTest::newRow("activity") << QStringLiteral("activity")
                                  << QStringLiteral("/activity?limit=80");
    }
    void theReadsAskForTheirLimits()
    {
        QFETCH(QString, tab);
        QFETCH(QString, path);
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        // adminTabIndex finds the tab's entry, make builds its view, and unique_ptr deletes it at
        // the end of the test.
        const std::unique_ptr<QWidget> view(adminTabs().at(adminTabIndex(tab)).make());
        QCOMPARE(qobject_cast<Loaded *>(view.get())->path(), path);
        // The first recorded request must be the tab's path under "/api/v1/admin", limit included.
        QTRY_COMPARE(m_server->requests().value(0).target, ("/api/v1/admin" + path).toUtf8());
    }

    // After an action the tab reads again and the person stays where they were: the same
    // control has the focus and the list is scrolled as before.
    void anActionKeepsTheFocusAndTheScroll()
    {
        QJsonArray members;
        // Twenty members in an 800x500 window give a list long enough to scroll.
        for (int i = 0; i < 20; ++i) {
            members.append(QJsonObject{{"id", i}, {"username", QStringLiteral("m%1").arg(i)}});
        }
        m_server->on(kApprovals, Answer::json(json({{"pending", members}})));
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        Loaded loaded(QStringLiteral("/approvals"), &admin::approvalsView);
        loaded.resize(800, 500);
        loaded.show();
        QVERIFY(QTest::qWaitForWindowActive(&loaded));
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        auto *scroll =
            loaded.findChild<QAbstractScrollArea *>(QStringLiteral("admin-loaded-scroll"));
        QPushButton *twelfth =
            loaded.findChildren<QPushButton *>(QStringLiteral("admin-approve-trial")).at(12);
        twelfth->setFocus();
        // Scrolls to half the range, and scrolled > 0 confirms the list really scrolled.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        const int scrolled = scroll->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        dialogs::answerNextForTest(dialogs::Answer::yes());
        twelfth->click();
        // Two reads are the initial load and the reload after the approval.
        QTRY_COMPARE(m_server->requestCount(kApprovals), 2);
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        QTRY_VERIFY(loaded.focusWidget() &&
                    loaded.focusWidget()->objectName() == QLatin1String("admin-approve-trial"));
        // The buttons and the scroll area are looked up again, since the reload may build new
        // ones; the focus must be on the button at the same index 12, and the scroll value must be
        // restored.
        const QList<QPushButton *> now =
            loaded.findChildren<QPushButton *>(QStringLiteral("admin-approve-trial"));
        QCOMPARE(loaded.focusWidget(), now.at(12));
        auto *after =
            loaded.findChild<QAbstractScrollArea *>(QStringLiteral("admin-loaded-scroll"));
        QTRY_COMPARE(after->verticalScrollBar()->value(), scrolled);
    }

    // Ctrl+Tab moves to the next tab and takes the focus with it.
    void ctrlTabTakesTheFocusToTheTab()
    {
        signInOwner();
        // Every tab's read gets an empty object, so switching tabs never fails.
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        QVERIFY(QTest::qWaitForWindowActive(stack.get()));
        AdminHome *home = screen->home();
        // Puts the focus away from the tab row, so the check below shows Ctrl+Tab moved it there.
        home->websiteButton()->setFocus();
        // Ctrl+Tab is sent to the stack window rather than to the focused button.
        QTest::keyClick(stack.get(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(home->currentTab(), 1);
        QTRY_VERIFY(home->tabButtons().at(1)->hasFocus());
    }
};

// QTEST_MAIN creates the application and runs the test slots; the moc include is needed because
// this Q_OBJECT class is defined in the .cpp.
QTEST_MAIN(TestAdminConsole)
#include "test_admin_console.moc"
