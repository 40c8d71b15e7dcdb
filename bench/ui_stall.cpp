// The UI thread while everything runs at once: a 200 MB update download, a content sync of 200
// files, a registry refresh of 5,000 apps and (second round) typing into the help page's
// search over 2,000 topics. Reports the p99 and the longest gap between ticks of a 10 ms timer.
//
//   bench_ui_stall [download MB] [parts]   (default 200; parts: any of download,content,
//                                           registry,help, comma-separated, for one round)
#include "../tools/offline_app.h"
#include "pages/help/page.h"
#include "platform/caches.h"
#include "platform/config.h"
#include "platform/http_client.h"
#include "platform/module_state.h"
#include "platform/platform_dirs.h"
#include "platform/pref_keys.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "sample_data.h"
#include "scripted_server.h"
#include "server_thread.h"
#include "services/apps.h"
#include "services/content.h"
#include "services/registry.h"
#include "services/update_download.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

// Multiplies the megabyte count taken from the command line: the default 200 gives 200 * 1,048,576
// = 209,715,200 bytes to download.
constexpr qint64 kMiB = 1024 * 1024;
// The content task compares its replaced count with this; any other count is printed on stderr,
// but the round still reports its gaps.
constexpr int kContentFiles = 200;
const QString kContent = QStringLiteral("/static/app-content/hub/");

// Registers every path the round's tasks fetch: the download, the 5,000-app registry, 200 content
// files and a manifest that lists each of them.
void script(ScriptedServer &server, qint64 downloadBytes)
{
    server.on(QStringLiteral("/dl/hub-bench.zip"), ScriptedServer::Answer::pattern(downloadBytes));
    server.on(QStringLiteral("/static/kelto-apps.json"),
              ScriptedServer::Answer::json(manyAppsRegistry(5000).toUtf8()));
    QJsonObject files;
    for (int i = 0; i < kContentFiles; ++i) {
        // Zero-padded to three digits: i = 7 gives "file007.json", so the names run from file000
        // to file199.
        const QString name = QStringLiteral("file%1.json").arg(i, 3, 10, QChar(u'0'));
        const QByteArray body = reply::compact(QJsonObject{{"items", manyTopics(3)}}).toUtf8();
        server.on(kContent + name, ScriptedServer::Answer::json(body));
        // The manifest entry carries the size of the very body served above, so the manifest and
        // the files agree.
        files.insert(name, QJsonObject{{"path", name}, {"bytes", body.size()}, {"v", 2}});
    }
    server.on(kContent + QStringLiteral("manifest.json"),
              ScriptedServer::Answer::json(reply::compact(QJsonObject{{"files", files}}).toUtf8()));
}

// Tick gaps in milliseconds (QElapsedTimer::restart returns ms); ticks is the number of gaps
// recorded.
struct Gaps
{
    qint64 p99 = 0;
    qint64 max = 0;
    qsizetype ticks = 0;
};

