// Applying a large registry: parse, build every app, replace the catalogue.
#include "sample_data.h"
#include "services/apps.h"
#include "services/registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The app count comes from the first argument, defaulting to 5000; toInt turns text that is
    // not a number into 0.
    const int appCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    const QString text = manyAppsRegistry(appCount);

    constexpr int kRuns = 15;
    QList<double> timesMs;
    // Each of the 15 runs applies the same text again, so later runs replace a catalogue that is
    // already full; a refusal ends the program with exit code 1.
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!applyKeltoRegistry(text)) {
            std::fprintf(stderr, "registry not applied\n");
            return 1;
        }
        timesMs.append(timer.nsecsElapsed() / 1e6);
    }
    // After sorting, index 15 / 2 = 7 is the median, the first entry the best and the last the
    // worst.
    std::sort(timesMs.begin(), timesMs.end());
    std::printf("registry apply: %d apps, %.1f KiB of JSON: median %.2f ms, best %.2f ms, "
                "worst %.2f ms over %d runs\n",
                appCount, text.toUtf8().size() / 1024.0, timesMs.at(kRuns / 2), timesMs.first(),
                timesMs.last(), kRuns);
    // The catalogue also keeps the hub's own entry beside the applied apps.
    return keltoApps().size() >= appCount ? 0 : 1;
}
