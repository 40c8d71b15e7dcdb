/*
 * Serves the owner's admin console over HTTP from an in-memory sample platform of pending members,
 * accounts, stores, orders and coupons. addAdminRoutes builds one Platform and shares it by
 * pointer with every route lambda, so a POST that approves a member or changes an account, a
 * store's status or a coupon shows in the next GET. Every handler first runs one guard, which
 * answers 401 when the request has no session user and 403 for anyone but the owner, and goes on
 * only when the guard returns nothing. The watch routes are registered first because the overview
 * merges their counts, and the access and chairman routes follow with the same guard. The helpers
 * declared in the shared header (body parsing, segment decoding, lookup by key and refusals) are
 * defined here too.
 */
#include "accounts.h"
#include "admin_console_routes.h"
#include "replies.h"
#include "routes.h"

#include <QDateTime>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QUrl>

namespace {

using Status = QHttpServerResponse::StatusCode;

// The owner's platform as the console sees it; every action changes what the next read shows.
struct Platform
{
    // Members waiting for approval, each found by its text "id"; deciding one, either way, removes
    // it from this list.
    QJsonArray pending;
    // Accounts with numeric ids; the sample marks only the owner's entry with is_me, and approved
    // members are added with is_me false.
    QJsonArray users;
    // Stores found by "slug"; the entry with the "root" slug is refused by the store status route.
    QJsonArray stores;
    // Orders newest first, so the orders route's limit keeps the latest ones.
    QJsonArray orders;
    // Discount codes found by numeric "id" and also checked against their store's "slug" before a
    // change.
    QJsonArray coupons;
};

// A pending member; the email is the username with a fixed mail domain, and an empty name stays an
// empty string.
QJsonObject member(const QString &id, const QString &name, const QString &user, const QString &day)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("username"), user},
            {QStringLiteral("email"), user + QStringLiteral("@example.in")},
            {QStringLiteral("created"), day}};
}

// An approved account; is_me is always written false here, so callers that need it set it
// afterwards.
QJsonObject account(int id, const QString &user, const QString &role, bool active, bool locked,
                    int failed, const QString &last)
{
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("username"), user},
                       {QStringLiteral("role"), role},
                       {QStringLiteral("approval"), QStringLiteral("approved")},
                       {QStringLiteral("active"), active},
                       {QStringLiteral("locked"), locked},
                       {QStringLiteral("failed_logins"), failed},
                       {QStringLiteral("is_me"), false}};
    // An empty last login leaves the key out, so an account that never signed in has no
    // "last_login" field at all.
    if (!last.isEmpty()) {
        object.insert(QStringLiteral("last_login"), last);
    }
    return object;
}

QJsonObject store(const QString &slug, const QString &name, const QString &owner,
                  const QString &kind, const QString &plan, const QString &status)
{
    return {{QStringLiteral("slug"), slug},   {QStringLiteral("name"), name},
            {QStringLiteral("owner"), owner}, {QStringLiteral("kind"), kind},
            {QStringLiteral("plan"), plan},   {QStringLiteral("status"), status}};
}

