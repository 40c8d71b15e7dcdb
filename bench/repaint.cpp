// Repainting the home page inside the zoom view, at normal size and at four times: the whole
// 1280 × 720 window is painted again, as after a page change or a language switch.
#include "../tools/offline_app.h"
#include "kit/hud_background.h"
#include "root/hub_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
struct Figures
{
    double median = 0;
    double best = 0;
    double worst = 0;
    double cpuMedian = 0; // CPU time of the process (every thread), which load hardly moves
};

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Counts the paint events the page's background receives, to be sure the page is painted.
class PaintCounter final : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return false;
    }
};

Figures measure(QWidget &view, int runs)
{
    QList<double> times;
    QList<double> cpu;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        const double cpuBefore = processCpuMs();
        timer.start();
        view.repaint(); // synchronous: the whole page paints into the window's backing store
        times.append(timer.nsecsElapsed() / 1e6);
        cpu.append(processCpuMs() - cpuBefore);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    return {times.at(runs / 2), times.first(), times.last(), cpu.at(runs / 2)};
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    useOfflineApp();
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;

    HubApp root;
    root.resize(1280, 720);
    root.show();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    QWidget *view = root.zoom()->viewport();
    PaintCounter painted;
    root.pages()->top()->findChild<HudBackground *>()->installEventFilter(&painted);
    measure(*view, 5); // warm caches: glyphs, glows, the background's image

    const Figures normal = measure(*view, runs);
    root.zoom()->zoomBy(4.0, QPointF(640, 360));
    QApplication::processEvents();
    measure(*view, 5);
    const Figures zoomed = measure(*view, runs);
    if (painted.count < 2 * runs) {
        std::fprintf(stderr, "the page was not painted on every run\n");
        return 1;
    }

    std::printf("home page repaint, 1280x720, %d runs\n", runs);
    // One frame at 60 Hz is the reference.
    for (const auto &[scale, figures] : {std::pair{1, normal}, std::pair{4, zoomed}}) {
        std::printf("  at %dx: median %.2f ms (limit 16 ms, %.2fx), best %.2f ms, worst %.2f ms; "
                    "CPU median %.2f ms\n",
                    scale, figures.median, figures.median / 16, figures.best, figures.worst,
                    figures.cpuMedian);
    }
    return root.zoomState().scale() == 4.0 ? 0 : 1;
}
