// The shared profile file, which the other family apps write too.
#include "fuzz_support.h"

#include "services/link.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    static const QString file = [] {
        qputenv("APPDATA", fuzzing::scratchDir().toUtf8());
        const QString path = *windowsFile();
        QDir().mkpath(QFileInfo(path).path());
        return path;
    }();
    fuzzing::writeInput(file, data, size);
    for (const QString &value : loadKeltoProfile()) {
        keltoFieldName(value);
    }
    return 0;
}
