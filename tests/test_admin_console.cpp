#include "admin/admin_api.h"
#include "admin/admin_blocks.h"
#include "admin/admin_home.h"
#include "admin/admin_rules.h"
#include "admin/admin_screen.h"
#include "admin/admin_sign_in.h"
#include "admin/admin_tabs.h"
#include "app_fixture.h"
#include "coro_test.h"
#include "i18n/i18n.h"
#include "platform/timeouts.h"
#include "scripted_server.h"
#include "theme/theme.h"
#include "widgets/dialogs.h"
#include "widgets/empty_state.h"
#include "widgets/form_kit.h"
#include "widgets/hud_button.h"
#include "widgets/loader_view.h"
#include "widgets/notice_host.h"
#include "widgets/page_stack.h"
#include "widgets/stat_card.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using Answer = ScriptedServer::Answer;

namespace {

const QString kLogin = QStringLiteral("/api/v1/auth/login");
const QString kMfa = QStringLiteral("/api/v1/auth/mfa");
const QString kMe = QStringLiteral("/api/v1/admin/me");
const QString kApprovals = QStringLiteral("/api/v1/admin/approvals");
const QString kUsers = QStringLiteral("/api/v1/admin/users");
const QString kStores = QStringLiteral("/api/v1/admin/stores");
const QString kOverview = QStringLiteral("/api/v1/admin/overview");

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject overview(int pending, int locked, QJsonValue disk, bool load)
{
    QJsonObject server{{QStringLiteral("data_mb"), 512}, {QStringLiteral("app_uptime_h"), 40}};
    if (!disk.isUndefined()) {
        server.insert(QStringLiteral("disk"), disk);
    }
    if (load) {
        server.insert(QStringLiteral("load_1m"), 0.42);
    }
    return {{QStringLiteral("sales"), QJsonObject{{QStringLiteral("orders_today"), 3},
                                                  {QStringLiteral("amount_today"), 1500},
                                                  {QStringLiteral("orders_7d"), 20},
                                                  {QStringLiteral("amount_7d"), 99.5},
                                                  {QStringLiteral("new_customers_7d"), 4},
                                                  {QStringLiteral("enrolments_7d"), 2}}},
            {QStringLiteral("waiting"), QJsonObject{{QStringLiteral("pending_approval"), pending},
                                                    {QStringLiteral("outbox_held"), 0},
                                                    {QStringLiteral("tickets_open"), 1},
                                                    {QStringLiteral("feedback_new"), 0}}},
            {QStringLiteral("people"), QJsonObject{{QStringLiteral("users"), 120},
                                                   {QStringLiteral("new_7d"), 6},
                                                   {QStringLiteral("locked"), locked}}},
            {QStringLiteral("stores"),
             QJsonObject{{QStringLiteral("active"), 8}, {QStringLiteral("suspended"), 1}}},
            {QStringLiteral("server"), server}};
}

QJsonObject user(bool active, bool locked, int failed, const QString &role, bool isMe)
{
    return {{QStringLiteral("id"), 7},
            {QStringLiteral("username"), QStringLiteral("ravi")},
            {QStringLiteral("role"), role},
            {QStringLiteral("approval"), QStringLiteral("approved")},
            {QStringLiteral("active"), active},
            {QStringLiteral("locked"), locked},
            {QStringLiteral("failed_logins"), failed},
            {QStringLiteral("is_me"), isMe}};
}

} // namespace

class TestAdminConsole : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<ScriptedServer> m_server;

    std::unique_ptr<PageStack> open(AdminScreen **screen)
    {
        auto stack = std::make_unique<PageStack>(new QWidget);
        stack->resize(1280, 720);
        *screen = new AdminScreen;
        stack->push(*screen);
        stack->show();
        return stack;
    }

    void signInOwner()
    {
        m_server->on(kLogin, Answer::json("{\"token\":\"tok-1\"}"));
        m_server->on(kMe, Answer::json("{\"user\":{\"username\":\"owner\"}}"));
        QVERIFY(
            !coro_test::waitFor(adminApi().signIn(QStringLiteral("owner"), QStringLiteral("p"))));
    }

    QString noticeText()
    {
        NoticeBar *bar = NoticeHost::of(QApplication::topLevelWidgets().value(0))->current();
        return bar ? bar->textView()->text() : QString();
    }

