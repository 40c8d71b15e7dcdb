#pragma once

#include <QString>
#include <functional>
#include <memory>

class CacheStore;
class Clock;
class HttpClient;
class LinkOpener;
class PlatformDirs;
class PreferencesStore;
class Processes;
class SecretStore;
class Speech;

// The one registry through which the app reaches the platform. The host (or a test) fills it
// before the app starts; whatever is left empty gets a safe default on first use.
namespace services {

PreferencesStore &prefs();
CacheStore &caches();
PlatformDirs &dirs();
LinkOpener &links();
HttpClient &http();
Clock &clock();
Processes &processes();
SecretStore &secrets();
Speech *speech(); // none until the host registers its speech plug-in

void setPrefs(std::unique_ptr<PreferencesStore> store);
void setCaches(std::unique_ptr<CacheStore> store);
void setDirs(std::unique_ptr<PlatformDirs> dirs);
void setLinks(std::unique_ptr<LinkOpener> opener);
void setHttp(std::unique_ptr<HttpClient> client);
void setClock(std::unique_ptr<Clock> clock);
void setProcesses(std::unique_ptr<Processes> processes);
void setSecrets(std::unique_ptr<SecretStore> store);
void setSpeech(std::unique_ptr<Speech> speech);

// Drops every registered service (tests, and the end of the run); requests still in flight
// end first, as failures.
void clear();

// One registration step: its service name and the work that may throw std::exception.
struct Registration
{
    QString service;
    std::function<void()> run;
};

// Runs the steps in order. A step that fails prints one console line naming the service and
// the error, and the next step still runs. Returns the number of failed steps.
int registerInOrder(const std::vector<Registration> &steps);

// The desktop implementations, in this order: platform directories, preferences store
// (a JSON file in the per-user app-data folder), cache store (its "caches" folder, taking over
// the caches earlier versions kept in the preferences), link opener.
std::vector<Registration> desktopRegistrations();

// The console line of a failed registration (also used by the host's plug-in registration).
QString registrationFailureLine(const QString &service, const QString &error);

} // namespace services
