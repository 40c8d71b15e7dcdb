#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

// Runs `work` from the event loop, lets the window settle for `settleMs`, and gives the
// longest gap between two ticks of a 10 ms timer over all of it: the longest time the UI
// thread could not answer.
inline qint64 longestStall(const std::function<void()> &work, int settleMs = 400)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    QEventLoop loop;
    tick.start(10);
    QTimer::singleShot(20, [&] {
        work();
        QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
    });
    loop.exec();
    return std::max(worst, clock.elapsed() - last);
}
