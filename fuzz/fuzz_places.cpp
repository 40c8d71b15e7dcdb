// Placements: the list of a reply, each item's fields and countdown, and the item views that
// read every other field (parts by type, colours, cards, buttons).
#include "fuzz_support.h"

#include "services/places.h"
#include "views/place_countdown.h"
#include "views/place_views.h"

#include <QTimeZone>

namespace {

// A strip shows a few items at once; more only repeat the work.
constexpr int kItems = 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Widgets);
    const std::optional<QJsonValue> value = fuzzing::json(data, size);
    if (!value) {
        return 0;
    }
    const QDateTime now(QDate(2026, 10, 20), QTime(18, 30), QTimeZone::utc());
    int built = 0;
    // A reply holds its list under "items"; the cached copy is the list itself.
    const QJsonValue list =
        value->isObject() ? value->toObject().value(QStringLiteral("items")) : *value;
    for (const KeltoPlace &item : KeltoPlaces::list(list)) {
        KeltoPlaces::id(item);
        const QString until = KeltoPlaces::rawText(item, QStringLiteral("until"));
        Countdown::target(until);
        Countdown::textAt(until, KeltoPlaces::text(item, QStringLiteral("after")), now);
        if (built++ < kItems) {
            for (const bool compact : {true, false}) {
                KeltoPlaceItem view(item, compact);
                view.resize(360, view.heightForWidth(360));
                view.adjustSize();
            }
        }
    }
    return 0;
}
