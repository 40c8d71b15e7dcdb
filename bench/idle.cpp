// CPU time and wake-ups of the hub while nobody touches it: on the home page (its welcome
// pop-up open, then closed), on elder mode
// with the breathing circle still and moving (also with the window minimised and with another
// page over it), on the help page and on the console, against the platform at the built-in
// address (bench/run starts tools/local_platform there).
#include "kit/page_stack.h"
#include "pages/console/screen.h"
#include "pages/elder/cards.h"
#include "pages/elder/screen.h"
#include "pages/help/page.h"
#include "platform/i18n.h"
#include "platform/preferences.h"
#include "platform/services.h"
#include "root/hub_app.h"
#include "services/places.h"
#include "views/place_views.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {
struct Usage
{
    double cpuSeconds = 0;
    long switches = 0; // voluntary and involuntary context switches of every thread
};

Usage usage()
{
    rusage now{};
    getrusage(RUSAGE_SELF, &now);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + t.tv_usec / 1e6;
    };
    return {seconds(now.ru_utime) + seconds(now.ru_stime), now.ru_nvcsw + now.ru_nivcsw};
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the page load and settle, then prints the share of one core and the wake-ups per second
// over `seconds`, next to `limit` (per cent of a core).
void measure(const char *what, double seconds, double limit)
{
    runFor(1500);
    const Usage before = usage();
    QElapsedTimer wall;
    wall.start();
    runFor(int(seconds * 1000));
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const Usage after = usage();
    const double cpu = 100 * (after.cpuSeconds - before.cpuSeconds) / elapsed;
    std::printf("  %-48s %6.2f %% of a core (limit %.1f %%, %.2fx), %7.1f wake-ups/s\n", what, cpu,
                limit, cpu / limit, (after.switches - before.switches) / elapsed);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    services::setPrefs(std::make_unique<MemoryPreferences>());
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 5;
    constexpr double kIdle = 0.5;
    constexpr double kBreathing = 5;

    HubApp *root = startHubApp();
    root->resize(1280, 720);
    root->show();
    PageStack *pages = root->pages();
    std::printf("CPU use and wake-ups, %.0f s per figure\n", seconds);
    measure("home", seconds, kIdle);
    // The platform's welcome pop-up dims the window and takes every click until it is closed,
    // as a user does first.
    for (KeltoPlacePopup *popup : root->findChildren<KeltoPlacePopup *>()) {
        KeltoPlaces::close(popup->item()->id());
    }

    auto *elder = new ElderScreen;
    pages->push(elder);
    measure("elder mode, breathing stopped", seconds, kIdle);
    elder->scrollToCard(elder->breathCard());
    elder->breathCard()->findChild<QPushButton *>(QStringLiteral("elder-breath-start"))->click();
    measure("elder mode, breathing", seconds, kBreathing);
    root->showMinimized();
    measure("elder mode, breathing, window minimised", seconds, kIdle);
    root->showNormal();
    pages->push(new KeltoHelpPage);
    measure("help page over elder mode breathing", seconds, kIdle);
    pages->pop();
    pages->pop();

    pages->push(new KeltoHelpPage);
    measure("help page", seconds, kIdle);
    pages->pop();
    pages->push(new AdminScreen);
    measure("console", seconds, kIdle);
    delete root;
    return 0;
}
