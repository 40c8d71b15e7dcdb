// Downloading an update archive from a local HTTPS server: throughput, peak memory for two
// archive sizes (streaming keeps it flat), and the longest gap between ticks of a 10 ms timer
// on the app's event loop while the bytes arrive.
//
//   bench_download [small MB] [large MB]     (default 20 and 200)
#include "platform/http_client.h"
#include "platform/platform_dirs.h"
#include "platform/preferences.h"
#include "platform/services.h"
#include "scripted_server.h"
#include "server_thread.h"
#include "services/apps.h"
#include "services/update_download.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <cstdio>
#include <qcoro/qcorotask.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Resident memory in KiB from /proc/self/status ("VmRSS" now, "VmHWM" at its peak).
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Starts a new peak: the kernel resets VmHWM to the current resident size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

bool patternMatches(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != size) {
        return false;
    }
    for (const qint64 offset : {qint64(0), size / 3, size / 2, size - 4096}) {
        file.seek(offset);
        if (file.read(4096) != ScriptedServer::patternBytes(offset, 4096)) {
            return false;
        }
    }
    return true;
}

struct Result
{
    bool ok = false;
    double seconds = 0;
    qint64 baselineKiB = 0;
    qint64 peakKiB = 0;
    qint64 longestGapMs = 0;
    int progressCalls = 0;
};

Result measure(qint64 size, const QString &folder)
{
    ServerThread server([size](ScriptedServer &scripted) {
        scripted.on(QStringLiteral("/dl/hub-bench.zip"), ScriptedServer::Answer::pattern(size));
    });
    server.start();
    const QUrl url = server.waitForUrl().resolved(QUrl(QStringLiteral("dl/hub-bench.zip")));

    services::setDirs(std::make_unique<FixedDirs>(folder));
    KeltoUpdate offer;
    offer.app = builtInApps().constFirst();
    offer.build = 999999;
    offer.size = size;
    offer.url = url.toString();
    QFile::remove(folder + QStringLiteral("/tmp/kelto_updates/hub-bench.zip"));

    Result result;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        result.longestGapMs = std::max(result.longestGapMs, sinceTick.restart());
    });

    resetPeak();
    result.baselineKiB = statusKiB("VmRSS");
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start(10);

    QEventLoop loop;
    kelto_update::Download got;
    const kelto_update::Progress progress = [&result](double) {
        ++result.progressCalls;
    };
    auto run = [&]() -> QCoro::Task<> {
        got = co_await kelto_update::download(offer, progress);
        loop.quit();
    };
    auto task = run();
    loop.exec();

    ticker.stop();
    result.seconds = double(clock.nsecsElapsed()) / 1e9;
    result.peakKiB = statusKiB("VmHWM");
    result.ok = got.ok() && patternMatches(got.file, size);
    if (!got.ok()) {
        std::fprintf(stderr, "download failed: %s\n", qPrintable(got.error));
    }
    QFile::remove(got.file);

    server.quit();
    server.wait();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv); // the app's own kind of event loop
    const qint64 small = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 20) * kMiB;
    const qint64 large = (argc > 2 ? QByteArray(argv[2]).toLongLong() : 200) * kMiB;

    services::setPrefs(std::make_unique<MemoryPreferences>());
    services::setHttp(std::make_unique<HttpClient>(ScriptedServer::clientSslConfiguration()));
    QTemporaryDir folder;

    // A warm-up so the first measured run does not pay for TLS and library start-up.
    measure(kMiB, folder.path());

    int failures = 0;
    std::printf("%10s %9s %11s %14s %13s %14s\n", "size (MB)", "time (s)", "MB/s", "RSS before MB",
                "peak RSS MB", "longest gap ms");
    for (const qint64 size : {small, large}) {
        const Result r = measure(size, folder.path());
        failures += r.ok ? 0 : 1;
        std::printf("%10lld %9.2f %11.1f %14.1f %13.1f %14lld%s\n", size / kMiB, r.seconds,
                    double(size) / kMiB / r.seconds, double(r.baselineKiB) / 1024,
                    double(r.peakKiB) / 1024, r.longestGapMs, r.ok ? "" : "  FAILED");
    }
    services::clear();
    return failures == 0 ? 0 : 1;
}
