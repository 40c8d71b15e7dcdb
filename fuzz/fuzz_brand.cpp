// The design reply: the name and the name plate's look.
#include "fuzz_support.h"

#include "services/brand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    // An input that is not a JSON object arrives as an empty object.
    const KeltoDesign design = fuzzing::object(data, size);
    KeltoBrand::nameOf(design);
    KeltoBrand::plateOf(design);
    const QJsonObject plate = reply::objectOrEmpty(design.value(QStringLiteral("plate")));
    // Every member of "plate", whatever its key, is passed through colour with black as the second
    // argument.
    for (auto it = plate.constBegin(); it != plate.constEnd(); ++it) {
        KeltoBrand::colour(it.value(), Qt::black);
    }
    return 0;
}
