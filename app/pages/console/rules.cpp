/*
 * Turns server JSON replies for the admin console into display texts: the overview page's sections
 * of cards, subtitles and lines for accounts, codes, requests, services, grants, access and
 * levels, and search paths. Reading is lenient: textOf, count, amount and numberField give empty,
 * zero or nullopt for missing or wrong-typed fields. Only overviewSections throws, through group,
 * when a whole group is absent or not an object. Server texts go through readableText, and labels
 * the server sends in English go through t().
 */
#include "pages/console/rules.h"

#include "pages/console/blocks.h"
#include "platform/i18n.h"
#include "platform/readable_text.h"
#include "platform/reply_reader.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

namespace admin {

namespace {

// Counts far beyond anything a platform holds count as missing.
constexpr qint64 kMaxCount = 1'000'000'000'000LL;

// Throws BadReply when the member is missing, null or any other non-object.
QJsonObject group(const QJsonObject &overview, const QString &name)
{
    const QJsonValue value = overview.value(name);
    if (!value.isObject()) {
        throw BadReply();
    }
    return value.toObject();
}

// Any value reply::numberIntegerWithin rejects, such as a missing field, reads as 0; the overview
// uses it only to pick an accent, while the card still shows the field through textOf.
qint64 count(const QJsonObject &object, const QString &name)
{
    return reply::numberIntegerWithin(object.value(name), -kMaxCount, kMaxCount).value_or(0);
}

// Missing or non-number amounts read as 0.0.
double amount(const QJsonObject &object, const QString &name)
{
    return numberField(object, name).value_or(0.0);
}

// Compared with the service's raw "group" string, not with its textOf form.
const QString kFreeApps = QStringLiteral("Free apps");

// A label the server names in English, in the language.
QString label(const QJsonObject &object, const QString &name)
{
    return t(textOf(object, name));
}

// A server text of a list of texts ("starter", a level-2 track) as it arrives.
QStringList texts(const QJsonValue &value)
{
    // A non-list value gives an empty list; each entry is read in its text form.
    QStringList out;
    for (const auto &entry : reply::listOrEmpty(value)) {
        out.append(readableText(reply::textForm(entry), 200));
    }
    return out;
}

} // namespace

// Only JSON numbers count; a numeric string gives nullopt.
std::optional<double> numberField(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// Missing and null give an empty string; numbers and other values are shown in their text form, so
// a count appears as the server wrote it.
QString textOf(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    return readableText(reply::textForm(value), 200);
}

namespace {

// A card with its two trailing texts empty and no accent.
OverviewCard plainCard(const QString &label, const QString &value, const QString &icon)
{
    return {label, value, icon, {}, {}};
}

// The two order cards carry their amounts as extra text through inr; a missing amount shows as
// inr(0).
OverviewSection salesSection(const QJsonObject &sales)
{
    return {QStringLiteral("💰 "),
            QStringLiteral("Sales"),
            {
                {QStringLiteral("Orders today"),
                 textOf(sales, QStringLiteral("orders_today")),
                 QStringLiteral("today"),
                 inr(amount(sales, QStringLiteral("amount_today"))),
                 {}},
                {QStringLiteral("Orders, last 7 days"),
                 textOf(sales, QStringLiteral("orders_7d")),
                 QStringLiteral("date_range"),
                 inr(amount(sales, QStringLiteral("amount_7d"))),
                 {}},
                plainCard(QStringLiteral("New customers, 7 days"),
                          textOf(sales, QStringLiteral("new_customers_7d")),
                          QStringLiteral("person_add")),
                plainCard(QStringLiteral("Course enrolments, 7 days"),
                          textOf(sales, QStringLiteral("enrolments_7d")), QStringLiteral("school")),
            }};
}

OverviewSection waitingSection(const QJsonObject &waiting)
{
    OverviewCard approve = plainCard(QStringLiteral("Members to approve"),
                                     textOf(waiting, QStringLiteral("pending_approval")),
                                     QStringLiteral("how_to_reg"));
    // The card turns amber at one or more members waiting; at 0, or when the count cannot be read,
    // it keeps no accent.
    if (count(waiting, QStringLiteral("pending_approval")) >= 1) {
        approve.accent = Accent::Amber;
    }
    return {QStringLiteral("⏳ "),
            QStringLiteral("Waiting for you"),
            {
                approve,
                plainCard(QStringLiteral("Messages held in the Outbox"),
                          textOf(waiting, QStringLiteral("outbox_held")), QStringLiteral("outbox")),
                plainCard(QStringLiteral("Open support tickets"),
                          textOf(waiting, QStringLiteral("tickets_open")),
                          QStringLiteral("support_agent")),
                plainCard(QStringLiteral("New feedback"),
                          textOf(waiting, QStringLiteral("feedback_new")),
                          QStringLiteral("rate_review")),
            }};
}

OverviewSection peopleSection(const QJsonObject &people, const QJsonObject &stores)
{
    OverviewCard locked =
        plainCard(QStringLiteral("Locked after wrong passwords"),
                  textOf(people, QStringLiteral("locked")), QStringLiteral("lock_clock"));
    // Any locked account, one or more, turns the card red.
    if (count(people, QStringLiteral("locked")) >= 1) {
        locked.accent = Accent::Red;
    }
    return {
        QStringLiteral("👥 "),
        QStringLiteral("People & stores"),
        {
            {QStringLiteral("Accounts"), textOf(people, QStringLiteral("users")),
             QStringLiteral("people"),
             QStringLiteral("+") + textOf(people, QStringLiteral("new_7d")) + QStringLiteral(" "),
             QStringLiteral("in 7 days")},
            locked,
            plainCard(QStringLiteral("Active stores"), textOf(stores, QStringLiteral("active")),
                      QStringLiteral("storefront")),
            plainCard(QStringLiteral("Suspended stores"),
                      textOf(stores, QStringLiteral("suspended")), QStringLiteral("block")),
        }};
}

// The disk card appears only when "disk" is an object; data size and uptime always appear, with
// their units even when the value is empty. The load card appears whenever the key exists, even
// with a null value, which then shows empty.
OverviewSection serverSection(const QJsonObject &server)
{
    OverviewSection section{QStringLiteral("🖥️ "), QStringLiteral("Server"), {}};
    const QJsonValue disk = server.value(QStringLiteral("disk"));
    if (disk.isObject()) {
        const QJsonObject d = disk.toObject();
        OverviewCard free{
            QStringLiteral("Disk free"),
            textOf(d, QStringLiteral("free_gb")) + QStringLiteral(" GB"), QStringLiteral("storage"),
            textOf(d, QStringLiteral("used_pct")) + QStringLiteral("% "), QStringLiteral("used")};
        // Red from 85 % used up: 85 is red, 84 is not.
        if (count(d, QStringLiteral("used_pct")) >= 85) {
            free.accent = Accent::Red;
        }
        section.cards.append(free);
    }
    section.cards.append(
        plainCard(QStringLiteral("Data size"),
                  textOf(server, QStringLiteral("data_mb")) + QStringLiteral(" MB"),
                  QStringLiteral("dataset")));
    section.cards.append(
        plainCard(QStringLiteral("Running since restart"),
                  textOf(server, QStringLiteral("app_uptime_h")) + QStringLiteral(" h"),
                  QStringLiteral("timer")));
    if (server.contains(QStringLiteral("load_1m"))) {
        section.cards.append(plainCard(QStringLiteral("Server load"),
                                       textOf(server, QStringLiteral("load_1m")),
                                       QStringLiteral("speed")));
    }
    return section;
}

} // namespace

// The sections always come in this order: sales, waiting, people with stores, server.
QList<OverviewSection> overviewSections(const QJsonObject &overview)
{
    // Every group is read first: a reply missing one shows the error, not half a page.
    const QJsonObject sales = group(overview, QStringLiteral("sales"));
    const QJsonObject waiting = group(overview, QStringLiteral("waiting"));
    const QJsonObject people = group(overview, QStringLiteral("people"));
    const QJsonObject stores = group(overview, QStringLiteral("stores"));
    const QJsonObject server = group(overview, QStringLiteral("server"));
    return {salesSection(sales), waitingSection(waiting), peopleSection(people, stores),
            serverSection(server)};
}

// Empty when the reply has no "as_of".
QString asOfText(const QJsonObject &reply)
{
    return textOf(reply, QStringLiteral("as_of"));
}

QString searchPath(const QString &path, const QString &query)
{
    // Spaces become "+"; "+" itself and the other delimiters are percent-encoded first.
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(query.trimmed(), " "));
    encoded.replace(QLatin1Char(' '), QLatin1Char('+'));
    return path + QStringLiteral("?q=") + encoded;
}

QString usersPath(const QString &query)
{
    return searchPath(QStringLiteral("/users"), query);
}

// Your own account gets no actions. Unlock comes first when the account is locked or has any
// failed sign-ins; an account is either active or not, so it gets at most one of activate and
// deactivate, and active admins are never offered deactivate. An active admin with 2 failed
// sign-ins gets only unlock.
QStringList accountActions(const QJsonObject &user)
{
    if (reply::isTrue(user.value(QStringLiteral("is_me")))) {
        return {};
    }
    const bool active = reply::isTrue(user.value(QStringLiteral("active")));
    const qint64 failed = count(user, QStringLiteral("failed_logins"));
    QStringList actions;
    if (reply::isTrue(user.value(QStringLiteral("locked"))) || failed > 0) {
        actions.append(QStringLiteral("unlock"));
    }
    if (!active) {
        actions.append(QStringLiteral("activate"));
    }
    if (active && user.value(QStringLiteral("role")).toString() != QLatin1String("admin")) {
        actions.append(QStringLiteral("deactivate"));
    }
    return actions;
}

// Any action other than unlock and activate, unknown ones included, gets the deactivate label.
QString accountActionLabel(const QString &action)
{
    if (action == QLatin1String("unlock")) {
        return QStringLiteral("Unlock sign-in");
    }
    if (action == QLatin1String("activate")) {
        return QStringLiteral("Activate account");
    }
    return QStringLiteral("Deactivate account");
}

QString accountSubtitle(const QJsonObject &user)
{
    QString lastLogin = textOf(user, QStringLiteral("last_login"));
    // An account with no sign-in shows a dash.
    if (lastLogin.isEmpty()) {
        lastLogin = QStringLiteral("—");
    }
    const QString dot = partSeparator();
    QString text =
        joinedParts({textOf(user, QStringLiteral("role")), textOf(user, QStringLiteral("approval")),
                     t(QStringLiteral("last sign-in")) + QStringLiteral(" ") + lastLogin});
    // The lock mark and the wrong-password count are appended only when they apply, each after the
    // separator.
    if (reply::isTrue(user.value(QStringLiteral("locked")))) {
        text += dot + QStringLiteral("🔒 ") + t(QStringLiteral("locked"));
    }
    const qint64 failed = count(user, QStringLiteral("failed_logins"));
    if (failed > 0) {
        text += dot + countedNoun(failed, t(QStringLiteral("wrong password")),
                                  t(QStringLiteral("wrong passwords")));
    }
    return text;
}

bool isRootStore(const QJsonObject &store)
{
    // Either field alone marks the root store.
    return store.value(QStringLiteral("slug")).toString() == QLatin1String("root") ||
           store.value(QStringLiteral("kind")).toString() == QLatin1String("root");
}

// Capitalises the first character only: "pending" becomes "Pending"; empty stays empty.
QString statusKey(const QString &status)
{
    if (status.isEmpty()) {
        return {};
    }
    return status.left(1).toUpper() + status.mid(1);
}

QString codeValue(const QJsonObject &code)
{
    // A missing value reads as 0, so a percentage code shows "0%".
    const double number = amount(code, QStringLiteral("value"));
    if (code.value(QStringLiteral("type")).toString() == QLatin1String("pct")) {
        // A percentage past any count the console shows reads as 0: the cast to an integer
        // must never see a number beyond its range.
        const double rounded = std::round(number);
        const bool sensible = std::isfinite(rounded) && std::fabs(rounded) <= double(kMaxCount);
        return QString::number(sensible ? static_cast<qint64>(rounded) : 0) + QStringLiteral("%");
    }
    return inr(number);
}

QString requestCost(const QJsonObject &request)
{
    // The one-off cost always shows, inr(0) when missing; the monthly part is added only above
    // zero, so once 500 and monthly 100 read as inr(500) + " + " + inr(100) + "/" + the translated
    // "month".
    QString text = inr(numberField(request, QStringLiteral("cost_once")).value_or(0));
    const double monthly = numberField(request, QStringLiteral("cost_monthly")).value_or(0);
    if (monthly > 0) {
        text +=
            QStringLiteral(" + ") + inr(monthly) + QStringLiteral("/") + t(QStringLiteral("month"));
    }
    return text;
}

// nullopt when the rate is not a number, so the caller can leave the line out.
std::optional<QString> standardRate(const QJsonObject &reply)
{
    const QJsonValue rate = reply.value(QStringLiteral("standard_pct"));
    return rate.isDouble() ? std::optional<QString>(percent(rate)) : std::nullopt;
}

QString percent(const QJsonValue &rate)
{
    // A non-number rate shows as decimal(0) followed by "%".
    return decimal(rate.isDouble() ? rate.toDouble() : 0.0) + QStringLiteral("%");
}

bool isFreeApp(const QJsonObject &service)
{
    return service.value(QStringLiteral("group")).toString() == kFreeApps;
}

// A service that is on can always be switched, so a development service can still be turned off;
// only one that is off and in development cannot.
bool canSwitch(const QJsonObject &service)
{
    return reply::isTrue(service.value(QStringLiteral("on"))) ||
           service.value(QStringLiteral("stage")).toString() != QLatin1String("development");
}

// Groups keep the order of their first service, and services keep their input order within a
// group; each service scans the groups found so far. A missing group name groups under the empty
// string.
QList<std::pair<QString, QList<QJsonObject>>> serviceGroups(const QList<QJsonObject> &services)
{
    QList<std::pair<QString, QList<QJsonObject>>> groups;
    for (const QJsonObject &service : services) {
        const QString group = textOf(service, QStringLiteral("group"));
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&group](const auto &entry) { return entry.first == group; });
        if (found == groups.end()) {
            groups.append({group, {service}});
        } else {
            found->second.append(service);
        }
    }
    return groups;
}

