/*
 * Serves the admin console an in-memory sample of the course store's customers and their app
 * access, behind the given guard. One Access value is built from sample data dated around today
 * and shared by three routes. The first searches customers and lists grants, the second validates
 * and adds a grant, and the third removes one. The access shown for a customer is worked out on
 * each read by laying every active free grant over their stored base access. Adding or revoking a
 * grant therefore changes the next read without touching the customer record.
 */
#include "admin_console_routes.h"
#include "replies.h"

#include <QDateTime>
#include <QHttpServer>
#include <QJsonArray>
#include <QUrl>
#include <memory>

namespace {

using Status = QHttpServerResponse::StatusCode;

// The course store's customers and what they may open in the family's apps. Grants live here;
// what a customer has is worked out from their own access and the free grants running today.
struct Access
{
    // App id → emoji, name and a features list of {id, label}; grant() checks requested app ids
    // and feature ids against this.
    QJsonObject apps;
    QJsonArray customers; // each with "base": its access without grants
    QJsonArray grants;    // each with "customer_id" besides what the console shows
    QJsonArray subscribers;
    QJsonArray levels;
    // Id for the next grant made by grant(); it starts above the sample grants' ids 9000 and 8999,
    // so new ids never repeat them.
    int nextGrant = 9001;
};

// Today's date at a fixed offset of 19800 s (5 h 30 min) ahead of UTC, so every date check and
// sample date uses the same calendar day whatever the host's time zone.
QDate today()
{
    return QDateTime::currentDateTimeUtc().toOffsetFromUtc(19800).date();
}

// Zero-padded year-month-day text; accessOf compares these as plain strings, which gives date
// order only because every part has a fixed width.
QString dayText(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QJsonObject app(const QString &emoji, const QString &name,
                const QList<std::pair<QString, QString>> &features)
{
    QJsonArray list;
    for (const auto &[id, label] : features) {
        list.append(QJsonObject{{"id", id}, {"label", label}});
    }
    return {{"emoji", emoji}, {"name", name}, {"features", list}};
}

// An empty email or phone leaves the key out, so matches() reads it as an empty string.
QJsonObject customer(int id, const QString &name, const QString &email, const QString &phone,
                     const QJsonObject &base)
{
    QJsonObject c{{"id", id}, {"name", name}, {"base", base}};
    if (!email.isEmpty()) {
        c.insert("email", email);
    }
    if (!phone.isEmpty()) {
        c.insert("phone", phone);
    }
    return c;
}

QJsonObject level(const QString &course, const QString &app, const QStringList &starter,
                  const QJsonObject &level2)
{
    return {{"course", course},
            {"app", app},
            {"starter", QJsonArray::fromStringList(starter)},
            {"level2", level2}};
}

// Every sample date is counted from today, so the free grant is running and the discounted one
// lies ahead on whatever day the server starts. Only grant 9000 is 100% and active, so it alone
// changes what accessOf reports.
Access sampleAccess()
{
    Access a;
    a.apps = {
        {"kundli", app("🪐", "NUVORA Kundli",
                       {{"charts", "Birth charts"},
                        {"match", "Matching"},
                        {"dasha", "Planetary periods"},
                        {"pdf", "PDF reports"}})},
        {"panchang", app("📅", "NUVORA Panchang",
                         {{"muhurat", "Muhurat finder"}, {"festivals", "Festival alerts"}})},
        {"vaastu",
         app("🏠", "NUVORA Vaastu Plan",
             {{"zones", "Zone report"}, {"remedies", "Remedies"}, {"floor", "Floor plans"}})},
        {"yoga", app("🧘", "Ashtaang Yog", {{"plans", "Daily plans"}, {"live", "Live classes"}})},
    };
    const QDate d = today();
    a.customers = {
        customer(
            501, "Asha Kulkarni", "asha.k@example.in", "+91 98220 11402",
            {{"kundli", QJsonObject{{"courses", QJsonArray{QJsonObject{{"level", "Level 2"}}}}}},
             {"yoga", QJsonObject{{"full", "open"}}}}),
        customer(502, "Ravi Deshmukh", "ravi.d@example.in", "",
                 {{"vaastu", QJsonObject{{"features", QJsonArray{"zones", "remedies", "floor"}}}}}),
        customer(503, "Lata Iyer", "", "+91 94441 20931", {}),
        customer(504, "Kiran Joshi", "kiran.joshi@example.in", "+91 99870 55120",
                 {{"panchang", QJsonObject{{"full", dayText(d.addDays(40))}}}}),
        customer(
            505, "Neha Sharma", "neha@example.in", "",
            {{"kundli", QJsonObject{{"courses", QJsonArray{QJsonObject{{"level", "Level 1"}}}}}}}),
        customer(506, "Arjun Rao", "arjun.rao@example.in", "+91 90000 31313", {}),
        customer(507, "Meera Pillai", "meera.p@example.in", "",
                 {{"yoga", QJsonObject{{"features", QJsonArray{"plans"}}}}}),
    };
    a.grants = {
        QJsonObject{{"id", 9000},
                    {"customer_id", 504},
                    {"customer", QJsonObject{{"name", "Kiran Joshi"}}},
                    {"app", "panchang"},
                    {"discount_pct", 100},
                    {"features", "all"},
                    {"starts", dayText(d.addDays(-20))},
                    {"ends", dayText(d.addDays(40))},
                    {"active", true},
                    {"note", "Helped test the festival alerts"}},
        QJsonObject{{"id", 8999},
                    {"customer_id", 502},
                    {"customer", QJsonObject{{"name", "Ravi Deshmukh"}}},
                    {"app", "vaastu"},
                    {"discount_pct", 40},
                    {"features", "all"},
                    {"starts", dayText(d.addDays(3))},
                    {"ends", dayText(d.addDays(33))},
                    {"active", false}},
    };
    a.subscribers = {
        QJsonObject{{"customer", QJsonObject{{"name", "Asha Kulkarni"}}},
                    {"app", "kundli"},
                    {"paid_until", dayText(d.addDays(25))}},
        QJsonObject{{"customer", QJsonObject{{"name", "Meera Pillai"}}},
                    {"app", "yoga"},
                    {"paid_until", dayText(d.addDays(9))}},
        QJsonObject{{"customer", QJsonObject{{"name", "Arjun Rao"}}},
                    {"app", "vaastu"},
                    {"paid_until", dayText(d.addDays(300))}},
    };
    a.levels = {
        level("Jyotish course", "kundli", {"Birth charts", "Matching"},
              {{"level2", QJsonArray{"Planetary periods"}},
               {"pro", QJsonArray{"PDF reports", "Planetary periods"}}}),
        level("Vaastu course", "vaastu", {"Zone report"},
              {{"level2", QJsonArray{"Remedies", "Floor plans"}}}),
        level("Yoga teacher training", "yoga", {"Daily plans"},
              {{"teacher", QJsonArray{"Live classes"}}}),
    };
    return a;
}

// Ids may arrive as JSON numbers or strings; both become the same decimal text, so 504 and "504"
// compare equal.
QString idText(const QJsonValue &value)
{
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

// What the customer has: their own access, with every free grant running today laid over it.
QJsonObject accessOf(const Access &a, const QJsonObject &customer)
{
    QJsonObject apps = customer.value("base").toObject();
    const QString id = idText(customer.value("id"));
    for (const QJsonValue &value : a.grants) {
        const QJsonObject grant = value.toObject();
        // Only this customer's grants that are exactly 100% and marked active are laid over;
        // discounted grants are listed but give no access. The active flag is read as stored, not
        // recomputed from the dates.
        if (idText(grant.value("customer_id")) != id ||
            grant.value("discount_pct").toInt() != 100 || !grant.value("active").toBool()) {
            continue;
        }
        const QString appId = grant.value("app").toString();
        QJsonObject entry = apps.value(appId).toObject();
        // Only grants made by grant() with chosen features carry feature_ids; without them the
        // grant covers the whole app.
        const QJsonArray chosen = grant.value("feature_ids").toArray();
        if (chosen.isEmpty()) {
            const QString full = entry.value("full").toString();
            // "open" means no end and is kept. Otherwise the later end wins by string comparison,
            // and a missing full ("") sorts below any date, so the grant's end is used. Customer
            // 504 already has full equal to its grant's end, so nothing changes.
            if (full != QLatin1String("open") && full < grant.value("ends").toString()) {
                entry.insert("full", grant.value("ends"));
            }
        } else {
            QJsonArray features = entry.value("features").toArray();
            for (const QJsonValue &feature : chosen) {
                if (!features.contains(feature)) {
                    features.append(feature);
                }
            }
            entry.insert("features", features);
        }
        apps.insert(appId, entry);
    }
    return apps;
}

QString queryText(const QHttpServerRequest &request)
{
    // "+" is a space; a "+" typed in the search came percent-encoded.
    QString raw = request.query().queryItemValue(QStringLiteral("q"), QUrl::FullyEncoded);
    raw.replace(QLatin1Char('+'), QLatin1Char(' '));
    // The "+" replacement runs before decoding, so %2B comes back as a literal plus. Trimming
    // makes a query of only spaces empty, so it finds no one.
    return QUrl::fromPercentEncoding(raw.toUtf8()).trimmed();
}

// Every space-separated word of the query must occur, case-insensitively, in the name, email or
// phone. The phone has its spaces removed, so a number typed without spaces still matches.
bool matches(const QJsonObject &customer, const QString &query)
{
    const QString haystack = customer.value("name").toString() + QLatin1Char(' ') +
                             customer.value("email").toString() + QLatin1Char(' ') +
                             customer.value("phone").toString().remove(QLatin1Char(' '));
    for (const QString &word : query.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!haystack.contains(word, Qt::CaseInsensitive)) {
            return false;
        }
    }
    return true;
}

// An empty query returns no customers rather than all of them; grants, subscribers and levels are
// always returned in full.
QJsonObject readOf(const Access &a, const QString &query)
{
    QJsonArray found;
    if (!query.isEmpty()) {
        for (const QJsonValue &value : a.customers) {
            QJsonObject customer = value.toObject();
            if (matches(customer, query)) {
                // Each found customer shows the computed access under "apps" and loses "base", so
                // the console never sees access without grants.
                customer.insert("apps", accessOf(a, customer));
                customer.remove("base");
                found.append(customer);
            }
        }
    }
    QJsonArray grants;
    for (const QJsonValue &value : a.grants) {
        QJsonObject grant = value.toObject();
        // customer_id and feature_ids only serve accessOf and are stripped from what the console
        // sees.
        grant.remove("customer_id");
        grant.remove("feature_ids");
        grants.append(grant);
    }
    return {{"apps", a.apps},
            {"customers", found},
            {"grants", grants},
            {"subscribers", a.subscribers},
            {"levels", a.levels}};
}

// Checks a grant request and adds the grant; a refusal says what was wrong.
std::optional<QHttpServerResponse> grant(Access &a, const QJsonObject &body)
{
    // Checks run in a fixed order and the first failure becomes the refusal: customer, app,
    // discount, days, start date, then features.
    const qsizetype who = findEntry(a.customers, "id", idText(body.value("customer_id")));
    if (who < 0) {
        return refused(QStringLiteral("No such customer."), Status::NotFound);
    }
    const QString appId = body.value("app").toString();
    if (!a.apps.contains(appId)) {
        return refused(QStringLiteral("No such app."));
    }
    const QJsonValue pct = body.value("discount_pct");
    const QJsonValue days = body.value("days");
    // Both values must be JSON numbers without a fraction: 12.5 gives toInt 12, which differs from
    // 12.5, so it is refused, as is the string "12".
    if (!pct.isDouble() || pct.toDouble() != pct.toInt() || pct.toInt() < 1 || pct.toInt() > 100) {
        return refused(QStringLiteral("Discount must be from 1% to 100%."));
    }
    if (!days.isDouble() || days.toDouble() != days.toInt() || days.toInt() < 1 ||
        days.toInt() > 3650) {
        return refused(QStringLiteral("Enter the number of days."));
    }
    const QDate starts = QDate::fromString(body.value("starts").toString(), "yyyy-MM-dd");
    // Yesterday is still accepted, which leaves one day of slack below today.
    if (!starts.isValid() || starts < today().addDays(-1)) {
        return refused(QStringLiteral("Choose a start date from yesterday on."));
    }
    QString features = QStringLiteral("all");
    QJsonArray ids;
    // A features array is only allowed for a free grant. Its ids are kept in the app's own feature
    // order, unknown ids are dropped, and the joined labels become the shown text.
    if (body.value("features").isArray()) {
        if (pct.toInt() != 100) {
            return refused(QStringLiteral("Features are chosen only for free access."));
        }
        QStringList labels;
        for (const QJsonValue &feature :
             a.apps.value(appId).toObject().value("features").toArray()) {
            const QJsonObject f = feature.toObject();
            if (body.value("features").toArray().contains(f.value("id"))) {
                ids.append(f.value("id"));
                labels.append(f.value("label").toString());
            }
        }
        if (ids.isEmpty()) {
            return refused(QStringLiteral("Choose at least one feature."));
        }
        features = labels.join(QStringLiteral(", "));
    } else if (body.value("features").toString() != QLatin1String("all")) {
        return refused(QStringLiteral("Unknown features."));
    }
    const QJsonObject person = a.customers.at(who).toObject();
    // A start on day D with days 30 gives an end of D+30. The grant is active only when it starts
    // today or earlier, as judged at creation.
    QJsonObject made{{"id", a.nextGrant++},
                     {"customer_id", person.value("id")},
                     {"customer", QJsonObject{{"name", person.value("name")}}},
                     {"app", appId},
                     {"discount_pct", pct.toInt()},
                     {"features", features},
                     {"feature_ids", ids},
                     {"starts", dayText(starts)},
                     {"ends", dayText(starts.addDays(days.toInt()))},
                     {"active", starts <= today()}};
    const QString note = body.value("note").toString().trimmed().left(300);
    if (!note.isEmpty()) {
        made.insert("note", note);
    }
    // Prepended so the newest grant is listed first. An empty optional means success, and the
    // route then replies with an empty object.
    a.grants.prepend(made);
    return std::nullopt;
}

} // namespace

void addAdminAccessRoutes(QHttpServer &server, const AdminGuard &guard)
{
    // All three handlers share one Access through this pointer, change it in place and keep it
    // alive for as long as the routes exist.
    auto access = std::make_shared<Access>(sampleAccess());
    server.route(QStringLiteral("/api/v1/admin/app-access"), QHttpServerRequest::Method::Get,
                 [access, guard](const QHttpServerRequest &request) {
                     // The guard runs first; any response it gives is returned as it is, and
                     // nothing else runs.
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     return jsonReply(readOf(*access, queryText(request).left(200)));
                 });
    server.route(QStringLiteral("/api/v1/admin/app-access/grant"), QHttpServerRequest::Method::Post,
                 [access, guard](const QHttpServerRequest &request) {
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     if (auto no = grant(*access, bodyOf(request))) {
                         return std::move(*no);
                     }
                     return jsonReply({});
                 });
    server.route(QStringLiteral("/api/v1/admin/app-access/grant/<arg>/revoke"),
                 QHttpServerRequest::Method::Post,
                 [access, guard](const QString &id, const QHttpServerRequest &request) {
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     // Revoking deletes the grant outright, so a second revoke of the same id gets
                     // the not-found refusal.
                     const qsizetype at = findEntry(access->grants, "id", decoded(id));
                     if (at < 0) {
                         return refused(QStringLiteral("This grant has already ended."),
                                        Status::NotFound);
                     }
                     access->grants.removeAt(at);
                     return jsonReply({});
                 });
}
