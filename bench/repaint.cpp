// Repainting the home page inside the zoom view, at normal size and at four times: the whole
// 1280 × 720 window is painted again, as after a page change or a language switch.
#include "../tools/offline_app.h"
#include "kit/hud_background.h"
#include "root/hub_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {
struct Figures
{
    double median = 0;
    double best = 0;
    double worst = 0;
};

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
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        view.repaint(); // synchronous: the whole page paints into the window's backing store
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times.at(runs / 2), times.first(), times.last()};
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
    std::printf("  at 1x: median %.2f ms, best %.2f ms, worst %.2f ms\n", normal.median,
                normal.best, normal.worst);
    std::printf("  at 4x: median %.2f ms, best %.2f ms, worst %.2f ms\n", zoomed.median,
                zoomed.best, zoomed.worst);
    return root.zoomState().scale() == 4.0 ? 0 : 1;
}
