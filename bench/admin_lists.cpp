// The console's long lists (People, Stores, Orders, Codes) with 2,000 rows each: how many
// widgets a tab makes and the longest time the UI thread went without running a 10 ms timer
// while the tab is built, shown at 1280 × 720 and scrolled to the end.
#include "../tools/offline_app.h"
#include "kit/theme.h"
#include "longest_stall.h"
#include "pages/console/blocks.h"
#include "pages/console/tabs.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Every list gets this many rows, and the printed line repeats the count.
constexpr int kRows = 2000;

// Wraps make(0)…make(1999) in an array under `key`, e.g. {"users": [...]}, which is the reply the
// views are given.
QJsonObject rows(const QString &key, const std::function<QJsonObject(int)> &make)
{
    QJsonArray list;
    for (int i = 0; i < kRows; ++i) {
        list.append(make(i));
    }
    return {{key, list}};
}

// `view` is a plain function pointer, so a capture-less lambda (People) or a function with this
// exact signature can be passed.
void measure(const char *what, const QJsonObject &reply,
             QWidget *(*view)(const QJsonObject &, const admin::Reload &))
{
    std::unique_ptr<QWidget> shown;
    // Building, resizing and showing are timed as one step, so the figure includes making the
    // widgets and the first layout at 1280 × 720.
    const qint64 build = longestStall([&] {
        // The reload callback does nothing. unique_ptr owns the scrolled wrapper and deletes it
        // when measure returns.
        shown.reset(admin::scrolled(view(reply, [] {})));
        shown->resize(1280, 720);
        shown->show();
    });
    // findChildren counts every descendant widget, not only direct children.
    const auto widgets = shown->findChildren<QWidget *>().size();
    // If the wrapper is not a scroll area, the cast gives null and the scroll timing measures an
    // empty step.
    auto *area = qobject_cast<QAbstractScrollArea *>(shown.get());
    const qint64 scroll = longestStall([&] {
        if (area) {
            // Setting the scroll bar to its maximum jumps straight to the last rows.
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
    });
    std::printf("%-8s %5d rows: %6lld widgets, build and show %5lld ms, scroll to the end %4lld "
                "ms\n",
                what, kRows, static_cast<long long>(widgets), static_cast<long long>(build),
                static_cast<long long>(scroll));
    // Flushing prints each result before the next list's long build begins.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    useOfflineApp();
    applyHudTheme(buildHudTheme(HudBrightness::Dark));
    // Roles repeat by i % 3: row 4 is "vendor", row 5 is "admin".
    const QStringList roles = {QStringLiteral("user"), QStringLiteral("vendor"),
                               QStringLiteral("admin")};
    measure("People",
            rows(QStringLiteral("users"),
                 [&](int i) {
                     // The flags vary by row. Row 0 is inactive (0 % 7 == 0), locked, and the only
                     // row with is_me. Row 14 is inactive but not locked (14 % 11 is 3).
                     return QJsonObject{{"id", i},
                                        {"username", QStringLiteral("member%1").arg(i)},
                                        {"role", roles.at(i % 3)},
                                        {"approval", "approved"},
                                        {"active", i % 7 != 0},
                                        {"locked", i % 11 == 0},
                                        {"failed_logins", i % 4},
                                        {"last_login", "2026-12-16 10:00"},
                                        {"is_me", i == 0}};
                 }),
            [](const QJsonObject &reply, const admin::Reload &reload) {
                // The lambda fits peopleView, which takes a third argument (passed as {}), to the
                // two-argument signature that measure expects.
                return admin::peopleView(reply, std::move(reload), {});
            });
    measure("Stores",
            rows(QStringLiteral("stores"),
                 [](int i) {
                     // A row is suspended when i % 5 is 0: stores 0, 5, 10 and so on.
                     return QJsonObject{{"slug", QStringLiteral("store-%1").arg(i)},
                                        {"name", QStringLiteral("Store %1").arg(i)},
                                        {"owner", QStringLiteral("member%1").arg(i)},
                                        {"kind", "shop"},
                                        {"plan", "basic"},
                                        {"status", i % 5 ? "active" : "suspended"}};
                 }),
            &admin::storesView);
    measure("Orders",
            rows(QStringLiteral("orders"),
                 [](int i) {
                     // Order numbers run from N-10000 and totals rise by one from 99.5. Stores
                     // repeat every 40 rows, odd rows are shipped, and rows 0, 3, 6 and so on are
                     // due.
                     return QJsonObject{{"order_no", QStringLiteral("N-%1").arg(10000 + i)},
                                        {"total", 99.5 + i},
                                        {"store", QStringLiteral("Store %1").arg(i % 40)},
                                        {"customer", QStringLiteral("member%1").arg(i)},
                                        {"at", "2026-12-16 10:00"},
                                        {"status", i % 2 ? "shipped" : "placed"},
                                        {"payment", i % 3 ? "paid" : "due"}};
                 }),
            &admin::ordersView);
    measure("Codes",
            rows(QStringLiteral("coupons"),
                 [](int i) {
                     // Odd rows are percentage codes and values run from 10 to 39. Every ninth row
                     // is special, and rows 0, 4, 8 and so on are inactive.
                     return QJsonObject{{"id", i},
                                        {"slug", QStringLiteral("store-%1").arg(i % 40)},
                                        {"code", QStringLiteral("SAVE%1").arg(i)},
                                        {"type", i % 2 ? "pct" : "flat"},
                                        {"value", 10 + i % 30},
                                        {"special", i % 9 == 0},
                                        {"active", i % 4 != 0},
                                        {"store", QStringLiteral("Store %1").arg(i % 40)},
                                        {"used", i % 50},
                                        {"valid_to", "2026-12-31"}};
                 }),
            &admin::codesView);
    // Results are only printed, so the program always exits with 0.
    return 0;
}
