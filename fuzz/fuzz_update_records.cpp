// The update-ready record a run leaves in the preferences for the next start. Nothing is ever
// started: the processes double only records, and the pause before an install is shrunk.
#include "fuzz_support.h"

#include "platform/pref_keys.h"
#include "platform/preferences.h"
#include "platform/processes.h"
#include "platform/timeouts.h"
#include "services/update.h"

#include <qcoro/qcorotask.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    static const bool once = [] {
        services::setPrefs(std::make_unique<MemoryPreferences>());
        services::setProcesses(std::make_unique<RecordingProcesses>());
        timeouts::setDivisorForTest(1000);
        return true;
    }();
    Q_UNUSED(once);
    PreferencesStore &prefs = services::prefs();
    prefs.remove(prefkeys::updateTried);
    prefs.setText(prefkeys::updateReady, fuzzing::text(data, size));
    QCoro::waitFor(kelto_update::pendingWindows(nullptr, {}));
    return 0;
}
