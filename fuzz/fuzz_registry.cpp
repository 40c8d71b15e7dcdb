// The app registry: the catalogue replaced from a reply (or the cached copy of one).
#include "fuzz_support.h"

#include "services/apps.h"
#include "services/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    if (applyKeltoRegistry(fuzzing::text(data, size))) {
        for (const KeltoApp &app : keltoApps()) {
            app.webUrl();
            keltoAbout(app);
        }
        keltoBySection(keltoApps());
    }
    return 0;
}