QString requestLine(const QJsonObject &request)
{
    return joinedParts({requestCost(request), label(request, QStringLiteral("kind")),
                        textOf(request, QStringLiteral("vendor"))});
}

QString askedLine(const QJsonObject &request)
{
    return joinedParts({t(QStringLiteral("asked by")) + QStringLiteral(" ") +
                            textOf(request, QStringLiteral("by")),
                        textOf(request, QStringLiteral("at"))});
}

// A missing price adds nothing, a price of exactly 0 reads "free", and others show the amount and
// the unit label.
QString serviceLine(const QJsonObject &service)
{
    QStringList parts;
    if (const std::optional<double> price = numberField(service, QStringLiteral("price"))) {
        parts << (*price == 0
                      ? t(QStringLiteral("free"))
                      : inr(*price) + QStringLiteral(" ") + label(service, QStringLiteral("unit")));
    }
    // A null users field is skipped, like a missing one.
    if (service.contains(QStringLiteral("users")) &&
        !service.value(QStringLiteral("users")).isNull()) {
        parts << t(QStringLiteral("Users")) + QStringLiteral(": ") +
                     textOf(service, QStringLiteral("users"));
    }
    const QString stageLabel = label(service, QStringLiteral("stage_label"));
    // Live services show no stage; other stages show only a non-empty label.
    if (service.value(QStringLiteral("stage")).toString() != QLatin1String("live") &&
        !stageLabel.isEmpty()) {
        parts << stageLabel;
    }
    // Free apps show no commission; others always do, as 0% when the rate is not a number.
    if (!isFreeApp(service)) {
        parts << t(QStringLiteral("Affiliate commission")) + QStringLiteral(": ") +
                     percent(service.value(QStringLiteral("rate_pct")));
    }
    return joinedParts(parts);
}

