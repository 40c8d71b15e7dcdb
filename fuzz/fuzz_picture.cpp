// Picture bytes from an address a reply names: the header check, then the scaled decode.
#include "fuzz_support.h"

#include "platform/picture_cache.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Widgets);
    pictures::decode(fuzzing::bytes(data, size));
    return 0;
}
