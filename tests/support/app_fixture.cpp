#include "app_fixture.h"

#include "platform/config.h"
#include "platform/http_client.h"
#include "platform/i18n.h"
#include "platform/module_state.h"
#include "platform/platform_dirs.h"
#include "platform/secret_store.h"
#include "platform/services.h"
#include "platform/timeouts.h"
#include "scripted_server.h"

#include <QTimeZone>

namespace {
template <typename T, typename Base, typename... Args>
T &install(void (*set)(std::unique_ptr<Base>), Args &&...args)
{
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T &ref = *owned;
    set(std::move(owned));
    return ref;
}

// 2026-12-08 11:50 UTC: build 491450 of the build-number calendar.
const QDateTime kFixtureNow(QDate(2026, 12, 8), QTime(11, 50), Qt::UTC);
} // namespace

AppFixture::AppFixture()
    : prefs(install<MemoryPreferences>(services::setPrefs)),
      caches(install<MemoryCaches>(services::setCaches)),
      links(install<RecordingLinkOpener>(services::setLinks)),
      processes(install<RecordingProcesses>(services::setProcesses)),
      clock(install<FixedClock>(services::setClock, kFixtureNow))
{
    services::setDirs(std::make_unique<FixedDirs>(m_dir.path()));
    // Never the machine's real credential store from a test.
    services::setSecrets(std::make_unique<MemorySecretStore>());
    services::setHttp(std::make_unique<HttpClient>());
    // Nothing listens on the discard port: a test that names no server fails fast offline.
    setPlatformBaseUrlForTest(QStringLiteral("http://127.0.0.1:9"));
    setCatalogForTest({});
    appLang().set(QStringLiteral("en"));
    moduleState::resetAllForTest();
    timeouts::setDivisorForTest(1);
}

AppFixture::~AppFixture()
{
    // The server's connections close while the app's client still stands.
    m_server.reset();
    moduleState::resetAllForTest();
    appLang().set(QStringLiteral("en"));
    services::clear();
}

void AppFixture::useServer(const QUrl &baseUrl)
{
    setPlatformBaseUrlForTest(baseUrl.toString());
    // A client that also trusts the test CA, for servers that speak TLS.
    services::setHttp(std::make_unique<HttpClient>(ScriptedServer::clientSslConfiguration()));
}

ScriptedServer &AppFixture::serve(bool tls)
{
    if (!m_server) {
        m_server = std::make_unique<ScriptedServer>();
        if (!m_server->listen(tls)) {
            qFatal("the scripted server did not start");
        }
        useServer(m_server->baseUrl());
    }
    return *m_server;
}
