// The strict JSON check content files pass: any bytes, any nesting.
#include "fuzz_support.h"

#include "platform/strict_json.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzing::bytes(data, size);
    // What the strict check takes, the app's own parser must read as well.
    if (strictjson::isValid(input) && !reply::readJson(input)) {
        __builtin_trap();
    }
    return 0;
}
