/*
 * Serves the chairman's desk of the admin console from one in-memory Desk of sample figures,
 * behind the given guard. A read route returns the whole desk, and four post routes change it.
 * Deciding a pending request moves it into the recent decisions, and acting on a renewal changes
 * the spending totals. The other two switch a service's sale on or off and set its commission.
 * Each handler runs the guard first, then a helper that validates, changes the desk in place and
 * replies with an empty object or a refusal.
 */
#include "admin_console_routes.h"
#include "replies.h"

#include <QHttpServer>
#include <QJsonArray>
#include <cmath>
#include <memory>

namespace {

using Status = QHttpServerResponse::StatusCode;

// The chairman's desk: what was spent, what waits, what renews, what is on sale. Every
// decision moves a request into the decided list and every renewal changes the spending.
struct Desk
{
    // Spending totals shown under "expenses": renewing adds to month and year, and stopping takes
    // from running.
    double month = 0;
    double year = 0;
    double running = 0;
    // Commission used when a commission request leaves the rate blank.
    double standardPct = 10;
    // Requests awaiting a decision, found by "id"; decide() takes them out of here.
    QJsonArray pending;
    QJsonArray due;
    QJsonArray services;
    QJsonArray recent;
    QJsonArray log;
};

QJsonObject request(const QString &id, const QString &title, double once, double monthly,
                    const QString &kind, const QString &vendor, const QString &at,
                    const QString &detail)
{
    QJsonObject object{{"id", id},      {"title", title}, {"kind", kind},    {"vendor", vendor},
                       {"by", "admin"}, {"at", at},       {"detail", detail}};
    // A zero cost leaves its key out, so decide() copies only the costs a request really has;
    // REQ-33 keeps only cost_once.
    if (once > 0) {
        object.insert(QStringLiteral("cost_once"), once);
    }
    if (monthly > 0) {
        object.insert(QStringLiteral("cost_monthly"), monthly);
    }
    return object;
}

QJsonObject renewal(const QString &id, const QString &title, double amount, const QString &due,
                    bool late)
{
    return {{"id", id}, {"title", title}, {"amount", amount}, {"due", due}, {"late", late}};
}

QJsonObject service(const QString &key, const QString &name, const QString &group,
                    const QJsonValue &price, const QString &unit, const QJsonValue &users,
                    const QString &stage, double pct, bool canSwitch, bool on)
{
    // An unknown stage falls back to its own text as the label.
    static const QHash<QString, QString> labels{{"development", "In development"},
                                                {"ready", "Ready"},
                                                {"live", "Live"},
                                                {"paused", "Paused"}};
    QJsonObject object{
        {"key", key},      {"name", name},        {"group", group},
        {"unit", unit},    {"stage", stage},      {"stage_label", labels.value(stage, stage)},
        {"rate_pct", pct}, {"switch", canSwitch}, {"on", on}};
    // QJsonValue::Undefined leaves price or users out, as for the users of vaastu-plan.
    if (!price.isUndefined()) {
        object.insert(QStringLiteral("price"), price);
    }
    if (!users.isUndefined()) {
        object.insert(QStringLiteral("users"), users);
    }
    return object;
}

QJsonObject logEntry(const QString &title, const QString &kind, const QString &at)
{
    return {{"title", title}, {"kind", kind}, {"by", "admin"}, {"at", at}};
}

Desk sampleDesk()
{
    Desk d;
    d.month = 4250;
    d.year = 61890.5;
    d.running = 3120;
    d.standardPct = 10;
    d.pending = {request("REQ-31", "Backups to a second city", 0, 1499, "Hosting", "CloudNine",
                         "2026-12-16", "Nightly copies of the database, kept 30 days, in Chennai."),
                 request("REQ-32", "SMS sender id for order updates", 2500, 99.5, "Messaging",
                         "TextLocal", "2026-12-17", ""),
                 request("REQ-33", "Design for the Diwali banners", 3000, 0, "Design", "",
                         "2026-12-17", "Six banners in English and Hindi.")};
    d.due = {renewal("EXP-7", "Domain nuvora.in", 899, "2026-12-21", false),
             renewal("EXP-9", "Mail service", 1180, "2026-12-15", true)};
    d.services = {
        service("khata", "NUVORA Khata", "Business apps", 149, "a month", 1204, "live", 12.5, true,
                true),
        service("kundli-pro", "Kundli Pro reports", "Astrology", 499, "a report", 87, "live", 20,
                true, true),
        service("vaastu-plan", "Vaastu Plan", "Vaastu", 999, "a plan", QJsonValue::Undefined,
                "ready", 15, true, false),
        service("shop-sites", "Shop websites", "Business apps", 299, "a month", 42, "development",
                10, true, false),
        service("hub", "NUVORA Hub", "Free apps", 0, "", 5310, "live", 0, false, true),
        service("disha", "NUVORA Disha", "Free apps", 0, "", 2210, "live", 0, false, true),
        service("yoga-class", "Live yoga classes", "Courses", 1499, "a course", 63, "paused", 25,
                true, false)};
    d.recent = {QJsonObject{{"title", "Bigger server for the festival"},
                            {"cost_monthly", 1800},
                            {"status_label", "Approved"},
                            {"note", "Till 15 January only"}},
                QJsonObject{{"title", "Paid chat widget"},
                            {"cost_monthly", 2400},
                            {"status_label", "Not approved"},
                            {"note", "The help page is enough for now"}}};
    d.log = {logEntry("Renewed the TLS certificate", "Security", "2026-12-16 22:10"),
             logEntry("Cleaned 1.2 GB of old logs", "Upkeep", "2026-12-15 03:00"),
             logEntry("Faster panchang page", "Speed", "2026-12-14 18:45")};
    return d;
}

// Whole rates print without decimals and others with two: 12 → "12", 12.5 → "12.50".
QString pctText(double pct)
{
    return pct == std::floor(pct) ? QString::number(qint64(pct)) : QString::number(pct, 'f', 2);
}

QHttpServerResponse decide(Desk &desk, const QString &id, const QString &action,
                           const QJsonObject &body)
{
    static const QHash<QString, QString> outcomes{
        {"approve", "Approved"}, {"send_back", "Sent back"}, {"reject", "Not approved"}};
    // The action is checked before the id, so an unknown action is a bad request even for an id
    // already decided. A missing id then counts as already decided (409).
    if (!outcomes.contains(action)) {
        return refused(QStringLiteral("Unknown decision."), Status::BadRequest);
    }
    const qsizetype at = findEntry(desk.pending, QStringLiteral("id"), id);
    if (at < 0) {
        return refused(QStringLiteral("This request was already decided."), Status::Conflict);
    }
    const QString note = body.value(QStringLiteral("note")).toString().trimmed();
    // Approve may go without a note; reject and send back need one.
    if (action != QLatin1String("approve") && note.isEmpty()) {
        return refused(QStringLiteral("A note is needed to reject or send back."),
                       Status::BadRequest);
    }
    // takeAt removes the request from pending, so repeating the decision hits the conflict above.
    // The decided entry keeps the title, outcome label, note and any costs, and goes first in
    // recent.
    const QJsonObject asked = desk.pending.takeAt(at).toObject();
    QJsonObject decided{{"title", asked.value(QStringLiteral("title"))},
                        {"status_label", outcomes.value(action)},
                        {"note", note}};
    for (const char *cost : {"cost_once", "cost_monthly"}) {
        if (asked.contains(QLatin1String(cost))) {
            decided.insert(QLatin1String(cost), asked.value(QLatin1String(cost)));
        }
    }
    desk.recent.prepend(decided);
    return jsonReply({});
}

QHttpServerResponse expense(Desk &desk, const QString &id, const QString &action)
{
    // The id is looked up before the action is checked. An unknown id gives 404, and an unknown
    // action gives 400 and leaves the renewal in place.
    const qsizetype at = findEntry(desk.due, QStringLiteral("id"), id);
    if (at < 0) {
        return refused(QStringLiteral("No such renewal."), Status::NotFound);
    }
    const QJsonObject entry = desk.due.at(at).toObject();
    const double amount = entry.value(QStringLiteral("amount")).toDouble();
    if (action == QLatin1String("renew")) {
        desk.due.removeAt(at);
        // Renewing adds the amount to both totals: 899 takes month from 4250 to 5149.
        desk.month += amount;
        desk.year += amount;
        return jsonReply({});
    }
    if (action == QLatin1String("stop")) {
        desk.due.removeAt(at);
        // Stopping takes the amount off running, never below zero: 3120 − 1180 gives 1940, and a
        // larger amount gives 0.
        desk.running = std::max(0.0, desk.running - amount);
        return jsonReply({});
    }
    return refused(QStringLiteral("Unknown action."), Status::BadRequest);
}

QHttpServerResponse switchService(Desk &desk, const QJsonObject &body)
{
    const qsizetype at = findEntry(desk.services, QStringLiteral("key"),
                                   body.value(QStringLiteral("key")).toString());
    if (at < 0) {
        return refused(QStringLiteral("No such service."), Status::NotFound);
    }
    QJsonObject entry = desk.services.at(at).toObject();
    // A missing or non-boolean "on" reads as false, which switches the service off.
    const bool on = body.value(QStringLiteral("on")).toBool();
    // Services whose switch is false, the free apps in the sample, are refused whatever is asked.
    if (!entry.value(QStringLiteral("switch")).toBool()) {
        return refused(QStringLiteral("This service is switched where it is managed."),
                       Status::Forbidden);
    }
    const QString stage = entry.value(QStringLiteral("stage")).toString();
    if (on && stage == QLatin1String("development")) {
        return refused(QStringLiteral("A service in development cannot be put on sale."),
                       Status::Conflict);
    }
    entry.insert(QStringLiteral("on"), on);
    // Putting a ready or paused service on sale also makes it live; switching off keeps its stage.
    if (on && stage != QLatin1String("live")) {
        entry.insert(QStringLiteral("stage"), QStringLiteral("live"));
        entry.insert(QStringLiteral("stage_label"), QStringLiteral("Live"));
    }
    desk.services.replace(at, entry);
    return jsonReply({});
}

QHttpServerResponse setCommission(Desk &desk, const QJsonObject &body)
{
    const qsizetype at = findEntry(desk.services, QStringLiteral("key"),
                                   body.value(QStringLiteral("key")).toString());
    if (at < 0) {
        return refused(QStringLiteral("No such service."), Status::NotFound);
    }
    QJsonObject entry = desk.services.at(at).toObject();
    if (entry.value(QStringLiteral("group")).toString() == QLatin1String("Free apps")) {
        return refused(QStringLiteral("Free apps have no commission."), Status::Forbidden);
    }
    // Only a string pct is read. A blank one, or any other JSON type (which reads as empty), gives
    // standardPct.
    const QString typed = body.value(QStringLiteral("pct")).toString().trimmed();
    double pct = desk.standardPct;
    if (!typed.isEmpty()) {
        bool number = false;
        pct = typed.toDouble(&number);
        // NaN passes both range comparisons, so the finite check is what refuses it.
        if (!number || !std::isfinite(pct) || pct < 0 || pct > 50) {
            return refused(QStringLiteral("Give a commission from 0 to 50 %."), Status::BadRequest);
        }
    }
    // The rate is stored rounded to two decimals: 7.126 → 712.6 → 713 → 7.13. The message formats
    // the unrounded rate with pctText, which also shows 7.13.
    entry.insert(QStringLiteral("rate_pct"), std::round(pct * 100) / 100);
    desk.services.replace(at, entry);
    return jsonReply({{"message", QStringLiteral("Commission set to %1%.").arg(pctText(pct))}});
}

} // namespace