// The signed-in owner becomes account 1 (an admin) and the owner of the root store, so the guard's
// owner and the console's own row name the same user.
Platform samplePlatform(const QString &owner)
{
    Platform p;
    p.pending = {member(QStringLiteral("m-101"), QStringLiteral("Meera Joshi"),
                        QStringLiteral("meera"), QStringLiteral("2026-12-15")),
                 member(QStringLiteral("m-102"), QString(), QStringLiteral("kabir.s"),
                        QStringLiteral("2026-12-16"))};
    QJsonObject me = account(1, owner, QStringLiteral("admin"), true, false, 0,
                             QStringLiteral("2026-12-17 09:10"));
    // Overwrites the false that account() wrote, marking the owner's own row.
    me.insert(QStringLiteral("is_me"), true);
    p.users = {me,
               account(2, QStringLiteral("asha"), QStringLiteral("user"), true, false, 0,
                       QStringLiteral("2026-12-16 20:41")),
               account(3, QStringLiteral("ravi.k"), QStringLiteral("vendor"), true, true, 5,
                       QStringLiteral("2026-12-12 08:02")),
               account(4, QStringLiteral("neha"), QStringLiteral("user"), false, false, 2, {}),
               account(5, QStringLiteral("priya"), QStringLiteral("admin"), true, false, 0,
                       QStringLiteral("2026-12-17 07:55"))};
    p.stores = {
        store(QStringLiteral("root"), QStringLiteral("NUVORA"), owner, QStringLiteral("root"),
              QStringLiteral("—"), QStringLiteral("active")),
        store(QStringLiteral("gita-books"), QStringLiteral("Gita Books"), QStringLiteral("ravi.k"),
              QStringLiteral("shop"), QStringLiteral("growth"), QStringLiteral("active")),
        store(QStringLiteral("yoga-with-asha"), QStringLiteral("Yoga with Asha"),
              QStringLiteral("asha"), QStringLiteral("courses"), QStringLiteral("starter"),
              QStringLiteral("active")),
        store(QStringLiteral("old-bazaar"), QStringLiteral("Old Bazaar"), QStringLiteral("neha"),
              QStringLiteral("shop"), QString(), QStringLiteral("suspended"))};
    const QStringList statuses{QStringLiteral("paid"), QStringLiteral("shipped"),
                               QStringLiteral("delivered"), QStringLiteral("pending")};
    // Twenty-four orders numbered NV-20480 down to NV-20457. The day drops by one every six orders
    // (i / 6), the hour is 1 followed by i % 10 and the minute is 10 + i, so i = 7 lands one day
    // before the latest, at 17:17. Every third order totals 1499, the rest 249.5 + 10 i (i = 1
    // gives 259.5).
    for (int i = 0; i < 24; ++i) {
        // The unpaid index (i % 4 == 3) is the same one that picks status "pending", so the
        // pending orders are exactly the unpaid ones.
        const bool paid = i % 4 != 3;
        p.orders.append(QJsonObject{
            {QStringLiteral("order_no"), QStringLiteral("NV-%1").arg(20480 - i)},
            {QStringLiteral("total"), i % 3 == 0 ? 1499.0 : 249.5 + i * 10},
            {QStringLiteral("store"),
             i % 2 ? QStringLiteral("Gita Books") : QStringLiteral("Yoga with Asha")},
            {QStringLiteral("customer"), QStringList{"asha", "kiran", "dev", "lata"}.at(i % 4)},
            {QStringLiteral("at"),
             QStringLiteral("2026-12-%1 1%2:%3").arg(17 - i / 6).arg(i % 10).arg(10 + i)},
            {QStringLiteral("status"), statuses.at(i % 4)},
            {QStringLiteral("payment"), paid ? QStringLiteral("paid") : QStringLiteral("unpaid")}});
    }
    // Two codes, one per sample store: a percentage code that is active and has an end date, and a
    // flat code that is inactive and has none.
    p.coupons = {QJsonObject{{QStringLiteral("id"), 11},
                             {QStringLiteral("slug"), QStringLiteral("gita-books")},
                             {QStringLiteral("code"), QStringLiteral("DIWALI25")},
                             {QStringLiteral("type"), QStringLiteral("pct")},
                             {QStringLiteral("value"), 12.5},
                             {QStringLiteral("special"), true},
                             {QStringLiteral("active"), true},
                             {QStringLiteral("store"), QStringLiteral("Gita Books")},
                             {QStringLiteral("used"), 41},
                             {QStringLiteral("valid_to"), QStringLiteral("2026-12-31")}},
                 QJsonObject{{QStringLiteral("id"), 12},
                             {QStringLiteral("slug"), QStringLiteral("yoga-with-asha")},
                             {QStringLiteral("code"), QStringLiteral("FIRSTCLASS")},
                             {QStringLiteral("type"), QStringLiteral("flat")},
                             {QStringLiteral("value"), 99.5},
                             {QStringLiteral("special"), false},
                             {QStringLiteral("active"), false},
                             {QStringLiteral("store"), QStringLiteral("Yoga with Asha")},
                             {QStringLiteral("used"), 3}}};
    return p;
}

// Counts entries whose key equals value as a JSON value, so true does not match the string "true",
// and an entry missing the key never counts.
int countWhere(const QJsonArray &list, const QString &key, const QJsonValue &value)
{
    int n = 0;
    for (const QJsonValue &entry : list) {
        n += entry.toObject().value(key) == value ? 1 : 0;
    }
    return n;
}

