/*
 * Keeps the watch side of the owner's console as one in-memory sample: held outgoing messages,
 * support tickets, feedback, reported vendor reviews, the vendor directory and an activity log.
 * addAdminWatchRoutes creates it and shares it by pointer with every route and with a logging
 * lambda, and each handler runs the caller's guard first. Review and vendor actions change their
 * lists and prepend a record to the activity, which the activity route lists newest first. The
 * function returns a counting callable over the same sample, so the overview's waiting figures
 * follow these changes.
 */
#include "admin_console_routes.h"
#include "replies.h"

#include <QHttpServer>
#include <QJsonArray>
#include <memory>

namespace {

using Status = QHttpServerResponse::StatusCode;

struct Watch
{
    // Outgoing messages held back; their number is the overview's outbox_held.
    QJsonArray held;
    QJsonArray tickets;
    QJsonArray feedback;
    // Reported reviews still waiting for a decision, found by numeric "id".
    QJsonArray reviews;
    // Directory entries found by numeric "id"; "hidden" is rewritten by the show and hide actions.
    QJsonArray vendors;
    // Newest first, because new records are prepended, so the activity route's limit keeps the
    // latest.
    QJsonArray activity;
};

// One activity row; action, who, what and detail are free text, and detail may be empty.
QJsonObject record(const QString &action, const QString &who, const QString &what,
                   const QString &detail, const QString &at)
{
    return {{"action", action}, {"who", who}, {"what", what}, {"detail", detail}, {"at", at}};
}

Watch sampleWatch()
{
    Watch w;
    const QStringList subjects{"Your order NV-20480 is on its way",
                               "Class reminder: Yoga at 7",
                               "Welcome to Gita Books",
                               "Your receipt for ₹1499",
                               "Password changed",
                               "Diwali offer from Gita Books"};
    const QStringList channels{"email", "sms", "whatsapp"};
    // Eighteen held messages. The subject cycles through six and the channel through three, the
    // recipient number is i + 1, the hour counts down from 9 by one every four messages (9 - i /
    // 4), and the minute is 1 followed by i % 10, so i = 13 gives 06:13 on the sample's day.
    for (int i = 0; i < 18; ++i) {
        w.held.append(
            QJsonObject{{"subject", subjects.at(i % subjects.size())},
                        {"channel", channels.at(i % 3)},
                        {"to", QStringLiteral("customer%1@example.in").arg(i + 1)},
                        {"at", QStringLiteral("2026-12-17 0%1:1%2").arg(9 - i / 4).arg(i % 10)}});
    }
    w.tickets = {QJsonObject{{"subject", "Payment taken twice"},
                             {"owner", "asha"},
                             {"status", "open"},
                             {"at", "2026-12-17 08:40"}},
                 QJsonObject{{"subject", "Cannot join the live class"},
                             {"owner", "kiran"},
                             {"status", "waiting"},
                             {"at", "2026-12-16 19:05"}},
                 QJsonObject{{"subject", "Change my shop's name"},
                             {"owner", "ravi.k"},
                             {"status", "open"},
                             {"at", "2026-12-15 11:30"}}};
    // Only the first feedback entry falls on the sample's day, so feedback_new starts at 1. The
    // third entry has no rating.
    w.feedback = {QJsonObject{{"rating", 5},
                              {"subject", "Lovely app"},
                              {"message", "My mother uses the big buttons every day."},
                              {"from", "lata"},
                              {"kind", "app"},
                              {"at", "2026-12-17 07:20"}},
                  QJsonObject{{"rating", 2},
                              {"subject", ""},
                              {"message", "The panchang took long to open on my old phone, "
                                          "please make it faster."},
                              {"from", "dev"},
                              {"kind", "speed"},
                              {"at", "2026-12-16 21:45"}},
                  QJsonObject{{"subject", "Add Marathi voice"},
                              {"message", "Read-aloud in Marathi would help."},
                              {"from", "neha"},
                              {"kind", "idea"},
                              {"at", "2026-12-16 10:02"}}};
    w.reviews = {QJsonObject{{"id", 301},
                             {"vendor", "Sharma Tent House"},
                             {"rating", 1},
                             {"text", "Never came on the day, took the advance."},
                             {"shown_as", "A family in Pune"},
                             {"reviewer", "kiran"},
                             {"reports", 3},
                             {"at", "2026-12-14"},
                             {"hidden", true}},
                 QJsonObject{{"id", 302},
                             {"vendor", "Annapurna Caterers"},
                             {"rating", 4},
                             {"text", "Good food, a little late."},
                             {"shown_as", "Asha K."},
                             {"reviewer", "asha"},
                             {"reports", 1},
                             {"at", "2026-12-16"},
                             {"hidden", false}}};
    w.vendors = {QJsonObject{{"id", 41},
                             {"name", "Sharma Tent House"},
                             {"kind", "tent"},
                             {"city", "Pune"},
                             {"avg", 2.5},
                             {"reviews", 8},
                             {"reported", 3},
                             {"added_by", "kiran"},
                             {"hidden", false}},
                 QJsonObject{{"id", 42},
                             {"name", "Annapurna Caterers"},
                             {"kind", "caterer"},
                             {"city", "Nashik"},
                             {"avg", 4.4},
                             {"reviews", 21},
                             {"added_by", "asha"},
                             {"hidden", false}},
                 QJsonObject{{"id", 43},
                             {"name", "Shubh Mehndi"},
                             {"kind", "mehndi"},
                             {"city", "Indore"},
                             {"reviews", 0},
                             {"added_by", "lata"},
                             {"hidden", true}}};
    w.activity = {
        record("ADMINAPP_LOGIN_OK", "owner", "console", "", "2026-12-17 09:10"),
        record("ADMINAPP_LOGIN_FAIL", "unknown", "console", "wrong password", "2026-12-17 09:08"),
        record("USER_LOCKED", "ravi.k", "account", "5 wrong passwords", "2026-12-17 08:02"),
        record("ORDER_PAID", "asha", "NV-20480", "₹1499", "2026-12-17 07:58"),
        record("STORE_CREATED", "neha", "Old Bazaar", "", "2026-12-16 18:30"),
        record("COURSE_ENROLLED", "kiran", "Yoga for beginners", "", "2026-12-16 17:12"),
        record("REVIEW_REPORTED", "kiran", "Sharma Tent House", "third report", "2026-12-16 12:40"),
        record("payment_failed_retry", "dev", "NV-20471", "card declined", "2026-12-16 11:05")};
    return w;
}

// The sample's day, as the Overview's "today".
const QString kToday = QStringLiteral("2026-12-17");

// Counts entries whose "at" text starts with day, so an entry without "at" does not count for a
// day that has text.
int countOn(const QJsonArray &list, const QString &day)
{
    int n = 0;
    for (const QJsonValue &entry : list) {
        n += entry.toObject().value(QStringLiteral("at")).toString().startsWith(day) ? 1 : 0;
    }
    return n;
}

} // namespace

