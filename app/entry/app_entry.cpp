#include "entry/app_entry.h"

#include "platform/lifecycle.h"
#include "platform/link_opener.h"
#include "platform/services.h"
#include "platform/speech.h"
#include "root/hub_app.h"

#include <QApplication>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QUrl>
#include <cstdio>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace {

QPointer<HubApp> g_root;
bool g_running = false;

// The host's speech plug-in behind the app's Speech service.
class PluginSpeech final : public Speech
{
public:
    explicit PluginSpeech(const NuvoraSpeechPlugin &plugin) : m_plugin(plugin) {}
    ~PluginSpeech() override { m_plugin.release(m_plugin.self); }

    PluginSpeech(const PluginSpeech &) = delete;
    PluginSpeech &operator=(const PluginSpeech &) = delete;

    void setLanguage(const QString &code) override
    {
        m_plugin.setLanguage(m_plugin.self, code.toUtf8().constData());
    }

    void setRate(double rate) override { m_plugin.setRate(m_plugin.self, rate); }

    QCoro::Task<> speak(const QString &text) override
    {
        // The promise lives on the heap until the plug-in reports the text done, so a page that
        // goes away while it waits leaves nothing dangling behind.
        auto *promise = new QPromise<void>;
        QFuture<void> spoken = promise->future();
        promise->start();
        m_plugin.speak(m_plugin.self, text.toUtf8().constData(), &PluginSpeech::spokenDone,
                       promise);
        co_await spoken;
    }

    void stop() override { m_plugin.stop(m_plugin.self); }

private:
    static void spokenDone(void *token)
    {
        auto *promise = static_cast<QPromise<void> *>(token);
        promise->finish();
        delete promise;
    }

    NuvoraSpeechPlugin m_plugin;
};

// The host's link plug-in behind the app's LinkOpener; the app's scheme rule still applies.
class PluginLinkOpener final : public LinkOpener
{
public:
    explicit PluginLinkOpener(const NuvoraLinkPlugin &plugin) : m_plugin(plugin) {}
    ~PluginLinkOpener() override { m_plugin.release(m_plugin.self); }

    PluginLinkOpener(const PluginLinkOpener &) = delete;
    PluginLinkOpener &operator=(const PluginLinkOpener &) = delete;

    bool open(const QUrl &url) override
    {
        if (!isOpenable(url)) {
            return false;
        }
        return m_plugin.open(m_plugin.self, url.toEncoded().constData()) != 0;
    }

private:
    NuvoraLinkPlugin m_plugin;
};

void *start(int argc, const char *const *argv)
{
    // The app's entry point takes no arguments; the host hands them over all the same.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (g_running || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        return nullptr;
    }
    g_running = true;
    // The app's identity names its per-user folders, so it is set before any service exists.
    QCoreApplication::setOrganizationName(QStringLiteral("NUVORA"));
    QCoreApplication::setApplicationName(QStringLiteral("NUVORA Hub"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Pages start their fetches as they are built; they go out once the first frame is shown,
    // and so does every other piece the first frame does not need.
    lifecycle::holdUntilFirstFrame();
    services::registerInOrder(services::desktopRegistrations());
    g_root = startHubApp();
    return static_cast<QWidget *>(g_root.data());
}

void stop()
{
    delete g_root.data();
    services::clear();
    // Requests still held belonged to the services just dropped: they end as failures. Waiting
    // work that belonged to the root is gone with it.
    lifecycle::firstFrameShown();
    g_running = false;
}

void firstFrameShown()
{
    lifecycle::firstFrameShown();
}

int registerSpeech(const NuvoraSpeechPlugin *plugin)
{
    if (!g_running || !plugin || !plugin->setLanguage || !plugin->setRate || !plugin->speak ||
        !plugin->stop || !plugin->release) {
        return 0;
    }
    services::setSpeech(std::make_unique<PluginSpeech>(*plugin));
    return 1;
}

int registerLinks(const NuvoraLinkPlugin *plugin)
{
    if (!g_running || !plugin || !plugin->open || !plugin->release) {
        return 0;
    }
    services::setLinks(std::make_unique<PluginLinkOpener>(*plugin));
    return 1;
}

void reportRegistrationFailure(const char *service, const char *error)
{
    const QString line = services::registrationFailureLine(
        QString::fromUtf8(service ? service : ""), QString::fromUtf8(error ? error : ""));
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

void requestExit(void (*answer)(void *token, int mayExit), void *token)
{
    QCoreApplication *context = QCoreApplication::instance();
    if (!context) {
        return;
    }
    QCoro::connect(lifecycle::requestExit(), context, [answer, token, context](bool mayExit) {
        // Without hooks the answer is ready at once; the host still gets it from the loop.
        QMetaObject::invokeMethod(
            context,
            [answer, token, mayExit] {
                if (answer) {
                    answer(token, mayExit ? 1 : 0);
                }
            },
            Qt::QueuedConnection);
    });
}

const NuvoraApp kApp = {
    NUVORA_APP_ABI_VERSION,    start,           stop,        registerSpeech, registerLinks,
    reportRegistrationFailure, firstFrameShown, requestExit,
};

} // namespace

extern "C" NUVORA_APP_EXPORT const NuvoraApp *nuvora_app_entry(int abiVersion)
{
    return abiVersion == NUVORA_APP_ABI_VERSION ? &kApp : nullptr;
}