// The figures come from the lists the other tabs show, so the Overview agrees with them.
QJsonObject overviewOf(const Platform &p, const WatchCounts &watchCounts)
{
    // Every figure is recomputed on each call, so unlocking an account or suspending a store
    // changes the next overview; the sample starts with one locked account.
    int locked = countWhere(p.users, QStringLiteral("locked"), true);
    int ordersToday = 0;
    double today = 0;
    double week = 0; // the sample's orders all fall within the last 7 days
    // "Today" is a prefix match on each order's "at" text. In the sample only i = 0..5 match,
    // giving 6 orders and 1499 + 259.5 + 269.5 + 1499 + 289.5 + 299.5 = 4116.
    for (const QJsonValue &order : p.orders) {
        const double total = order.toObject().value(QStringLiteral("total")).toDouble();
        week += total;
        if (order.toObject()
                .value(QStringLiteral("at"))
                .toString()
                .startsWith(QLatin1String("2026-12-17"))) {
            ++ordersToday;
            today += total;
        }
    }
    // The watch counts come first and pending_approval is added to them, so this block carries
    // four keys: three from the watch routes and one from this platform.
    QJsonObject waiting = watchCounts();
    waiting.insert(QStringLiteral("pending_approval"), p.pending.size());
    // new_customers_7d, enrolments_7d, new_7d and the whole server block are fixed numbers; only
    // the other figures follow the platform's lists.
    return {
        {QStringLiteral("sales"), QJsonObject{{QStringLiteral("orders_today"), ordersToday},
                                              {QStringLiteral("amount_today"), today},
                                              {QStringLiteral("orders_7d"), p.orders.size()},
                                              {QStringLiteral("amount_7d"), week},
                                              {QStringLiteral("new_customers_7d"), 9},
                                              {QStringLiteral("enrolments_7d"), 4}}},
        {QStringLiteral("waiting"), waiting},
        {QStringLiteral("people"), QJsonObject{{QStringLiteral("users"), p.users.size()},
                                               {QStringLiteral("new_7d"), 2},
                                               {QStringLiteral("locked"), locked}}},
        {QStringLiteral("stores"),
         QJsonObject{{QStringLiteral("active"),
                      countWhere(p.stores, QStringLiteral("status"), QStringLiteral("active"))},
                     {QStringLiteral("suspended"), countWhere(p.stores, QStringLiteral("status"),
                                                              QStringLiteral("suspended"))}}},
        {QStringLiteral("server"),
         QJsonObject{{QStringLiteral("disk"), QJsonObject{{QStringLiteral("free_gb"), 18.4},
                                                          {QStringLiteral("used_pct"), 86}}},
                     {QStringLiteral("data_mb"), 742},
                     {QStringLiteral("app_uptime_h"), 131},
                     {QStringLiteral("load_1m"), 0.37}}}};
}

} // namespace

// QJsonDocument::object() gives an empty object for an empty body, malformed JSON or a top-level
// array, so callers read absent fields as empty strings, false or 0.
QJsonObject bodyOf(const QHttpServerRequest &request)
{
    return QJsonDocument::fromJson(request.body()).object();
}

// Path segments arrive still percent-encoded; decoding them as UTF-8 lets an id or slug with
// escaped characters match its stored text.
QString decoded(const QString &segment)
{
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

// Compares as text: a number is written as an integer, so 101 and 101.0 both match "101", while
// string ids such as "m-101" compare exactly as stored. The first matching entry wins.
qsizetype findEntry(const QJsonArray &list, const QString &key, const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue value = list.at(i).toObject().value(key);
        const QString text =
            value.isDouble() ? QString::number(value.toInteger()) : value.toString();
        if (text == id) {
            return i;
        }
    }
    return -1;
}

// The default status, BadRequest, is set in the header declaration.
QHttpServerResponse refused(const QString &error, QHttpServerResponse::StatusCode status)
{
    return jsonReply({{QStringLiteral("error"), error}}, status);
}