WatchCounts addAdminWatchRoutes(QHttpServer &server, const AdminGuard &guard)
{
    auto watch = std::make_shared<Watch>(sampleWatch());
    // Each logged action is recorded as done by the owner at one fixed time with an empty detail,
    // and goes to the front of the activity.
    const auto log = [watch](const QString &action, const QString &what) {
        watch->activity.prepend(record(action, QStringLiteral("owner"), what, QString(),
                                       QStringLiteral("2026-12-17 09:30")));
    };
    server.route(QStringLiteral("/api/v1/admin/messages"), QHttpServerRequest::Method::Get,
                 [watch, guard](const QHttpServerRequest &request) {
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     return jsonReply({{"outbox_held", watch->held},
                                       {"tickets", watch->tickets},
                                       {"feedback", watch->feedback}});
                 });
    server.route(QStringLiteral("/api/v1/admin/vendor-reviews"), QHttpServerRequest::Method::Get,
                 [watch, guard](const QHttpServerRequest &request) {
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     // Every listed review waits for a decision, hidden or not.
                     return jsonReply({{"pending", watch->reviews.size()},
                                       {"reviews", watch->reviews},
                                       {"vendors", watch->vendors}});
                 });
    server.route(QStringLiteral("/api/v1/admin/vendor-reviews/<arg>/<arg>"),
                 QHttpServerRequest::Method::Post,
                 [watch, guard, log](const QString &id, const QString &action,
                                     const QHttpServerRequest &request) {
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     // A decided review (kept or deleted) is gone from the list, so a repeated
                     // post for it answers 409.
                     const qsizetype at =
                         findEntry(watch->reviews, QStringLiteral("id"), decoded(id));
                     if (at < 0) {
                         return refused(QStringLiteral("This review was already decided."),
                                        Status::Conflict);
                     }
                     QJsonObject review = watch->reviews.at(at).toObject();
                     const QString vendor = review.value(QStringLiteral("vendor")).toString();
                     // keep and delete both take the review off the list. hide leaves it listed
                     // with hidden set, so it can still be kept or deleted later.
                     if (action == QLatin1String("keep") || action == QLatin1String("delete")) {
                         // Decided: it leaves the reported list.
                         watch->reviews.removeAt(at);
                     } else if (action == QLatin1String("hide")) {
                         review.insert(QStringLiteral("hidden"), true);
                         watch->reviews.replace(at, review);
                     } else {
                         return refused(QStringLiteral("Unknown action."), Status::BadRequest);
                     }
                     // The logged action is the path's action text upper-cased, so "hide" gives
                     // ADMINAPP_REVIEW_HIDE. The action segment is compared as sent, without
                     // percent-decoding.
                     log(QStringLiteral("ADMINAPP_REVIEW_") + action.toUpper(), vendor);
                     return jsonReply({});
                 });
    server.route(
        QStringLiteral("/api/v1/admin/vendor-dir/<arg>/<arg>"), QHttpServerRequest::Method::Post,
        [watch, guard, log](const QString &id, const QString &action,
                            const QHttpServerRequest &request) {
            if (auto no = guard(request)) {
                return std::move(*no);
            }
            const qsizetype at = findEntry(watch->vendors, QStringLiteral("id"), decoded(id));
            if (at < 0) {
                return refused(QStringLiteral("No such vendor."), Status::NotFound);
            }
            QJsonObject vendor = watch->vendors.at(at).toObject();
            const QString name = vendor.value(QStringLiteral("name")).toString();
            // delete removes the directory entry and logs it before the show/hide check, so it
            // needs no further validation. A second delete answers 404.
            if (action == QLatin1String("delete")) {
                watch->vendors.removeAt(at);
                log(QStringLiteral("ADMINAPP_VENDOR_DELETE"), name);
                return jsonReply({{"message", QStringLiteral("Vendor deleted with its reviews.")}});
            }
            if (action != QLatin1String("show") && action != QLatin1String("hide")) {
                return refused(QStringLiteral("Unknown action."), Status::BadRequest);
            }
            // show and hide both rewrite the flag, so repeating one leaves the vendor as it was
            // but still adds a log record.
            vendor.insert(QStringLiteral("hidden"), action == QLatin1String("hide"));
            watch->vendors.replace(at, vendor);
            log(QStringLiteral("ADMINAPP_VENDOR_") + action.toUpper(), name);
            return jsonReply({});
        });
    server.route(
        QStringLiteral("/api/v1/admin/activity"), QHttpServerRequest::Method::Get,
        [watch, guard](const QHttpServerRequest &request) {
            if (auto no = guard(request)) {
                return std::move(*no);
            }
            // The same clamping as the orders list, but up to 80: a missing limit gives one
            // record, the latest.
            const int limit =
                qBound(1, request.query().queryItemValue(QStringLiteral("limit")).toInt(), 80);
            return jsonReply({{"activity", QJsonArray::fromVariantList(
                                               watch->activity.toVariantList().mid(0, limit))}});
        });
    // Captures the same shared sample, so each call counts the lists as they are at that moment.
    // tickets_open counts every ticket whatever its status and outbox_held is the whole held list;
    // only feedback is counted by day.
    return [watch] {
        return QJsonObject{{"outbox_held", watch->held.size()},
                           {"tickets_open", watch->tickets.size()},
                           {"feedback_new", countOn(watch->feedback, kToday)}};
    };
}
