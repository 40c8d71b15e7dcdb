#include "host_plugins.h"

#include "engine/engine.h"
#include "link_plugin.h"
#include "speech_plugin.h"

#include <exception>

std::vector<HostPlugin> hostPlugins()
{
    return {
        {QStringLiteral("speech"), registerSpeechPlugin},
        {QStringLiteral("link opener"), registerLinkPlugin},
    };
}

int registerPlugins(Engine &engine, const std::vector<HostPlugin> &plugins)
{
    int failures = 0;
    for (const HostPlugin &plugin : plugins) {
        QString error;
        try {
            PluginRegistrar registrar = engine.registrarFor(plugin.name);
            plugin.registerWith(registrar);
            continue;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        ++failures;
        engine.reportRegistrationFailure(plugin.name, error);
    }
    return failures;
}
