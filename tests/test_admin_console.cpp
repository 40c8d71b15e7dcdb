#include "admin_console_fixture.h"

using namespace adminsample;

class TestAdminConsole : public AdminConsoleFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // --- building blocks ---

    void inr_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("₹0");
        QTest::newRow("whole") << 1500.0 << QStringLiteral("₹1500");
        QTest::newRow("half") << 12.5 << QStringLiteral("₹12.50");
        QTest::newRow("99.5") << 99.5 << QStringLiteral("₹99.50");
        QTest::newRow("large, rounded") << 1234567.891 << QStringLiteral("₹1234567.89");
    }
    void inr()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(admin::inr(amount), text);
    }

    void listKeepsObjectsOnly()
    {
        const QJsonObject reply{
            {QStringLiteral("a"), QJsonArray{1, QJsonObject{{QStringLiteral("x"), 1}}, "t"}},
            {QStringLiteral("n"), QJsonValue::Null},
            {QStringLiteral("bad"), QStringLiteral("text")}};
        QCOMPARE(admin::list(reply, QStringLiteral("a")).size(), 1);
        QVERIFY(admin::list(reply, QStringLiteral("n")).isEmpty());
        QVERIFY(admin::list(reply, QStringLiteral("absent")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(admin::BadReply, admin::list(reply, QStringLiteral("bad")));
    }

    // --- sign-in ---

    void signInStartsWithTheFirstStep()
    {
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        AdminSignIn *view = screen->signIn();
        QVERIFY(view);
        QVERIFY(!screen->home());
        QVERIFY(view->userField()->isVisible());
        QVERIFY(view->passwordField()->isVisible());
        QVERIFY(!view->codeField()->isVisible());
        QCOMPARE(view->passwordField()->echoMode(), QLineEdit::Password);
        QVERIFY(view->panel()->maximumWidth() <= 440);
        // The eye is a real button: Tab reaches it from the password, Space shows the text and
        // its name says what the next press does.
        stack->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(stack.get()));
        view->passwordField()->setFocus();
        QTest::keyClick(view->passwordField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view->eyeButton());
        QCOMPARE(view->eyeButton()->accessibleName(), QStringLiteral("Show password"));
        QTest::keyClick(view->eyeButton(), Qt::Key_Space);
        QCOMPARE(view->passwordField()->echoMode(), QLineEdit::Normal);
        QCOMPARE(view->eyeButton()->accessibleName(), QStringLiteral("Hide password"));
        QTest::keyClick(view->eyeButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view->goButton());
        QCOMPARE(view->goButton()->accessibleName(), QStringLiteral("Sign in"));
    }

    void twoStepCodeTakesTheFocusThenTheConsoleShows()
    {
        m_server->on(kLogin, Answer::json("{\"mfa_required\":true,\"mfa_token\":\"w1\"}"));
        m_server->onSequence(kMfa, {Answer::json("{\"error\":\"Wrong code. Try again.\"}", 401),
                                    Answer::json("{\"token\":\"tok-2\"}")});
        m_server->on(kMe, Answer::json("{\"user\":{\"username\":\"owner\"}}"));
        m_server->on(kOverview,
                     Answer::json(json({{QStringLiteral("overview"), overview(0, 0, {}, false)}})));
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        stack->activateWindow();
        AdminSignIn *view = screen->signIn();
        view->userField()->setText(QStringLiteral(" owner "));
        view->passwordField()->setText(QStringLiteral("pw "));
        QTest::keyClick(view->passwordField(), Qt::Key_Return);
        QTRY_VERIFY(view->codeField()->isVisible());
        QVERIFY(!view->userField()->isVisible());
        QTRY_VERIFY(view->codeField()->hasFocus());
        const QJsonObject login =
            QJsonDocument::fromJson(m_server->requests(kLogin).value(0).body).object();
        QCOMPARE(login.value(QStringLiteral("username")).toString(), QStringLiteral("owner"));
        QCOMPARE(login.value(QStringLiteral("password")).toString(), QStringLiteral("pw "));

        view->codeField()->setText(QStringLiteral("000000"));
        QTest::keyClick(view->codeField(), Qt::Key_Return);
        QTRY_COMPARE(view->form()->errorLine()->text(), QStringLiteral("Wrong code. Try again."));
        QVERIFY(view->codeField()->isVisible()); // still the second step

        view->codeField()->setText(QStringLiteral(" 123456 "));
        QTest::keyClick(view->codeField(), Qt::Key_Return);
        QTRY_VERIFY(screen->home());
        const QJsonObject code =
            QJsonDocument::fromJson(m_server->requests(kMfa).value(1).body).object();
        QCOMPARE(code.value(QStringLiteral("code")).toString(), QStringLiteral("123456"));
        QCOMPARE(code.value(QStringLiteral("mfa_token")).toString(), QStringLiteral("w1"));
        QCOMPARE(screen->home()->signOutButton()->toolTip(), QStringLiteral("Sign out (owner)"));

        // Closing and opening the page again keeps the owner signed in.
        stack->pop();
        auto *again = new AdminScreen;
        stack->push(again);
        QVERIFY(again->home());
        QVERIFY(!again->signIn());
    }

    void refusedSignInsKeepTheFields_data()
    {
        QTest::addColumn<Answer>("login");
        QTest::addColumn<Answer>("me");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong password")
            << Answer::json("{\"error\":\"Wrong user name or password.\"}", 401)
            << Answer::withStatus(500) << QStringLiteral("Wrong user name or password.");
        QTest::newRow("not the owner") << Answer::json("{\"token\":\"t\"}")
                                       << Answer::json("{\"error\":\"Admins only.\"}", 403)
                                       << QStringLiteral("This is for the platform owner only.");
    }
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
        m_server->on(kLogin, Answer::json("{\"error\":\"No.\"}", 401).withDelay(300));
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        AdminSignIn *view = screen->signIn();
        view->userField()->setText(QStringLiteral("owner"));
        view->goButton()->click();
        QVERIFY(view->state()->busy());
        QVERIFY(view->goButton()->isBusy());
        view->goButton()->click();
        QTest::keyClick(view->passwordField(), Qt::Key_Return);
        stack->pop(); // closed while the step runs
        QTRY_COMPARE(m_server->requestCount(kLogin), 1);
        QTest::qWait(400); // the reply lands on a closed view
        QCOMPARE(m_server->requestCount(kLogin), 1);
    }

    void signOutReturnsToTheFirstStep()
    {
        signInOwner();
        m_server->on(kOverview, Answer::withStatus(500));
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        QVERIFY(screen->home());
        screen->home()->signOutButton()->click();
        QVERIFY(screen->signIn());
        QVERIFY(!adminApi().token());
        QVERIFY(screen->signIn()->userField()->text().isEmpty());
    }

    // --- the console ---

    void tabsInTheTableOrderAndTheKeyboardMovesBetweenThem()
    {
        signInOwner();
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        AdminHome *home = screen->home();
        QCOMPARE(home->tabButtons().size(), adminTabs().size());
        QCOMPARE(home->tabButtons().at(0)->text(), QStringLiteral("Overview"));
        QCOMPARE(home->currentTab(), 0);
        QTest::keyClick(home->tabButtons().at(0), Qt::Key_Right);
        QCOMPARE(home->currentTab(), 1);
        QTest::keyClick(home->tabButtons().at(1), Qt::Key_Left);
        QTest::keyClick(home->tabButtons().at(0), Qt::Key_Left);
        QCOMPARE(home->currentTab(), int(adminTabs().size()) - 1);
        home->websiteButton()->click();
        QCOMPARE(m_app->links.opened.value(0), m_server->url(QStringLiteral("/dashboard")));
    }

    void aFailedReadOffersTryAgain()
    {
        timeouts::setDivisorForTest(400);
        m_server->on(kApprovals, Answer::noAnswer());
        Loaded loaded(QStringLiteral("/approvals"), &admin::approvalsView);
        loaded.resize(800, 600);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Failed);
        QCOMPARE(loaded.loader()->errorView()->messageView()->text(),
                 QStringLiteral("Could not reach the server. Check your internet connection."));
        m_server->on(kApprovals, Answer::json("{\"pending\":[]}"));
        loaded.loader()->retryButton()->click();
        QCOMPARE(loaded.loader()->shownStatus(), PageStatus::Loading);
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        QVERIFY(loaded.findChild<EmptyState *>(QStringLiteral("admin-empty")));
    }

    void actionsReportAndReload_data()
    {
        QTest::addColumn<Answer>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("reads");
        QTest::newRow("message") << Answer::json("{\"message\":\"Approved and emailed.\"}")
                                 << QStringLiteral("Approved and emailed.") << 2;
        QTest::newRow("fallback") << Answer::json("{}") << QStringLiteral("Approved") << 2;
        QTest::newRow("refused") << Answer::json("{\"error\":\"Already decided.\"}", 409)
                                 << QStringLiteral("Already decided.") << 1;
    }
    void actionsReportAndReload()
    {
        QFETCH(Answer, reply);
        QFETCH(QString, notice);
        QFETCH(int, reads);
        const QJsonObject pending{
            {QStringLiteral("pending"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("m/1?x")},
                                    {QStringLiteral("name"), QString()},
                                    {QStringLiteral("username"), QStringLiteral("meera")}}}}};
        m_server->on(kApprovals, Answer::json(json(pending)));
        m_server->setFallback([reply](const ScriptedServer::Request &) { return reply; });
        Loaded loaded(QStringLiteral("/approvals"), &admin::approvalsView);
        loaded.resize(800, 600);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        auto *name = loaded.findChild<QLabel *>(QStringLiteral("admin-approval-name"));
        QCOMPARE(name->text(), QStringLiteral("meera")); // an empty name shows the user name
        dialogs::answerNextForTest(dialogs::Answer::yes());
        loaded.findChild<QPushButton *>(QStringLiteral("admin-approve"))->click();
        QTRY_COMPARE(noticeText(), notice);
        QCOMPARE(dialogs::lastShownForTest().title, QStringLiteral("Approve this member?"));
        QTRY_COMPARE(m_server->requestCount(kApprovals), reads);
        QTest::qWait(50);
        QCOMPARE(m_server->requestCount(kApprovals), reads);
        ScriptedServer::Request sent;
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

    void answeringNoSendsNothing()
    {
        m_server->on(kApprovals, Answer::json("{\"pending\":[{\"id\":1,\"username\":\"a\"}]}"));
        Loaded loaded(QStringLiteral("/approvals"), &admin::approvalsView);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        dialogs::answerNextForTest(dialogs::Answer::no());
        loaded.findChild<QPushButton *>(QStringLiteral("admin-reject"))->click();
        QTRY_COMPARE(dialogs::pendingAnswersForTest(), 0);
        QTest::qWait(50);
        for (const ScriptedServer::Request &request : m_server->requests()) {
            QCOMPARE(request.method, QByteArray("GET"));
        }
    }

    void closingTheConsoleWhileReadingIsSafe()
    {
        signInOwner();
        m_server->on(kOverview, Answer::json("{}").withDelay(200));
        AdminScreen *screen = nullptr;
        auto stack = open(&screen);
        QTRY_COMPARE(m_server->requestCount(kOverview), 0);
        stack->pop();
        QTest::qWait(300);
    }
};

QTEST_MAIN(TestAdminConsole)
#include "test_admin_console.moc"
