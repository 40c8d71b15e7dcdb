// Elder mode's stored family list (a file on the device, outside input too).
#include "fuzz_support.h"

#include "pages/elder/screen_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    for (const ElderPerson &person : ElderScreenState::parsePeople(fuzzing::text(data, size))) {
        ElderScreenState::helpMessageUrl(person);
    }
    return 0;
}