// Each round makes its own folder, caches and page and resets the module state, so no round
// inherits state from the one before.
Gaps round(const QUrl &base, qint64 downloadBytes, const QStringList &parts)
{
    const bool typing = parts.contains(u"help"_s);
    QTemporaryDir root;
    services::setDirs(std::make_unique<FixedDirs>(root.path()));
    services::setCaches(std::make_unique<MemoryCaches>());
    // 2,000 help topics go into the cache before the page is built.
    services::caches().setText(prefkeys::helpTopics, reply::compact(manyTopics(2000)));
    moduleState::resetAllForTest();

    KeltoHelpPage page;
    page.resize(1280, 720);
    // The page is shown only in a typing round, so its painting adds to the load only there.
    if (typing) {
        page.show();
    }
    auto *search = page.findChild<QLineEdit *>(QStringLiteral("kelto-help-search"));
    const QString words = QStringLiteral("payment 1999 ledger");
    int typed = 0;
    QTimer keys;
    // Each key adds one character, then wraps: the 19-character phrase gives typed = 1..19, then
    // 0, which clears the box, so one cycle is 20 keys, 2.4 s at 120 ms a key.
    QObject::connect(&keys, &QTimer::timeout, [&] {
        typed = (typed + 1) % (words.size() + 1);
        search->setText(words.left(typed));
    });

    KeltoUpdate offer;
    offer.app = builtInApps().constFirst();
    offer.build = 999999;
    offer.size = downloadBytes;
    offer.url = base.resolved(QUrl(QStringLiteral("dl/hub-bench.zip"))).toString();

    QList<qint64> gaps;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // Each tick records the time since the previous tick and restarts the clock: a UI thread
    // stalled for 250 ms records a gap of about 250.
    QObject::connect(&ticker, &QTimer::timeout, [&] { gaps.append(sinceTick.restart()); });

    QEventLoop loop;
    // Counts the started tasks; done() quits the loop when the last of them ends.
    int running = 0;
    const auto done = [&] {
        if (--running == 0) {
            loop.quit();
        }
    };
    // Each task prints its failure but still calls done(), so a failing part ends its round
    // instead of hanging it.
    auto download = [&]() -> QCoro::Task<> {
        const kelto_update::Download got = co_await kelto_update::download(offer);
        if (!got.ok()) {
            std::fprintf(stderr, "download failed: %s\n", qPrintable(got.error));
        }
        done();
    };
    auto content = [&]() -> QCoro::Task<> {
        const int replaced = co_await refreshKeltoContent();
        if (replaced != kContentFiles) {
            std::fprintf(stderr, "content sync replaced %d files\n", replaced);
        }
        done();
    };
    auto registry = [&]() -> QCoro::Task<> {
        if (!co_await refreshKeltoRegistry(true)) {
            std::fprintf(stderr, "registry refresh failed\n");
        }
        done();
    };
    // The clock starts just before the ticker, so the first gap is measured from the timer's
    // start.
    sinceTick.start();
    ticker.start(10);
    if (typing) {
        keys.start(120);
    }
    // "help" is not in this list: typing is driven only by the keys timer.
    const std::pair<QString, std::function<QCoro::Task<>()>> runs[] = {
        {u"download"_s, download}, {u"content"_s, content}, {u"registry"_s, registry}};
    // Holds every started task object until the round returns.
    std::vector<QCoro::Task<>> started;
    for (const auto &[name, run] : runs) {
        if (parts.contains(name)) {
            ++running;
            started.push_back(run());
        }
    }
    // With no network part (for example parts = "help" alone), nothing calls done(), so a 3 s
    // single shot ends the loop instead.
    if (running > 0) {
        loop.exec();
    } else {
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ticker.stop();
    keys.stop();

    // Sorted ascending, so the last gap is the max; p99 takes index size * 99 / 100, e.g. 300 gaps
    // give index 297 and 1 gap gives index 0.
    std::sort(gaps.begin(), gaps.end());
    Gaps result;
    result.ticks = gaps.size();
    if (!gaps.isEmpty()) {
        result.max = gaps.constLast();
        result.p99 = gaps.at(std::min(gaps.size() - 1, gaps.size() * 99 / 100));
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Without an argument the size is 200 MiB; toLongLong yields 0 for a non-number, which makes
    // the download empty.
    const qint64 size = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 200) * kMiB;
    useOfflineApp();
    // The server runs on its own thread with the same size; waitForUrl waits until it reports its
    // address.
    ServerThread server([size](ScriptedServer &scripted) { script(scripted, size); });
    server.start();
    const QUrl base = server.waitForUrl();
    // chopped(1) drops the last character of the base address's text.
    setPlatformBaseUrlForTest(base.toString().chopped(1));
    services::setHttp(std::make_unique<HttpClient>(ScriptedServer::clientSslConfiguration()));

    // Both default rounds run the same three network parts; only the second adds typing, so
    // comparing them shows the cost of typing.
    QList<QStringList> rounds{{u"download"_s, u"content"_s, u"registry"_s},
                              {u"download"_s, u"content"_s, u"registry"_s, u"help"_s}};
    // A second argument replaces both rounds with one, e.g. "download,help".
    if (argc > 2) {
        rounds = {QString::fromLocal8Bit(argv[2]).split(u',')};
    }
    std::printf("%-40s %8s %8s %7s\n", "UI thread, 10 ms timer, while", "p99 ms", "max ms",
                "ticks");
    for (const QStringList &parts : std::as_const(rounds)) {
        const Gaps gaps = round(base, size, parts);
        std::printf("%-40s %8lld %8lld %7lld\n", qPrintable(parts.join(u" + ")), gaps.p99, gaps.max,
                    qlonglong(gaps.ticks));
    }
    // Services are cleared before the server thread is told to quit and then joined.
    services::clear();
    server.quit();
    server.wait();
    return 0;
}
