#include "admin_views.h"

#include "admin/admin_blocks.h"
#include "admin/admin_home.h"
#include "admin/admin_screen.h"
#include "widgets/page_stack.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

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

std::optional<QJsonObject> sample(const QString &path)
{
    if (path.startsWith(QLatin1String("/users"))) {
        return QJsonObject{{"users", QJsonArray{account(1, "owner", "admin", true, false, true),
                                                account(2, "meera", "vendor", true, true, false),
                                                account(3, "arjun", "user", false, false, false),
                                                account(4, "kavya", "user", true, false, false)}}};
    }
    return QJsonObject{};
}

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

QWidget *adminConsoleView()
{
    admin::setCannedReplies(&sample);
    auto *home = new AdminHome([] {});
    home->showTab(adminTabIndex(QStringLiteral("people")));
    return onStack(home);
}