void addAdminChairmanRoutes(QHttpServer &server, const AdminGuard &guard)
{
    // All five handlers share one Desk through this pointer, so each change is seen by the next
    // read.
    auto desk = std::make_shared<Desk>(sampleDesk());
    server.route(QStringLiteral("/api/v1/admin/chairman"), QHttpServerRequest::Method::Get,
                 [desk, guard](const QHttpServerRequest &request) {
                     // The guard runs first; any response it gives is returned as it is, and the
                     // desk is not touched.
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     return jsonReply({{"expenses", QJsonObject{{"month", desk->month},
                                                                {"year", desk->year},
                                                                {"running", desk->running}}},
                                       {"pending", desk->pending},
                                       {"due", desk->due},
                                       {"services", desk->services},
                                       {"standard_pct", desk->standardPct},
                                       {"recent", desk->recent},
                                       {"log", desk->log}});
                 });
    // The path carries the request id and the decision (approve, send_back or reject); only the id
    // goes through decoded().
    server.route(
        QStringLiteral("/api/v1/admin/chairman/requests/<arg>/<arg>"),
        QHttpServerRequest::Method::Post,
        [desk, guard](const QString &id, const QString &action, const QHttpServerRequest &request) {
            if (auto no = guard(request)) {
                return std::move(*no);
            }
            return decide(*desk, decoded(id), action, bodyOf(request));
        });
    // Same shape for renewals: the id, then the action renew or stop.
    server.route(
        QStringLiteral("/api/v1/admin/chairman/expenses/<arg>/<arg>"),
        QHttpServerRequest::Method::Post,
        [desk, guard](const QString &id, const QString &action, const QHttpServerRequest &request) {
            if (auto no = guard(request)) {
                return std::move(*no);
            }
            return expense(*desk, decoded(id), action);
        });
    server.route(QStringLiteral("/api/v1/admin/chairman/services/switch"),
                 QHttpServerRequest::Method::Post,
                 [desk, guard](const QHttpServerRequest &request) {
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     return switchService(*desk, bodyOf(request));
                 });
    server.route(QStringLiteral("/api/v1/admin/chairman/services/commission"),
                 QHttpServerRequest::Method::Post,
                 [desk, guard](const QHttpServerRequest &request) {
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     return setCommission(*desk, bodyOf(request));
                 });
}
