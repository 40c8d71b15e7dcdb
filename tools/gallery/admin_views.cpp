/*
 * Builds the console's pages and its grant dialog for the gallery without a server. The signed-in
 * views install sample() as the canned replies, build an AdminHome, select a tab by its key and
 * wrap the page in a PageStack sized 1280 × 720. sample() picks a JSON reply by request path. The
 * sign-in view sets no replies. accessCustomer() and accessApps() feed both the app-access reply
 * and the grant dialog, so the two show the same customer and apps.
 */
#include "admin_views.h"

#include "kit/page_stack.h"
#include "pages/console/blocks.h"
#include "pages/console/grant_dialog.h"
#include "pages/console/home.h"
#include "pages/console/screen.h"
#include "pages/console/tabs.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// A locked account reports 5 failed logins and an unlocked one reports 0. Every row shares the
// same approval status and last login.
QJsonObject account(int id, const QString &name, const QString &role, bool active, bool locked,
                    bool isMe)
{
    return {{"id", id},
            {"username", name},
            {"role", role},
            {"approval", "approved"},
            {"active", active},
            {"locked", locked},
            {"failed_logins", locked ? 5 : 0},
            {"last_login", "2026-12-16 18:20"},
            {"is_me", isMe}};
}

// The first app lists two features and the second lists none, so both forms of an app entry
// appear.
QJsonObject accessApps()
{
    return {
        {"kundli", QJsonObject{{"emoji", "🪐"},
                               {"name", "NUVORA Kundli"},
                               {"features",
                                QJsonArray{QJsonObject{{"id", "charts"}, {"label", "Birth charts"}},
                                           QJsonObject{{"id", "match"}, {"label", "Matching"}}}}}},
        {"yoga", QJsonObject{{"emoji", "🧘"}, {"name", "Ashtaang Yog"}}}};
}

// The single customer holds an open full grant on one app, so the access tab has an existing grant
// to show.
QJsonObject accessCustomer()
{
    return {{"id", 501},
            {"name", "Asha Kulkarni"},
            {"email", "asha.k@example.in"},
            {"apps", QJsonObject{{"yoga", QJsonObject{{"full", "open"}}}}}};
}

// The reply has one grant, one subscriber and one course level, so each list in the tab gets a
// row.
QJsonObject accessSample()
{
    return {
        {"apps", accessApps()},
        {"customers", QJsonArray{accessCustomer()}},
        {"grants", QJsonArray{QJsonObject{{"id", 9000},
                                          {"customer", QJsonObject{{"name", "Kiran Joshi"}}},
                                          {"app", "kundli"},
                                          {"discount_pct", 100},
                                          {"features", "all"},
                                          {"starts", "2026-12-01"},
                                          {"ends", "2026-12-31"},
                                          {"active", true}}}},
        {"subscribers", QJsonArray{QJsonObject{{"customer", QJsonObject{{"name", "Meera Pillai"}}},
                                               {"app", "yoga"},
                                               {"paid_until", "2026-12-26"}}}},
        {"levels",
         QJsonArray{QJsonObject{{"course", "Jyotish course"},
                                {"app", "kundli"},
                                {"starter", QJsonArray{"Birth charts"}},
                                {"level2", QJsonObject{{"level2", QJsonArray{"Matching"}}}}}}}};
}

// /users and /app-access match by prefix, so longer paths get the same reply, while /chairman
// matches only exactly. Any other path gets an empty object, not an empty optional.
std::optional<QJsonObject> sample(const QString &path)
{
    if (path.startsWith(QLatin1String("/users"))) {
        return QJsonObject{{"users", QJsonArray{account(1, "owner", "admin", true, false, true),
                                                account(2, "meera", "vendor", true, true, false),
                                                account(3, "arjun", "user", false, false, false),
                                                account(4, "kavya", "user", true, false, false)}}};
    }
    if (path.startsWith(QLatin1String("/app-access"))) {
        return accessSample();
    }
    if (path == QLatin1String("/chairman")) {
        // Every kind of control the tab has: decision buttons, renewal buttons, the ready
        // list's button, switches (one that cannot be moved) and rows that set a commission.
        const auto service = [](const QString &key, const QString &group, const QString &stage,
                                bool canSwitch, bool on) {
            // Each service uses its key as its name and its stage as its label, and all share
            // price, unit and rate; only the group, the stage and the two flags differ.
            return QJsonObject{
                {"key", key},          {"name", key},    {"group", group},       {"price", 149},
                {"unit", "a month"},   {"stage", stage}, {"stage_label", stage}, {"rate_pct", 12.5},
                {"switch", canSwitch}, {"on", on}};
        };
        // The four services cover the live, ready and development stages, and the last one has its
        // switch fixed; the log is an empty array.
        return QJsonObject{
            {"expenses", QJsonObject{{"month", 4250}, {"year", 61890.5}, {"running", 3120}}},
            {"pending", QJsonArray{QJsonObject{{"id", "REQ-31"},
                                               {"title", "Backups to a second city"},
                                               {"cost_monthly", 1499},
                                               {"kind", "Hosting"},
                                               {"vendor", "CloudNine"},
                                               {"by", "admin"},
                                               {"detail", "Nightly copies, kept 30 days."}}}},
            {"due", QJsonArray{QJsonObject{{"id", "EXP-9"},
                                           {"title", "Mail service"},
                                           {"amount", 1180},
                                           {"due", "2026-12-15"},
                                           {"late", true}}}},
            {"services",
             QJsonArray{service("NUVORA Khata", "Business apps", "live", true, true),
                        service("Vaastu Plan", "Vaastu", "ready", true, false),
                        service("Shop websites", "Business apps", "development", true, false),
                        service("NUVORA Hub", "Free apps", "live", false, true)}},
            {"standard_pct", 10},
            {"recent", QJsonArray{QJsonObject{{"title", "Bigger server"},
                                              {"cost_monthly", 1800},
                                              {"status_label", "Approved"}}}},
            {"log", QJsonArray{}}};
    }
    return QJsonObject{};
}

// The stack's first page is a blank widget and the given page is pushed on top, so the view has a
// page beneath it to go back to.
QWidget *onStack(QWidget *page)
{
    auto *stack = new PageStack(new QWidget);
    stack->push(page);
    stack->resize(1280, 720);
    return stack;
}

} // namespace

QWidget *adminSignInView()
{
    return onStack(new AdminScreen);
}

QWidget *adminChairmanView()
{
    // The replies are installed before the home is built and its tab is shown, so any request made
    // then is answered from sample().
    admin::setCannedReplies(&sample);
    auto *home = new AdminHome([] {});
    // The tab is chosen by its key through adminTabIndex rather than by a fixed index.
    home->showTab(adminTabIndex(QStringLiteral("chairman")));
    return onStack(home);
}

QWidget *adminConsoleView()
{
    admin::setCannedReplies(&sample);
    auto *home = new AdminHome([] {});
    home->showTab(adminTabIndex(QStringLiteral("people")));
    return onStack(home);
}

QWidget *adminAccessView()
{
    admin::setCannedReplies(&sample);
    auto *home = new AdminHome([] {});
    home->showTab(adminTabIndex(QStringLiteral("app-access")));
    // The search runs only when the current content really is the app-access tab; otherwise the
    // view is returned without one.
    if (auto *tab = qobject_cast<admin::AppAccess *>(home->currentContent())) {
        tab->search(QStringLiteral("asha"));
    }
    return onStack(home);
}

void openAdminGrantDialog()
{
    // The dialog opens with no parent; the gallery later finds it by its object name among the
    // top-level windows.
    admin::grantDialog(nullptr, accessCustomer(), accessApps());
}
