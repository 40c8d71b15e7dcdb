// Applying a large registry: parse, build every app, replace the catalogue.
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
    const int appCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    static const char *sections[] = {"general", "social", "business", "occult", "vaastu"};

    QJsonArray apps;
    for (int i = 0; i < appCount; ++i) {
        const QString id = QStringLiteral("app%1").arg(i);
        apps.append(QJsonObject{
            {"id", id},
            {"name", "NUVORA " + id},
            {"emoji", "🧭"},
            {"scheme", "kelto" + id},
            {"package", "com.kelto." + id},
            {"web", id},
            {"about", "A one-line description of the app, long enough to be realistic."},
            {"section", sections[i % 5]},
            {"about_t", QJsonObject{{"hi", "हिंदी विवरण"}, {"ta", "தமிழ் விளக்கம்"}}},
            {"windows", QJsonObject{{"build", 491000}, {"zip", "https://x/y.zip"}, {"size", 1}}},
        });
    }
    const QString text = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"apps", apps}}).toJson(QJsonDocument::Compact));

    constexpr int kRuns = 15;
    QList<double> timesMs;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!applyKeltoRegistry(text)) {
            std::fprintf(stderr, "registry not applied\n");
            return 1;
        }
        timesMs.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(timesMs.begin(), timesMs.end());
    std::printf("registry apply: %d apps, %.1f KiB of JSON: median %.2f ms, best %.2f ms, "
                "worst %.2f ms over %d runs\n",
                appCount, text.toUtf8().size() / 1024.0, timesMs.at(kRuns / 2), timesMs.first(),
                timesMs.last(), kRuns);
    return keltoApps().size() == appCount ? 0 : 1;
}
