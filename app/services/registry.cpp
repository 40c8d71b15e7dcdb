#include "services/registry.h"

#include "platform/caches.h"
#include "platform/config.h"
#include "platform/fetch.h"
#include "platform/module_state.h"
#include "platform/on_pool.h"
#include "platform/pref_keys.h"
#include "platform/preferences.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "platform/shared_task.h"
#include "services/apps.h"
#include "services/content.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <chrono>

namespace {

constexpr std::chrono::seconds kFetchTimeout{20};
// A 5,000-app registry is about 1.5 MB; far beyond that is not a registry.
constexpr qint64 kMaxRegistryBytes = 8 * 1024 * 1024;

struct RegistryState
{
    SharedTask<void> loading;
    std::optional<QFuture<bool>> fetch; // the most recently started fetch
    std::optional<bool> lastResult;     // the outcome of the most recently finished fetch
};

RegistryState &state()
{
    static RegistryState instance;
    return instance;
}

// Bumped by the test reset, so a fetch of an earlier run cannot leave its outcome behind.
int g_generation = 0;

// Parses a registry text into its list of apps; nothing when any part is malformed.
std::optional<QList<KeltoApp>> parseRegistry(const QString &text)
{
    const auto document = reply::parseJson(text);
    if (!document || !document->isObject()) {
        return std::nullopt;
    }
    const QJsonValue apps = document->toObject().value(QStringLiteral("apps"));
    if (!apps.isArray()) {
        return std::nullopt;
    }
    QList<KeltoApp> list;
    for (const auto &entry : apps.toArray()) {
        if (!entry.isObject()) {
            return std::nullopt;
        }
        try {
            list.append(KeltoApp::fromJson(entry.toObject()));
        } catch (const KeltoAppError &) {
            return std::nullopt;
        }
    }
    return list;
}

using Parsed = std::optional<QList<KeltoApp>>;

// A registry that parsed, with the hub added when it lacks one; false when it is no registry.
bool applyParsed(Parsed apps)
{
    if (!apps || apps->size() < 2) {
        return false;
    }
    const bool hasHub = std::any_of(apps->cbegin(), apps->cend(),
                                    [](const KeltoApp &app) { return app.id == u"hub"; });
    if (!hasHub) {
        apps->append(builtInApps().constFirst());
    }
    setKeltoApps(std::move(*apps));
    keltoRegistryVersion().raise();
    return true;
}

// A registry of megabytes takes longer than a frame to read and parse: both run on a pool
// thread, and only the finished list is applied on this one.
QCoro::Task<Parsed> parseOnPool(CacheStore::Read read)
{
    std::function<Parsed()> work = [read = std::move(read)]() -> Parsed {
        const std::optional<QString> text = read();
        return text ? parseRegistry(*text) : std::nullopt;
    };
    QCoro::Task<Parsed> parsing = onPool<Parsed>(std::move(work));
    co_return co_await std::move(parsing);
}

QCoro::Task<> loadCached()
{
    // Without a cache the start goes on in this turn, as it always did; a cache is parsed on
    // the pool.
    std::optional<QString> text = services::caches().text(prefkeys::registryCache);
    if (!text) {
        co_return;
    }
    CacheStore::Read read = [text] {
        return text;
    };
    Parsed apps = co_await parseOnPool(std::move(read));
    applyParsed(std::move(apps));
}

} // namespace

CounterNotifier &keltoRegistryVersion()
{
    static CounterNotifier version;
    return version;
}

bool applyKeltoRegistry(const QString &text)
{
    return applyParsed(parseRegistry(text));
}

QCoro::Task<bool> fetchKeltoRegistry()
{
    fetch::Request request;
    request.url =
        fetch::withMinuteStamp(QUrl(platformBaseUrl() + QStringLiteral("/static/kelto-apps.json")));
    request.timeout = kFetchTimeout;
    request.maxBodyBytes = kMaxRegistryBytes;
    request.expect = fetch::Expect::Text;
    const fetch::Result reply = co_await fetch::send(request);
    if (!reply.ok()) {
        co_return false;
    }
    const QString text = reply.text;
    CacheStore::Read read = [text] {
        return std::optional(text);
    };
    Parsed apps = co_await parseOnPool(std::move(read));
    if (!applyParsed(std::move(apps))) {
        co_return false;
    }
    // The exact received text, so the next start applies what the server said.
    co_return services::caches().setText(prefkeys::registryCache, reply.text);
}

namespace {
QCoro::Task<bool> fetchAndRemember()
{
    const int generation = g_generation;
    const bool applied = co_await fetchKeltoRegistry();
    if (generation == g_generation) {
        state().lastResult = applied;
    }
    co_return applied;
}
} // namespace

QCoro::Task<bool> refreshKeltoRegistry(bool force)
{
    RegistryState &registry = state();
    if (!force && registry.lastResult) {
        co_return *registry.lastResult;
    }
    if (force || !registry.fetch || registry.fetch->isFinished()) {
        registry.fetch = SharedTask<bool>::launch(fetchAndRemember);
    }
    co_return co_await SharedTask<bool>::awaitFuture(*registry.fetch);
}

namespace {
QCoro::Task<> loadCachedThenRefresh()
{
    co_await loadCached();
    // Background refreshes: started here, awaited by nobody.
    refreshKeltoRegistry(false);
    refreshKeltoContent();
}
} // namespace

QCoro::Task<> ensureKeltoRegistry()
{
    auto &loading = state().loading;
    if (loading.finished()) {
        co_return;
    }
    co_await loading.await(loadCachedThenRefresh);
}

void resetKeltoRegistryForTest()
{
    state() = RegistryState{};
    ++g_generation;
    setKeltoApps(builtInApps());
    keltoRegistryVersion().set(0);
}

namespace {
const moduleState::ResetRegistration kReset{&resetKeltoRegistryForTest};
}
