/*
 * Writes timestamped start-up milestones to standard error when enabled, timing them with one
 * process-wide clock and adding the Linux peak memory.
 */
#include "startup_probe.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace startup_probe {
namespace {

QElapsedTimer &clock()
{
    // A function-local static, so mark also works before start; a clock that was never started
    // reports 0 ms.
    static QElapsedTimer timer;
    return timer;
}

// The process's peak resident memory so far; 0 where the system does not say.
long long peakKib()
{
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // The line reads like "VmHWM:  12345 kB"; the first word after the label is the number
            // of KiB.
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
#endif
    return 0;
}

} // namespace

void start()
{
    clock().start();
}

bool enabled()
{
    // Read once: changing the variable after the first call has no effect.
    static const bool on = [] {
        const char *value = std::getenv("SOLVANE_STARTUP_PROBE");
        return value && std::strcmp(value, "1") == 0;
    }();
    return on;
}

void mark(const char *milestone)
{
    if (!enabled()) {
        return;
    }
    const double ms = clock().isValid() ? clock().nsecsElapsed() / 1e6 : 0.0;
    std::fprintf(stderr, "solvane-probe %s %.1f ms %lld KiB\n", milestone, ms, peakKib());
    std::fflush(stderr);
}

} // namespace startup_probe