QString renewalLine(const QJsonObject &renewal)
{
    // A missing amount shows as inr(0).
    return inr(numberField(renewal, QStringLiteral("amount")).value_or(0)) + partSeparator() +
           t(QStringLiteral("due")) + QStringLiteral(" ") + textOf(renewal, QStringLiteral("due"));
}

QString decidedLine(const QJsonObject &request)
{
    const QString said = textOf(request, QStringLiteral("note"));
    return joinedParts(
        {requestCost(request), label(request, QStringLiteral("status_label")),
         said.isEmpty() ? QString() : QStringLiteral("“") + said + QStringLiteral("”")});
}

QString logLine(const QJsonObject &entry)
{
    return joinedParts({label(entry, QStringLiteral("kind")), textOf(entry, QStringLiteral("by")),
                        textOf(entry, QStringLiteral("at"))});
}

QString appName(const QJsonObject &apps, const QString &id)
{
    // A missing app reads as an empty object, so the name falls back to the id; the emoji and a
    // space come first even when the emoji is empty.
    const QJsonObject app = reply::objectOrEmpty(apps.value(id));
    const QString name = textOf(app, QStringLiteral("name"));
    return textOf(app, QStringLiteral("emoji")) + QStringLiteral(" ") +
           t(name.isEmpty() ? readableText(id, 200) : name);
}

