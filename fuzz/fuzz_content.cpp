// The content manifest: which files to fetch. The input is the manifest; its "versions"
// member stands for the table of copies on the device (a stored text, outside input too).
#include "fuzz_support.h"

#include "services/content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    const QJsonObject manifest = fuzzing::object(data, size);
    keltoContentToFetch(manifest, reply::objectOrEmpty(manifest.value(QStringLiteral("versions"))));
    return 0;
}
