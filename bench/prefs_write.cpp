// What a small preference write costs the calling (UI) thread while the caches hold 0, 1, 4 and
// 8 MiB, and what loading the preferences costs at start. "before" is the earlier store's
// work, done here by hand: the cache inside the preferences, the whole file serialised and
// replaced on the caller's thread at every write, and parsed whole at start.
#include "platform/atomic_file.h"
#include "platform/caches.h"
#include "platform/file_writer.h"
#include "platform/preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kWrites = 40;

struct Figures
{
    double meanMs = 0;
    double worstMs = 0;
};

template <typename Write>
Figures timeWrites(Write write)
{
    Figures figures;
    for (int i = 0; i < kWrites; ++i) {
        QElapsedTimer clock;
        clock.start();
        write(i);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        figures.meanMs += ms / kWrites;
        figures.worstMs = std::max(figures.worstMs, ms);
    }
    return figures;
}

QJsonObject typedText(const QString &value)
{
    return QJsonObject{{"t", "text"}, {"v", value}};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    std::printf("%9s %26s %26s %22s\n", "cache MiB", "write before: mean / worst",
                "write now: mean / worst", "start load before / now");
    for (const int mib : {0, 1, 4, 8}) {
        QTemporaryDir dir(QStringLiteral("bench_prefs_XXXXXX"));
        const QString cache(qsizetype(mib) << 20, u'r');

        // Before: one object holding the cache, replaced whole on this thread each time.
        const QString oldPath = dir.filePath("old/preferences.json");
        QJsonObject values{{"kelto.registry", typedText(cache)}};
        const Figures before = timeWrites([&](int i) {
            values.insert("app_lang", typedText(i % 2 ? "hi" : "en"));
            writeFileAtomically(oldPath, QJsonDocument(values).toJson(QJsonDocument::Compact));
        });
        QElapsedTimer clock;
        clock.start();
        const FilePreferences oldStart(oldPath); // the earlier format loads as it did
        const double oldLoadMs = double(clock.nsecsElapsed()) / 1e6;

        // Now: the cache in a file of its own, the preferences small and written off-thread.
        const QString path = dir.filePath("new/preferences.json");
        Figures now;
        {
            FileCaches caches(dir.filePath("new/caches"));
            caches.setText("kelto.registry", cache);
            FilePreferences prefs(path);
            fileWriter::waitForWrites();
            now = timeWrites([&](int i) { prefs.setText("app_lang", i % 2 ? "hi" : "en"); });
        }
        clock.restart();
        const FilePreferences newStart(path);
        const double newLoadMs = double(clock.nsecsElapsed()) / 1e6;

        std::printf("%9d %14.2f / %7.2f ms %14.3f / %7.3f ms %11.1f / %5.2f ms\n", mib,
                    before.meanMs, before.worstMs, now.meanMs, now.worstMs, oldLoadMs, newLoadMs);
    }
    return 0;
}