QString dayMonthYear(const QString &date)
{
    // Turns "YYYY-MM-DD" into "DD-MM-YYYY"; anything that does not split into exactly three parts
    // comes back unchanged.
    QStringList parts = date.split(QLatin1Char('-'));
    if (parts.size() != 3) {
        return date;
    }
    std::reverse(parts.begin(), parts.end());
    return parts.join(QLatin1Char('-'));
}

QString fullAccessEnd(const QJsonValue &full)
{
    // Null or missing shows a dash, "open" shows the translated no-end text, and anything else is
    // read as a date.
    if (full.isUndefined() || full.isNull()) {
        return QStringLiteral("—");
    }
    const QString text = readableText(reply::textForm(full), 200);
    if (text == QLatin1String("open")) {
        return t(QStringLiteral("course (no end)"));
    }
    return dayMonthYear(text);
}

QString accessStatus(const QJsonObject &access)
{
    QStringList parts;
    const QJsonValue full = access.value(QStringLiteral("full"));
    // Whole-app access hides the feature count; the features list is counted only when there is no
    // "full" entry.
    if (!full.isUndefined() && !full.isNull()) {
        parts.append(t(QStringLiteral("whole app until")) + QStringLiteral(" ") +
                     fullAccessEnd(full));
    } else {
        const QJsonArray features = reply::listOrEmpty(access.value(QStringLiteral("features")));
        if (!features.isEmpty()) {
            parts.append(countedNoun(features.size(), t(QStringLiteral("feature")),
                                     t(QStringLiteral("features"))));
        }
    }
    // Courses are always listed after either, and non-object entries are skipped; with nothing at
    // all it reads "nothing open".
    for (const auto &course : reply::listOrEmpty(access.value(QStringLiteral("courses")))) {
        if (course.isObject()) {
            parts.append(t(QStringLiteral("course")) + QStringLiteral(" ") +
                         t(textOf(course.toObject(), QStringLiteral("level"))));
        }
    }
    return parts.isEmpty() ? t(QStringLiteral("nothing open")) : joinedParts(parts);
}

