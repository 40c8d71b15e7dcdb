/*
 * Holds the app's platform services in one function-local static registry of owned pointers. Each
 * getter creates a default on first use when nothing was registered, so it always returns an
 * object; the exception is speech(), which may return null. A setter replaces its slot and
 * destroys the previous object, so a reference obtained earlier refers to a destroyed object;
 * registration belongs before use. registerInOrder runs registration steps, reporting each failure
 * to stderr and carrying on. clear() resets every slot and then waits for queued file writes.
 */
#include "platform/services.h"

#include "platform/atomic_file.h"
#include "platform/caches.h"
#include "platform/file_writer.h"

#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/link_opener.h"
#include "platform/platform_dirs.h"
#include "platform/preferences.h"
#include "platform/processes.h"
#include "platform/secret_store.h"
#include "platform/speech.h"

#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <stdexcept>

namespace services {
namespace {

// One slot per service; an empty slot means nothing is registered yet.
struct Registry
{
    std::unique_ptr<PreferencesStore> prefs;
    std::unique_ptr<CacheStore> caches;
    std::unique_ptr<PlatformDirs> dirs;
    std::unique_ptr<LinkOpener> links;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Processes> processes;
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<Speech> speech;
};

Registry &registry()
{
    // Built on first call, so any getter or setter can be used from any point without a separate
    // setup step.
    static Registry instance;
    return instance;
}

template <typename T, typename Make>
T &orDefault(std::unique_ptr<T> &slot, Make make)
{
    // Only an empty slot is filled, so a registered service is never replaced here.
    if (!slot) {
        slot = make();
    }
    return *slot;
}

std::unique_ptr<PreferencesStore> unavailablePrefs()
{
    // Without a registered store nothing is remembered across runs, and writes say so.
    auto store = std::make_unique<MemoryPreferences>();
    store->failWrites = true;
    return store;
}

std::unique_ptr<CacheStore> unavailableCaches()
{
    auto store = std::make_unique<MemoryCaches>();
    store->failWrites = true;
    return store;
}

} // namespace

CacheStore &caches()
{
    return orDefault(registry().caches, unavailableCaches);
}

PreferencesStore &prefs()
{
    return orDefault(registry().prefs, unavailablePrefs);
}
PlatformDirs &dirs()
{
    return orDefault(registry().dirs, [] { return std::make_unique<PlatformDirs>(); });
}
LinkOpener &links()
{
    return orDefault(registry().links, [] { return std::make_unique<LinkOpener>(); });
}
HttpClient &http()
{
    return orDefault(registry().http, makeAppClient);
}
Clock &clock()
{
    return orDefault(registry().clock, [] { return std::make_unique<Clock>(); });
}
Processes &processes()
{
    return orDefault(registry().processes, [] { return std::make_unique<Processes>(); });
}
SecretStore &secrets()
{
    return orDefault(registry().secrets, [] { return std::make_unique<KeychainSecretStore>(); });
}
// No default is made: without a registered plug-in, callers get null and must stay silent.
Speech *speech()
{
    return registry().speech.get();
}

void setCaches(std::unique_ptr<CacheStore> store)
{
    registry().caches = std::move(store);
}

void setPrefs(std::unique_ptr<PreferencesStore> store)
{
    registry().prefs = std::move(store);
}
void setDirs(std::unique_ptr<PlatformDirs> dirs)
{
    registry().dirs = std::move(dirs);
}
void setLinks(std::unique_ptr<LinkOpener> opener)
{
    registry().links = std::move(opener);
}
void setHttp(std::unique_ptr<HttpClient> client)
{
    // Requests on the outgoing client are aborted before the assignment destroys it.
    if (registry().http) {
        registry().http->abortAll();
    }
    registry().http = std::move(client);
}
void setClock(std::unique_ptr<Clock> clock)
{
    registry().clock = std::move(clock);
}
void setProcesses(std::unique_ptr<Processes> processes)
{
    registry().processes = std::move(processes);
}
void setSecrets(std::unique_ptr<SecretStore> store)
{
    registry().secrets = std::move(store);
}
void setSpeech(std::unique_ptr<Speech> speech)
{
    registry().speech = std::move(speech);
}

void clear()
{
    if (registry().http) {
        registry().http->abortAll(); // while the other services are still there for its callers
    }
    // Each slot is move-assigned empty in declaration order, so the old services are destroyed one
    // by one, prefs first and speech last.
    registry() = Registry{};
    // Whatever the stores queued is on disk before the run (or the test) ends.
    fileWriter::waitForWrites();
}

QString registrationFailureLine(const QString &service, const QString &error)
{
    return QStringLiteral("Could not register the %1 service: %2. The app may not function as "
                          "expected until this service is removed.")
        .arg(service, error);
}

int registerInOrder(const std::vector<Registration> &steps)
{
    int failures = 0;
    for (const Registration &step : steps) {
        QString error;
        // Only a throw counts as a failure; a step that returns normally skips the reporting
        // through continue.
        try {
            step.run();
            continue;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            // Throws not derived from std::exception are caught as well, so no step can stop the
            // ones after it.
            error = QStringLiteral("unknown error");
        }
        ++failures;
        std::fprintf(stderr, "%s\n", qPrintable(registrationFailureLine(step.service, error)));
        // Flushed at once so the line appears even if the process ends soon after.
        std::fflush(stderr);
    }
    return failures;
}

std::vector<Registration> desktopRegistrations()
{
    // Order matters: the cache step calls prefs() to move old caches out, so the preferences step
    // runs before it. If that step failed, prefs() hands the cache step the in-memory default.
    return {
        {QStringLiteral("platform directories"),
         [] {
             setDirs(std::make_unique<PlatformDirs>());
         }},
        {QStringLiteral("preferences store"),
         [] {
             const QString folder =
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
             // An empty location and a false result from makePrivateFolder both throw, and
             // registerInOrder reports either one.
             if (folder.isEmpty() || !makePrivateFolder(folder)) {
                 throw std::runtime_error("no writable app-data folder");
             }
             setPrefs(
                 std::make_unique<FilePreferences>(folder + QStringLiteral("/preferences.json")));
         }},
        {QStringLiteral("cache store"),
         [] {
             const QString folder =
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
             // The same app-data folder as the preferences; only the caches subfolder is passed to
             // makePrivateFolder and to the store.
             if (folder.isEmpty() || !makePrivateFolder(folder + QStringLiteral("/caches"))) {
                 throw std::runtime_error("no writable cache folder");
             }
             setCaches(std::make_unique<FileCaches>(folder + QStringLiteral("/caches")));
             // Runs after setCaches, so caches() returns the file store rather than a default.
             moveCachesOutOf(prefs(), caches());
         }},
        {QStringLiteral("link opener"),
         [] {
             setLinks(std::make_unique<LinkOpener>());
         }},
    };
}

} // namespace services
