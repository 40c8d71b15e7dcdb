// Elder mode's replies: the city list and the day's panchang, and the lines shown from them.
#include "fuzz_support.h"

#include "pages/elder/screen_state.h"

#include <qcoro/qcorotask.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    fuzzing::answerWith(fuzzing::bytes(data, size));
    ElderScreenState state;
    QCoro::waitFor(state.fetchCities());
    for (const QString &city : state.cities()) {
        state.chooseCity(city);
    }
    QCoro::waitFor(state.panchang());
    state.panchangLine();
    state.sunLine();
    state.readAloudTexts();
    return 0;
}