QString grantSubtitle(const QJsonObject &grant)
{
    const QJsonValue pct = grant.value(QStringLiteral("discount_pct"));
    // Only a numeric discount of exactly 100 reads "Free"; other values show their text followed
    // by "% off".
    QString text = pct.isDouble() && pct.toDouble() == 100
                       ? t(QStringLiteral("Free"))
                       : textOf(grant, QStringLiteral("discount_pct")) + QStringLiteral("% ") +
                             t(QStringLiteral("off"));
    const QString features = textOf(grant, QStringLiteral("features"));
    // A features value of "all" adds nothing to the subtitle.
    if (features != QLatin1String("all")) {
        text += partSeparator() + features;
    }
    text += partSeparator() + dayMonthYear(textOf(grant, QStringLiteral("starts"))) +
            QStringLiteral(" → ") + dayMonthYear(textOf(grant, QStringLiteral("ends")));
    // Inactive grants get "(not started)" after the date range, and a note goes on its own line.
    if (!reply::isTrue(grant.value(QStringLiteral("active")))) {
        text += QStringLiteral(" (") + t(QStringLiteral("not started")) + QStringLiteral(")");
    }
    const QString note = textOf(grant, QStringLiteral("note"));
    if (!note.isEmpty()) {
        text += QLatin1Char('\n') + note;
    }
    return text;
}

QString levelSubtitle(const QJsonObject &level)
{
    QStringList tracks;
    // Level 2 lists one entry per key of the "level2" object, in QJsonObject's sorted key order; a
    // key named "level2" itself reads as "any track". The result is always three lines: Level 1,
    // Level 2, Full.
    const QJsonObject level2 = reply::objectOrEmpty(level.value(QStringLiteral("level2")));
    for (auto it = level2.constBegin(); it != level2.constEnd(); ++it) {
        const QString track = it.key() == QLatin1String("level2") ? t(QStringLiteral("any track"))
                                                                  : readableText(it.key(), 200);
        tracks.append(track + QStringLiteral(": ") + texts(it.value()).join(QStringLiteral(", ")));
    }
    return t(QStringLiteral("Level 1")) + QStringLiteral(": ") +
           texts(level.value(QStringLiteral("starter"))).join(QStringLiteral(", ")) +
           QLatin1Char('\n') + t(QStringLiteral("Level 2")) + QStringLiteral(": ") +
           tracks.join(partSeparator()) + QLatin1Char('\n') + t(QStringLiteral("Full")) +
           QStringLiteral(": ") + t(QStringLiteral("whole app"));
}

// Uses the same query encoding as usersPath.
QString appAccessPath(const QString &query)
{
    return searchPath(QStringLiteral("/app-access"), query);
}

} // namespace admin
