/*
 * Sets up each console test. setUp must run first: it builds a fresh AppFixture pointed at a newly
 * listening ScriptedServer. open and signInOwner then use that server. The adminsample helpers
 * build the JSON bodies the server replies with.
 */
#pragma once

// What the console's two test files share: a fresh app with a scripted server, the console on
// a page stack, the owner signed in, and sample replies.

#include "app_fixture.h"
#include "coro_test.h"
#include "kit/dialogs.h"
#include "kit/empty_state.h"
#include "kit/field_buttons.h"
#include "kit/form_kit.h"
#include "kit/hud_button.h"
#include "kit/json_table_model.h"
#include "kit/loader_view.h"
#include "kit/notice_host.h"
#include "kit/page_stack.h"
#include "kit/stat_card.h"
#include "kit/theme.h"
#include "page_test.h"
#include "pages/console/blocks.h"
#include "pages/console/home.h"
#include "pages/console/rows.h"
#include "pages/console/rules.h"
#include "pages/console/screen.h"
#include "pages/console/sign_in.h"
#include "pages/console/tabs.h"
#include "platform/i18n.h"
#include "platform/timeouts.h"
#include "scripted_server.h"
#include "services/admin_api.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using Answer = ScriptedServer::Answer;

namespace adminsample {

// Paths given to ScriptedServer::on, one for each endpoint the console tests answer.
const QString kLogin = QStringLiteral("/api/v1/auth/login");
const QString kMfa = QStringLiteral("/api/v1/auth/mfa");
const QString kMe = QStringLiteral("/api/v1/admin/me");
const QString kApprovals = QStringLiteral("/api/v1/admin/approvals");
const QString kUsers = QStringLiteral("/api/v1/admin/users");
const QString kStores = QStringLiteral("/api/v1/admin/stores");
const QString kOverview = QStringLiteral("/api/v1/admin/overview");

// Compact JSON bytes of an object, used as reply bodies.
inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Overview reply with fixed sales, people and stores figures; pending and locked set the waiting
// and locked counts. disk is added unless undefined, so a null QJsonValue is still sent while
// QJsonValue(QJsonValue::Undefined) leaves it out. load adds a one-minute load of 0.42.
inline QJsonObject overview(int pending, int locked, QJsonValue disk, bool load)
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

// One user row with a fixed id and name; the active, locked, failed-login, role and is_me values
// vary so a test can produce each account state.
inline QJsonObject user(bool active, bool locked, int failed, const QString &role, bool isMe)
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

} // namespace adminsample

class AdminConsoleFixture : public QObject
{
    Q_OBJECT

protected:
    // Rebuilt by setUp for each test and released by tearDown, server before app.
    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<ScriptedServer> m_server;

    std::unique_ptr<PageStack> open(AdminScreen **screen)
    {
        // The screen comes back through the out-parameter so tests reach it directly; the returned
        // stack lives as long as the test holds it.
        auto stack = std::make_unique<PageStack>(new QWidget);
        stack->resize(1280, 720);
        *screen = new AdminScreen;
        stack->push(*screen);
        stack->show();
        return stack;
    }

    void signInOwner()
    {
        // Both replies are scripted before signIn runs. The QVERIFY passes only when the awaited
        // result from waitFor converts to false.
        m_server->on(adminsample::kLogin, Answer::json("{\"token\":\"tok-1\"}"));
        m_server->on(adminsample::kMe, Answer::json("{\"user\":{\"username\":\"owner\"}}"));
        QVERIFY(
            !coro_test::waitFor(adminApi().signIn(QStringLiteral("owner"), QStringLiteral("p"))));
    }

    // The notice at the foot of the shown window (top-level widgets come in no set order, and
    // a closed menu is one of them).
    QString noticeText()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->windowType() == Qt::Popup) {
                continue;
            }
            // The first visible non-popup window with a current notice wins; the result is empty
            // when no window shows a notice.
            if (NoticeBar *bar = NoticeHost::of(window)->current()) {
                return bar->textView()->text();
            }
        }
        return {};
    }

    void setUp()
    {
        m_app = std::make_unique<AppFixture>();
        m_server = std::make_unique<ScriptedServer>();
        QVERIFY(m_server->listen());
        m_app->useServer(m_server->baseUrl());
        // A 60000 duration keeps a notice up long enough to still be shown when a test reads it.
        NoticeHost::setDurationForTest(60000);
        // Reset both here and in tearDown, so no dialog state carries from one test into the next.
        dialogs::resetForTest();
    }
    void tearDown()
    {
        dialogs::resetForTest();
        // Reverse of setUp's order: the server goes before the app that was pointed at it.
        m_server.reset();
        m_app.reset();
    }
};
