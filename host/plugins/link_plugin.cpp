#include "link_plugin.h"

#include "engine/engine.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

int openLink(void *, const char *url)
{
    if (!url) {
        return 0;
    }
    const QUrl link = QUrl::fromEncoded(QByteArray(url), QUrl::StrictMode);
    if (!link.isValid() || link.scheme().isEmpty()) {
        return 0;
    }
    return QDesktopServices::openUrl(link) ? 1 : 0;
}

void release(void *) {}

} // namespace

void registerLinkPlugin(PluginRegistrar &registrar)
{
    // Stateless: the system keeps the handlers, so there is nothing to own or release.
    registrar.registerLinks(NuvoraLinkPlugin{nullptr, openLink, release});
}
