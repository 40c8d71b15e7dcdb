// The preferences file as another run (or anything else) left it: every key read as each type.
#include "fuzz_support.h"

#include "platform/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    const QString path = fuzzing::scratchDir() + QStringLiteral("/preferences.json");
    QFile::remove(path + QStringLiteral(".bad"));
    fuzzing::writeInput(path, data, size);
    FilePreferences prefs(path);
    for (const QString &key : prefs.keys()) {
        prefs.text(key);
        prefs.texts(key);
        prefs.integer(key);
        prefs.real(key);
    }
    return 0;
}
