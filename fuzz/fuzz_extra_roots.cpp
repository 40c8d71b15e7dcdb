// The development-only file of extra trusted roots (PEM) named by NUVORA_EXTRA_CA_CERTS.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    static const QString file = [] {
        const QString path = fuzzing::scratchDir() + QStringLiteral("/roots.pem");
        qputenv("NUVORA_EXTRA_CA_CERTS", path.toUtf8());
        return path;
    }();
    fuzzing::writeInput(file, data, size);
    makeAppClient();
    return 0;
}
