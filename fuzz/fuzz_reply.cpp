// The one reader of replies: strict UTF-8, JSON, and every way a value is read from it.
#include "fuzz_support.h"

#include "platform/readable_text.h"

#include <QJsonArray>

namespace {

// Passes one value through every reader, including the ranged ones; all results are discarded.
void readValue(const QJsonValue &value)
{
    reply::textForm(value);
    reply::integer(value);
    reply::numberInteger(value);
    reply::integerWithin(value, -1000, 1000);
    reply::numberIntegerWithin(value, 0, 1'000'000'000);
    reply::number(value);
    reply::isTrue(value);
}

} // namespace

// Runs without fuzzing::start: no application object or service is set up here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzzing::bytes(data, size);
    // Only bytes that decodeUtf8 accepts reach readableText, once with 2000 and once with 300.
    if (const std::optional<QString> decoded = reply::decodeUtf8(body)) {
        readableText(*decoded, 2000);
        readableText(*decoded, 300);
    }
    // Input that readJson refuses ends the run here.
    const std::optional<QJsonValue> value = reply::readJson(body);
    if (!value) {
        return 0;
    }
    readValue(*value);
    reply::compact(*value);
    // A non-object gives an empty object, so the loop does nothing; each member is also read as
    // optional text by its key.
    const QJsonObject object = reply::objectOrEmpty(*value);
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        readValue(it.value());
        reply::optionalText(object, it.key());
    }
    for (const QJsonValue &element : reply::listOrEmpty(*value)) {
        readValue(element);
    }
    return 0;
}