// Registers the console's routes. accounts supplies the owner name and the session lookup, and the
// guard's captured copy of the pointer keeps it alive.
void addAdminRoutes(QHttpServer &server, std::shared_ptr<Accounts> accounts)
{
    // One platform per call, shared by pointer with every route below, so they all read and change
    // the same lists for as long as the server holds the routes.
    auto platform = std::make_shared<Platform>(samplePlatform(accounts->ownerName));
    // Every console request must come from the owner's session.
    const AdminGuard guard =
        [accounts](const QHttpServerRequest &request) -> std::optional<QHttpServerResponse> {
        // An empty name means no signed-in user was found for the request, which gives 401 before
        // the owner check.
        const QString user = accounts->userOf(request);
        if (user.isEmpty()) {
            return refused(QStringLiteral("Please sign in again."), Status::Unauthorized);
        }
        if (user != accounts->ownerName) {
            return refused(QStringLiteral("Admins only."), Status::Forbidden);
        }
        return std::nullopt;
    };
    // Registered before the overview route because that route's lambda captures the counting
    // callable returned here.
    const WatchCounts watchCounts = addAdminWatchRoutes(server, guard);
    server.route(
        QStringLiteral("/api/v1/admin/overview"), QHttpServerRequest::Method::Get,
        [platform, guard, watchCounts](const QHttpServerRequest &request) {
            // Each handler returns the guard's refusal unchanged and goes on only when the guard
            // gave nothing.
            if (auto no = guard(request)) {
                return std::move(*no);
            }
            // Shifts the current UTC time by 19800 seconds (five and a half hours) for "as_of"
            // only; the figures come from the sample, not from this clock.
            const QDateTime now = QDateTime::currentDateTimeUtc().toOffsetFromUtc(19800);
            return jsonReply(
                {{QStringLiteral("as_of"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
                 {QStringLiteral("overview"), overviewOf(*platform, watchCounts)}});
        });
    server.route(QStringLiteral("/api/v1/admin/approvals"), QHttpServerRequest::Method::Get,
                 [platform, guard](const QHttpServerRequest &request) {
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     return jsonReply({{QStringLiteral("pending"), platform->pending}});
                 });
    server.route(
        QStringLiteral("/api/v1/admin/approvals/<arg>"), QHttpServerRequest::Method::Post,
        [platform, guard](const QString &id, const QHttpServerRequest &request) {
            if (auto no = guard(request)) {
                return std::move(*no);
            }
            // A decided member is no longer in the list, so a repeated post for the same id
            // answers 409.
            const qsizetype at = findEntry(platform->pending, QStringLiteral("id"), decoded(id));
            if (at < 0) {
                return refused(QStringLiteral("This member was already decided."),
                               Status::Conflict);
            }
            const QJsonObject body = bodyOf(request);
            const QJsonObject who = platform->pending.at(at).toObject();
            // The member is removed before the decision is read, so both approval and rejection
            // take them off the list. Any decision other than "reject" approves.
            platform->pending.removeAt(at);
            if (body.value(QStringLiteral("decision")).toString() == QLatin1String("reject")) {
                return jsonReply({});
            }
            // New ids are 100 plus the current number of accounts: with the five sample accounts,
            // the first approval gets 105 and the next 106.
            QJsonObject user = account(100 + int(platform->users.size()),
                                       who.value(QStringLiteral("username")).toString(),
                                       QStringLiteral("user"), true, false, 0, {});
            platform->users.append(user);
            // beta_days only changes the reply's message; the account created is the same either
            // way.
            if (body.value(QStringLiteral("beta_days")).toInt() > 0) {
                return jsonReply(
                    {{QStringLiteral("message"), QStringLiteral("Approved with a free trial.")}});
            }
            return jsonReply({});
        });
    server.route(QStringLiteral("/api/v1/admin/users"), QHttpServerRequest::Method::Get,
                 [platform, guard](const QHttpServerRequest &request) {
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     // QUrlQuery does not treat '+' as a space, so it is replaced here before
                     // trimming; a missing q gives an empty string.
                     const QString q = request.query()
                                           .queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded)
                                           .replace(QLatin1Char('+'), QLatin1Char(' '))
                                           .trimmed();
                     QJsonArray found;
                     for (const QJsonValue &user : platform->users) {
                         const QString name =
                             user.toObject().value(QStringLiteral("username")).toString();
                         // Every word must appear somewhere in the username, case-insensitively
                         // and in any order, so "RA k" matches "ravi.k". An empty q gives no
                         // words, and then every account is listed.
                         const QStringList words = q.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                         bool all = true;
                         for (const QString &word : words) {
                             all = all && name.contains(word, Qt::CaseInsensitive);
                         }
                         if (all) {
                             found.append(user);
                         }
                     }
                     return jsonReply({{QStringLiteral("users"), found}});
                 });
    server.route(
        QStringLiteral("/api/v1/admin/users/<arg>"), QHttpServerRequest::Method::Post,
        [platform, guard](const QString &id, const QHttpServerRequest &request) {
            if (auto no = guard(request)) {
                return std::move(*no);
            }
            const qsizetype at = findEntry(platform->users, QStringLiteral("id"), decoded(id));
            if (at < 0) {
                return refused(QStringLiteral("No such account."), Status::NotFound);
            }
            // The array hands out a copy, so the edited object only takes effect when replace()
            // writes it back.
            QJsonObject user = platform->users.at(at).toObject();
            const QString action = bodyOf(request).value(QStringLiteral("action")).toString();
            // Unlocking also resets failed_logins to 0.
            if (action == QLatin1String("unlock")) {
                user.insert(QStringLiteral("locked"), false);
                user.insert(QStringLiteral("failed_logins"), 0);
            } else if (action == QLatin1String("activate")) {
                user.insert(QStringLiteral("active"), true);
            } else if (action == QLatin1String("deactivate")) {
                // The refusal goes by role, so the owner and every other admin stay active.
                // activate and unlock have no such check.
                if (user.value(QStringLiteral("role")).toString() == QLatin1String("admin")) {
                    return refused(QStringLiteral("An admin cannot be deactivated here."),
                                   Status::Forbidden);
                }
                user.insert(QStringLiteral("active"), false);
            } else {
                return refused(QStringLiteral("Unknown action."), Status::BadRequest);
            }
            platform->users.replace(at, user);
            return jsonReply({});
        });
    server.route(QStringLiteral("/api/v1/admin/stores"), QHttpServerRequest::Method::Get,
                 [platform, guard](const QHttpServerRequest &request) {
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     return jsonReply({{QStringLiteral("stores"), platform->stores}});
                 });
    server.route(
        QStringLiteral("/api/v1/admin/stores/<arg>"), QHttpServerRequest::Method::Post,
        [platform, guard](const QString &slug, const QHttpServerRequest &request) {
            if (auto no = guard(request)) {
                return std::move(*no);
            }
            const qsizetype at = findEntry(platform->stores, QStringLiteral("slug"), decoded(slug));
            const QString status = bodyOf(request).value(QStringLiteral("status")).toString();
            // An unknown slug and the root store both get 403, and this is checked before the
            // status, so a bad status sent for the root store still reads as forbidden.
            if (at < 0 || decoded(slug) == QLatin1String("root")) {
                return refused(QStringLiteral("This store cannot be changed."), Status::Forbidden);
            }
            if (status != QLatin1String("active") && status != QLatin1String("suspended")) {
                return refused(QStringLiteral("Unknown status."), Status::BadRequest);
            }
            QJsonObject changed = platform->stores.at(at).toObject();
            changed.insert(QStringLiteral("status"), status);
            platform->stores.replace(at, changed);
            return jsonReply(
                {{QStringLiteral("message"), status == QLatin1String("active")
                                                 ? QStringLiteral("Store activated.")
                                                 : QStringLiteral("Store suspended.")}});
        });
    server.route(
        QStringLiteral("/api/v1/admin/orders"), QHttpServerRequest::Method::Get,
        [platform, guard](const QHttpServerRequest &request) {
            if (auto no = guard(request)) {
                return std::move(*no);
            }
            // A missing or non-numeric limit reads as 0 and is raised to 1, and 100 is cut to 60.
            // The sample holds 24 orders, so any limit above 24 returns all of them.
            const int limit =
                qBound(1, request.query().queryItemValue(QStringLiteral("limit")).toInt(), 60);
            return jsonReply(
                {{QStringLiteral("orders"),
                  QJsonArray::fromVariantList(platform->orders.toVariantList().mid(0, limit))}});
        });
    server.route(QStringLiteral("/api/v1/admin/coupons"), QHttpServerRequest::Method::Get,
                 [platform, guard](const QHttpServerRequest &request) {
                     if (auto no = guard(request)) {
                         return std::move(*no);
                     }
                     return jsonReply({{QStringLiteral("coupons"), platform->coupons}});
                 });
    server.route(
        QStringLiteral("/api/v1/admin/coupons/<arg>/<arg>"), QHttpServerRequest::Method::Post,
        [platform, guard](const QString &slug, const QString &id,
                          const QHttpServerRequest &request) {
            if (auto no = guard(request)) {
                return std::move(*no);
            }
            const qsizetype at = findEntry(platform->coupons, QStringLiteral("id"), decoded(id));
            // The code must also belong to the store named in the path: id 11 sent with the other
            // store's slug answers 404.
            if (at < 0 ||
                platform->coupons.at(at).toObject().value(QStringLiteral("slug")).toString() !=
                    decoded(slug)) {
                return refused(QStringLiteral("No such code."), Status::NotFound);
            }
            QJsonObject code = platform->coupons.at(at).toObject();
            // A missing or non-boolean "active" reads as false and switches the code off.
            code.insert(QStringLiteral("active"),
                        bodyOf(request).value(QStringLiteral("active")).toBool());
            platform->coupons.replace(at, code);
            return jsonReply({});
        });
    // These take the same guard but keep their own samples, apart from this platform.
    addAdminAccessRoutes(server, guard);
    addAdminChairmanRoutes(server, guard);
}
