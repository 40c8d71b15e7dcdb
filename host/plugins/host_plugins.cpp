/*
 * Lists the host's plug-ins and registers each with the engine through a registrar for its name,
 * counting failures instead of stopping at the first one.
 */
#include "host_plugins.h"

#include "engine/engine.h"
#include "link_plugin.h"
#ifdef NUVORA_SPEECH_PLUGIN
#include "speech_plugin.h"
#endif

#include <exception>

// A build without the toolkit's text-to-speech (the Windows one) has no speech plug-in.
std::vector<HostPlugin> hostPlugins()
{
    return {
#ifdef NUVORA_SPEECH_PLUGIN
        {QStringLiteral("speech"), registerSpeechPlugin},
#endif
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
            // A plug-in that registered skips the failure count and report below.
            continue;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            // Any other thrown value still counts as a failure, with a generic reason.
            error = QStringLiteral("unknown error");
        }
        ++failures;
        engine.reportRegistrationFailure(plugin.name, error);
    }
    return failures;
}
