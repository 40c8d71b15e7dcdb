// Memory of the hub after opening and closing each page twenty times: what it holds then
// against what it held after the first time, per page (the first opening fills caches that
// stay: faces, glyph pictures, the style). Freed memory is handed back to the system before
// each reading, so the figure is what is still in use.
#include "kit/page_stack.h"
#include "pages/apps/page.h"
#include "pages/console/screen.h"
#include "pages/elder/screen.h"
#include "pages/help/page.h"
#include "pages/insights/screen.h"
#include "platform/preferences.h"
#include "platform/services.h"
#include "root/hub_app.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double residentMiB()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        }
    }
    return 0;
}

// Opens the page, lets it load and show, and closes it again.
void openAndClose(PageStack *pages, const std::function<QWidget *()> &make)
{
    pages->push(make());
    runFor(300);
    pages->pop();
    runFor(50);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    services::setPrefs(std::make_unique<MemoryPreferences>());
    const int times = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    constexpr double kLimitMiB = 5;

    HubApp *root = startHubApp();
    root->resize(1280, 720);
    root->show();
    runFor(1000);
    PageStack *pages = root->pages();
    const QList<std::pair<const char *, std::function<QWidget *()>>> kinds = {
        {"apps",
         [] {
             return new KeltoAppsPage;
         }},
        {"elder mode",
         [] {
             return new ElderScreen;
         }},
        {"help",
         [] {
             return new KeltoHelpPage;
         }},
        {"insights",
         [] {
             return new MyselfScreen;
         }},
        {"console",
         [] {
             return new AdminScreen;
         }},
    };
    std::printf("memory after opening and closing each page %d times (resident, freed memory "
                "returned)\n",
                times);
    for (const auto &[name, make] : kinds) {
        openAndClose(pages, make);
        const double before = residentMiB();
        for (int i = 0; i < times; ++i) {
            openAndClose(pages, make);
        }
        const double grown = residentMiB() - before;
        std::printf("  %-12s %7.1f MiB -> %7.1f MiB: %+5.1f MiB (limit %.0f MiB, %.2fx)\n", name,
                    before, before + grown, grown, kLimitMiB, qMax(0.0, grown) / kLimitMiB);
        std::fflush(stdout);
    }
    delete root;
    return 0;
}
