#pragma once

#include "platform/notifier.h"

#include <QColor>
#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The design of the platform's store as the server sent it (kept whole, further keys too).
using KeltoDesign = QJsonObject;

// The name plate's look, read from a design's "plate" object. Every field holds a usable
// value: a missing, mistyped or out-of-range member takes its default.
struct KeltoPlate
{
    qreal size = 1.25;  // text size as a multiple of 16 points
    int weight = 900;   // 100, 200 … 900
    qreal radius = 7;   // corner radius in points
    bool stripe = true; // the two-colour bar under the name
    qreal split = 0.56; // where the stripe changes colour, 0 to 1 of its width
    bool emboss = true; // the three text shadows
    bool serif = false; // the serif family instead of the theme's font
    QColor top;         // gradient colour at the top
    QColor bottom;      // and at the bottom
    bool shadow = true; // the plate's drop shadow
    QColor text;        // name colour
    QColor stripeLeft;  // stripe colour left of the split
    QColor stripeRight; // and right of it

    bool operator==(const KeltoPlate &) const = default;
};

// The brand store: the design of the store "root", cached on the device so the plate shows at
// once at the next start. Module state; one per process.
namespace KeltoBrand {

// The current design; nothing until a cached or fetched one arrives, never emptied again.
Notifier<std::optional<KeltoDesign>> &design();

// The store whose design is loaded: "" until loading started, then "root".
QString store();

// The load of this process: the cached design is applied before this returns, then the design
// is fetched. Runs once per process; every call returns the one shared run.
QFuture<void> load();

// Starts `load` unless it already started; never waits. Every name plate calls it when built,
// so nothing is fetched before a plate is shown.
void ensure();

// Fetches the design; a reply with "ok" true replaces `design` and the cache. True when it
// did. At most one request is under way: a call meanwhile waits for that one's result.
QCoro::Task<bool> refresh();

// The colour rule: a text "#rrggbb" is that opaque colour; anything else gives `fallback`.
QColor colour(const QJsonValue &text, const QColor &fallback);

// The name a design shows: its "text" as plain text (control characters other than line
// breaks and tabs removed, cut to a readable length); "" when missing, not a text or blank.
QString nameOf(const KeltoDesign &design);

// The plate a design asks for; nothing when it draws plain text ("plate" missing or not an
// object, or "on" false).
std::optional<KeltoPlate> plateOf(const KeltoDesign &design);

// Test seam: forget the run (started flag, store id, design, a fetch under way).
void resetForTest();

} // namespace KeltoBrand