private slots:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        m_server = std::make_unique<ScriptedServer>();
        QVERIFY(m_server->listen());
        m_app->useServer(m_server->baseUrl());
        NoticeHost::setDurationForTest(60000);
        dialogs::resetForTest();
    }
    void cleanup()
    {
        dialogs::resetForTest();
        m_server.reset();
        m_app.reset();
    }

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
        view->eyeAction()->trigger();
        QCOMPARE(view->passwordField()->echoMode(), QLineEdit::Normal);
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

    // --- Overview ---

    void overviewAccents_data()
    {
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("locked");
        QTest::addColumn<int>("usedPct");
        QTest::addColumn<int>("approveAccent");
        QTest::addColumn<int>("lockedAccent");
        QTest::addColumn<int>("diskAccent");
        const int none = int(admin::Accent::None);
        QTest::newRow("calm") << 0 << 0 << 84 << none << none << none;
        QTest::newRow("work") << 1 << 1 << 85 << int(admin::Accent::Amber)
                              << int(admin::Accent::Red) << int(admin::Accent::Red);
    }
    void overviewAccents()
    {
        QFETCH(int, pending);
        QFETCH(int, locked);
        QFETCH(int, usedPct);
        QFETCH(int, approveAccent);
        QFETCH(int, lockedAccent);
        QFETCH(int, diskAccent);
        const auto sections = admin::overviewSections(overview(
            pending, locked,
            QJsonObject{{QStringLiteral("free_gb"), 12}, {QStringLiteral("used_pct"), usedPct}},
            true));
        QCOMPARE(sections.size(), 4);
        QCOMPARE(int(sections.at(1).cards.at(0).accent), approveAccent);
        QCOMPARE(int(sections.at(2).cards.at(1).accent), lockedAccent);
        const admin::OverviewCard disk = sections.at(3).cards.at(0);
        QCOMPARE(disk.label, QStringLiteral("Disk free"));
        QCOMPARE(disk.value, QStringLiteral("12 GB"));
        QCOMPARE(disk.captionLead, QString::number(usedPct) + QStringLiteral("% "));
        QCOMPARE(int(disk.accent), diskAccent);
        QCOMPARE(sections.at(3).cards.size(), 4);
        QCOMPARE(sections.at(0).cards.at(1).captionLead, QStringLiteral("₹99.50"));
    }

    void overviewWithoutDiskOrLoad()
    {
        const auto sections = admin::overviewSections(overview(0, 0, {}, true));
        QCOMPARE(sections.at(3).cards.size(), 3);
        QCOMPARE(admin::overviewSections(overview(0, 0, {}, false)).at(3).cards.size(), 2);
        QCOMPARE(sections.at(3).cards.at(0).label, QStringLiteral("Data size"));
        QCOMPARE(sections.at(3).cards.at(0).value, QStringLiteral("512 MB"));
        // A group that is not an object is a reply the tab cannot show.
        QJsonObject broken = overview(0, 0, {}, false);
        broken.insert(QStringLiteral("server"), 3);
        QVERIFY_THROWS_EXCEPTION(admin::BadReply, admin::overviewSections(broken));
    }

    void overviewViewShowsCardsAndTheTime()
    {
        std::unique_ptr<QWidget> view(
            admin::overviewView({{QStringLiteral("overview"), overview(1, 0, {}, false)}}, {}));
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("admin-as-of"))->text(),
                 QStringLiteral("As of  IST"));
        const auto cards = view->findChildren<StatCard *>(QStringLiteral("admin-stat"));
        QCOMPARE(cards.size(), 14); // no disk, no load
        QCOMPARE(cards.at(4)->labelView()->text(), QStringLiteral("MEMBERS TO APPROVE"));
        QCOMPARE(cards.at(8)->captionView()->text(), QStringLiteral("+6 in 7 days"));
    }

    // --- People ---

    void accountMenus_data()
    {
        QTest::addColumn<QJsonObject>("account");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("active user") << user(true, false, 0, QStringLiteral("user"), false)
                                     << QStringList{QStringLiteral("deactivate")};
        QTest::newRow("active admin")
            << user(true, false, 0, QStringLiteral("admin"), false) << QStringList{};
        QTest::newRow("locked") << user(true, true, 0, QStringLiteral("user"), false)
                                << QStringList{QStringLiteral("unlock"),
                                               QStringLiteral("deactivate")};
        QTest::newRow("two failures, inactive")
            << user(false, false, 2, QStringLiteral("user"), false)
            << QStringList{QStringLiteral("unlock"), QStringLiteral("activate")};
        QTest::newRow("me") << user(false, true, 3, QStringLiteral("admin"), true) << QStringList{};
    }
    void accountMenus()
    {
        QFETCH(QJsonObject, account);
        QFETCH(QStringList, actions);
        QCOMPARE(admin::accountActions(account), actions);
    }

    void ownRowHasNoMenuAndSubtitleSaysWhy()
    {
        const QJsonObject reply{{QStringLiteral("users"),
                                 QJsonArray{user(true, true, 2, QStringLiteral("user"), false),
                                            user(true, false, 0, QStringLiteral("admin"), true)}}};
        std::unique_ptr<QWidget> view(admin::peopleView(reply, {}));
        QCOMPARE(view->findChildren<QToolButton *>(QStringLiteral("admin-account-menu")).size(), 1);
        const auto titles = view->findChildren<QLabel *>(QStringLiteral("admin-row-title"));
        QCOMPARE(titles.at(1)->text(), QStringLiteral("ravi (you)"));
        const auto subtitles = view->findChildren<QLabel *>(QStringLiteral("admin-row-subtitle"));
        QCOMPARE(subtitles.at(0)->text(),
                 QStringLiteral("user · approved · last sign-in — · 🔒 locked · 2 wrong passwords"));
    }

    void searchReadsOncePerText()
    {
        m_server->on(kUsers, Answer::json("{\"users\":[]}"));
        admin::PeopleTab tab;
        tab.show();
        QTRY_COMPARE(m_server->requestCount(kUsers), 1);
        QCOMPARE(m_server->requests(kUsers).at(0).target, QByteArray("/api/v1/admin/users?q="));
        tab.searchField()->setText(QStringLiteral("a b"));
        QTest::keyClick(tab.searchField(), Qt::Key_Return);
        QTRY_COMPARE(m_server->requestCount(kUsers), 2);
        QCOMPARE(m_server->requests(kUsers).at(1).target, QByteArray("/api/v1/admin/users?q=a+b"));
        tab.searchField()->setText(QStringLiteral(" a b "));
        QTest::keyClick(tab.searchField(), Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(m_server->requestCount(kUsers), 2);
        QCOMPARE(tab.searchField()->text(), QStringLiteral(" a b ")); // what was typed stays
        QCOMPARE(admin::usersPath(QStringLiteral("x+y&z")), QStringLiteral("/users?q=x%2By%26z"));
    }

    // --- Stores, Orders, Codes ---

    void rootStoreHasNoSwitch()
    {
        const QJsonObject reply{
            {QStringLiteral("stores"),
             QJsonArray{QJsonObject{{QStringLiteral("slug"), QStringLiteral("root")},
                                    {QStringLiteral("status"), QStringLiteral("active")}},
                        QJsonObject{{QStringLiteral("slug"), QStringLiteral("x")},
                                    {QStringLiteral("kind"), QStringLiteral("root")}},
                        QJsonObject{{QStringLiteral("slug"), QStringLiteral("gita")},
                                    {QStringLiteral("status"), QStringLiteral("suspended")}}}}};
        std::unique_ptr<QWidget> view(admin::storesView(reply, {}));
        const auto switches = view->findChildren<HudSwitch *>(QStringLiteral("admin-store-switch"));
        QCOMPARE(switches.size(), 1);
        QVERIFY(!switches.at(0)->isChecked());
    }

    void storeSwitchAsksAndFollowsTheData()
    {
        m_server->on(
            kStores,
            Answer::json(
                "{\"stores\":[{\"slug\":\"s/1\",\"name\":\"Gita\",\"status\":\"active\"}]}"));
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        Loaded loaded(QStringLiteral("/stores"), &admin::storesView);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        auto *toggle = loaded.findChild<HudSwitch *>(QStringLiteral("admin-store-switch"));
        dialogs::answerNextForTest(dialogs::Answer::yes());
        toggle->click();
        QVERIFY(toggle->isChecked()); // it moves only with the data
        QTRY_COMPARE(m_server->requestCount(kStores), 2);
        QCOMPARE(dialogs::lastShownForTest().title, QStringLiteral("Suspend this store?"));
        bool posted = false;
        for (const ScriptedServer::Request &request : m_server->requests()) {
            if (request.method == "POST") {
                posted = true;
                QCOMPARE(request.target, QByteArray("/api/v1/admin/stores/s%2F1"));
                QCOMPARE(
                    QJsonDocument::fromJson(request.body).object().value(QStringLiteral("status")),
                    QJsonValue(QStringLiteral("suspended")));
            }
        }
        QVERIFY(posted);
    }

    void ordersShowStatusAndPayment()
    {
        const QJsonObject reply{
            {QStringLiteral("orders"),
             QJsonArray{QJsonObject{{QStringLiteral("order_no"), QStringLiteral("N-1")},
                                    {QStringLiteral("total"), 12.5},
                                    {QStringLiteral("status"), QStringLiteral("shipped")},
                                    {QStringLiteral("payment"), QStringLiteral("paid")}},
                        QJsonObject{{QStringLiteral("order_no"), QStringLiteral("N-2")},
                                    {QStringLiteral("total"), 1500},
                                    {QStringLiteral("payment"), QStringLiteral("due")}}}}};
        std::unique_ptr<QWidget> view(admin::ordersView(reply, {}));
        const auto statuses = view->findChildren<QLabel *>(QStringLiteral("admin-order-status"));
        QCOMPARE(statuses.at(0)->text(), QStringLiteral("Shipped"));
        QCOMPARE(statuses.at(1)->text(), QString());
        const auto titles = view->findChildren<QLabel *>(QStringLiteral("admin-row-title"));
        QCOMPARE(titles.at(0)->text(), QStringLiteral("N-1 · ₹12.50"));
        const auto payments = view->findChildren<QLabel *>(QStringLiteral("admin-order-payment"));
        QCOMPARE(payments.at(0)->property("colour").toString(), admin::green().name());
        QCOMPARE(payments.at(1)->property("colour").toString(), admin::amber().name());
        std::unique_ptr<QWidget> empty(admin::ordersView({}, {}));
        QVERIFY(empty->findChild<EmptyState *>() || qobject_cast<EmptyState *>(empty.get()));
    }

    void codeValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("pct") << QStringLiteral("pct") << 12.5 << QStringLiteral("13%");
        QTest::newRow("flat") << QStringLiteral("flat") << 12.5 << QStringLiteral("₹12.50");
        QTest::newRow("flat whole") << QStringLiteral("flat") << 100.0 << QStringLiteral("₹100");
    }
    void codeValues()
    {
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(
            admin::codeValue({{QStringLiteral("type"), type}, {QStringLiteral("value"), value}}),
            text);
    }

    void codesShowTheStarAndSendToTheirPath()
    {
        const QJsonObject code{{QStringLiteral("id"), QStringLiteral("a/b?c")},
                               {QStringLiteral("slug"), QStringLiteral("s 1")},
                               {QStringLiteral("code"), QStringLiteral("DIWALI")},
                               {QStringLiteral("type"), QStringLiteral("pct")},
                               {QStringLiteral("value"), 10},
                               {QStringLiteral("special"), true},
                               {QStringLiteral("active"), false},
                               {QStringLiteral("store"), QStringLiteral("Gita")},
                               {QStringLiteral("used"), 4},
                               {QStringLiteral("valid_to"), QStringLiteral("2026-12-31")}};
        m_server->on(QStringLiteral("/api/v1/admin/coupons"),
                     Answer::json(json({{QStringLiteral("coupons"), QJsonArray{code}}})));
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        Loaded loaded(QStringLiteral("/coupons"), &admin::codesView);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        QCOMPARE(loaded.findChild<QLabel *>(QStringLiteral("admin-row-title"))->text(),
                 QStringLiteral("⭐ DIWALI · 10%"));
        QCOMPARE(loaded.findChild<QLabel *>(QStringLiteral("admin-row-subtitle"))->text(),
                 QStringLiteral("Gita · used 4 · until 2026-12-31"));
        dialogs::answerNextForTest(dialogs::Answer::yes());
        loaded.findChild<HudSwitch *>(QStringLiteral("admin-code-switch"))->click();
        QTRY_COMPARE(noticeText(), QStringLiteral("Done"));
        QCOMPARE(dialogs::lastShownForTest().title, QStringLiteral("Switch this code on?"));
        QCOMPARE(dialogs::lastShownForTest().body, QStringLiteral("DIWALI — Gita"));
        for (const ScriptedServer::Request &request : m_server->requests()) {
            if (request.method == "POST") {
                QCOMPARE(request.target, QByteArray("/api/v1/admin/coupons/s%201/a%2Fb%3Fc"));
                QCOMPARE(
                    QJsonDocument::fromJson(request.body).object().value(QStringLiteral("active")),
                    QJsonValue(true));
            }
        }
    }

    void languageSwitchKeepsTheTypedSearch()
    {
        m_server->on(kUsers, Answer::json("{\"users\":[]}"));
        admin::PeopleTab tab;
        tab.show();
        tab.searchField()->setText(QStringLiteral("ra"));
        setCatalogForTest(
            {{QStringLiteral("hi"),
              {{QStringLiteral("Search by username"), QStringLiteral("यूज़रनेम से खोजें")}}}});
        appLang().set(QStringLiteral("hi"));
        QTRY_COMPARE(tab.searchField()->placeholderText(), QStringLiteral("यूज़रनेम से खोजें"));
        QCOMPARE(tab.searchField()->text(), QStringLiteral("ra"));
    }

    // Pictures for the README, only when asked: NUVORA_SCREENSHOT_DIR=docs.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("NUVORA_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            QSKIP("NUVORA_SCREENSHOT_DIR is not set");
        }
        applyHudTheme(buildHudTheme(HudBrightness::Dark));
        initI18n(); // the packaged catalogue
        QJsonObject disk{{QStringLiteral("free_gb"), 18.4}, {QStringLiteral("used_pct"), 86}};
        QJsonObject reply{{QStringLiteral("as_of"), QStringLiteral("2026-12-17 09:48")},
                          {QStringLiteral("overview"), overview(2, 1, disk, true)}};
        m_server->on(kOverview, Answer::json(json(reply)));
        m_server->on(kUsers,
                     Answer::json(json(
                         {{QStringLiteral("users"),
                           QJsonArray{user(true, false, 0, QStringLiteral("admin"), true),
                                      user(true, true, 5, QStringLiteral("vendor"), false),
                                      user(false, false, 2, QStringLiteral("user"), false)}}})));
        for (const QString lang : {QStringLiteral("en"), QStringLiteral("hi")}) {
            setLang(lang);
            AdminScreen *screen = nullptr;
            auto stack = open(&screen);
            screen->signIn()->userField()->setText(QStringLiteral("owner"));
            screen->signIn()->passwordField()->setText(QStringLiteral("owner-pass"));
            QTest::qWait(100);
            QVERIFY(stack->grab().save(
                QDir(dir).filePath(QStringLiteral("screenshot-admin-signin-%1.png").arg(lang))));
            stack.reset();

            signInOwner();
            auto console = open(&screen);
            QTRY_VERIFY(screen->home()->currentContent()->findChild<StatCard *>());
            QTest::qWait(100);
            QVERIFY(console->grab().save(
                QDir(dir).filePath(QStringLiteral("screenshot-admin-overview-%1.png").arg(lang))));
            screen->home()->showTab(2);
            QTRY_VERIFY(screen->home()->currentContent()->findChild<QLabel *>(
                QStringLiteral("admin-row-title")));
            QTest::qWait(100);
            QVERIFY(console->grab().save(
                QDir(dir).filePath(QStringLiteral("screenshot-admin-people-%1.png").arg(lang))));
            adminApi().signOut();
        }
        setLang(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestAdminConsole)
#include "test_admin_console.moc"
