// The update offer: a registry entry's desktop offer, read for a build before and at ours.
#include "fuzz_support.h"

#include "platform/config.h"
#include "services/update.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    const QJsonObject entry = fuzzing::object(data, size);
    KeltoApp app;
    try {
        app = KeltoApp::fromJson(entry);
    } catch (const KeltoAppError &) {
        return 0;
    }
    for (const qint64 current : {qint64(0), ownBuild()}) {
        if (const std::optional<KeltoUpdate> offer = keltoOffer(app, current)) {
            keltoBuildDate(offer->build);
        }
    }
    keltoBuildDate(reply::integer(entry.value(QStringLiteral("build"))).value_or(0));
    return 0;
}
