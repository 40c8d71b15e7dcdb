// Runs two programs alternately, each until its first painted frame, and compares them: the
// whole-process time from start to that frame, and the peak memory shortly after it.
//
//   bench_startup [--runs N] [--settle MS] <program> <reference>
//
// Both must print "solvane-probe painted ..." on standard error (SOLVANE_STARTUP_PROBE=1 is
// set here). Exits 1 when the program misses the target: at most 1.5 times the reference's
// time and at most 25 MiB more peak memory.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr double kTimeRatioTarget = 1.5;
constexpr double kExtraMemoryTargetMib = 25.0;
// The first run of each program writes what a returning user already has (preferences, the
// cached catalogue and placements): it lives this long after its first frame.
constexpr int kFirstRunSettleMs = 4000;

struct Sample
{
    double ms = 0;
    double peakMib = 0;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    if (n == 0) {
        return 0;
    }
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The process's peak resident memory so far.
double peakMib(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

std::optional<Sample> measure(const QString &program, const QProcessEnvironment &env, int settleMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray seen;
    std::optional<Sample> sample;
    while (clock.elapsed() < 60000) {
        if (!process.waitForReadyRead(60000 - clock.elapsed())) {
            break;
        }
        seen += process.readAllStandardError();
        if (seen.contains("solvane-probe painted")) {
            sample = Sample{clock.nsecsElapsed() / 1e6, 0};
            break;
        }
    }
    if (sample) {
        // Whatever the program does right after its first frame counts towards its peak.
        QThread::msleep(static_cast<unsigned long>(settleMs));
        sample->peakMib = peakMib(process.processId());
    } else {
        std::fprintf(stderr, "bench_startup: %s drew no frame (%s, exit code %d):\n%s\n",
                     qUtf8Printable(program), qUtf8Printable(process.errorString()),
                     process.exitCode(), seen.constData());
    }
    // Closed the way the system ends a session, so what it keeps is written as it would be.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(10000);
    }
    return sample;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int runs = 15;
    int settleMs = 500;
    QStringList programs;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--runs") && i + 1 < arguments.size()) {
            runs = qMax(1, arguments[++i].toInt());
        } else if (arguments[i] == QStringLiteral("--settle") && i + 1 < arguments.size()) {
            settleMs = qMax(0, arguments[++i].toInt());
        } else {
            programs.append(arguments[i]);
        }
    }
    if (programs.size() != 2) {
        std::fprintf(stderr, "usage: bench_startup [--runs N] [--settle MS] <program> "
                             "<reference>\n");
        return 2;
    }

    // Both get the same fresh user folders, kept across runs as a real user's would be.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SOLVANE_STARTUP_PROBE"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    // Their own runtime folder: the one-hub-per-user lock of any other solvane on this machine
    // must not turn a run into a hand-over to that one.
    QDir(home.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));

    // One unmeasured run each: it pays for cold file caches and leaves a returning user's
    // folders behind.
    for (const QString &program : programs) {
        if (!measure(program, env, kFirstRunSettleMs)) {
            return 1;
        }
    }

    QList<double> ms[2];
    QList<double> mib[2];
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < 2; ++k) {
            const int which = (run % 2) ? 1 - k : k; // alternate who goes first
            const std::optional<Sample> sample = measure(programs[which], env, settleMs);
            if (!sample) {
                return 1;
            }
            ms[which].append(sample->ms);
            mib[which].append(sample->peakMib);
        }
    }

    const double time[2] = {median(ms[0]), median(ms[1])};
    const double memory[2] = {median(mib[0]), median(mib[1])};
    const double timeRatio = time[1] > 0 ? time[0] / time[1] : 0;
    const double memoryRatio = memory[1] > 0 ? memory[0] / memory[1] : 0;
    const double extraMib = memory[0] - memory[1];
    std::printf("start-up to first painted frame, median of %d runs (%s)\n", runs,
                qUtf8Printable(env.value(QStringLiteral("QT_QPA_PLATFORM"))));
    for (int k = 0; k < 2; ++k) {
        std::printf("  %-20s %8.1f ms   peak %7.1f MiB\n",
                    qUtf8Printable(QFileInfo(programs[k]).fileName()), time[k], memory[k]);
    }
    std::printf("  time ratio   %.2fx (target at most %.1fx)\n", timeRatio, kTimeRatioTarget);
    std::printf("  memory ratio %.2fx, %+.1f MiB (target at most %+.0f MiB)\n", memoryRatio,
                extraMib, kExtraMemoryTargetMib);
    const bool met = timeRatio <= kTimeRatioTarget && extraMib <= kExtraMemoryTargetMib;
    std::printf("  %s\n", met ? "within target" : "TARGET MISSED");
    return met ? 0 : 1;
}
