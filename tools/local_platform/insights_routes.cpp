/*
 * Produces an insights dashboard for the signed-in user: findings with suggested steps, pillar
 * cards of figures, and a breakdown of spending by head. All numbers come from the chosen range of
 * 7, 30 or 90 days through fixed weekly rates. The only stored state is which findings each user
 * has closed. The act route adds a finding key to that user's set in Accounts::closed, and later
 * dashboards for the same user leave that finding out. Each label comes in English or Hindi,
 * chosen per request by the lang query value.
 */
#include "accounts.h"
#include "replies.h"
#include "routes.h"

#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <cmath>

namespace {

// One text in English and Hindi; other languages get the English.
struct Text
{
    // UTF-8 text shown when Hindi is not requested.
    const char *en;
    const char *hi;
    // Decodes as UTF-8 because the Hindi literals are not Latin-1.
    QString in(bool hindi) const { return QString::fromUtf8(hindi ? hi : en); }
};

// "₹" and the amount with Indian digit grouping (12,34,567).
QString inr(double amount)
{
    // Rounds to whole rupees first. The last three digits stay as one group, then pairs are peeled
    // off the left part: 1234567 gives "567", then "34,567", then "12,34,567", while 999 stays
    // "999".
    QString digits = QString::number(qint64(std::llround(amount)));
    QString grouped = digits.right(3);
    digits.chop(3);
    while (!digits.isEmpty()) {
        grouped.prepend(digits.right(2) + QLatin1Char(','));
        digits.chop(2);
    }
    return QStringLiteral("₹") + grouped;
}

// One figure card; passing QJsonValue::Undefined for change or good leaves that field out of the
// JSON.
QJsonObject tile(const Text &label, const QJsonValue &now, const QJsonValue &change,
                 const QJsonValue &good, bool hindi)
{
    QJsonObject object{{QStringLiteral("label"), label.in(hindi)}, {QStringLiteral("now"), now}};
    if (!change.isUndefined()) {
        object.insert(QStringLiteral("change"), change);
    }
    if (!good.isUndefined()) {
        object.insert(QStringLiteral("good"), good);
    }
    return object;
}

// One pillar with its icon, localized name, link and cards; key and url are read as Latin-1, while
// the icon is decoded as UTF-8.
QJsonObject pillar(const char *key, const char *icon, const Text &name, const char *url,
                   const QJsonArray &cards, bool hindi)
{
    return {{QStringLiteral("key"), QString::fromLatin1(key)},
            {QStringLiteral("icon"), QString::fromUtf8(icon)},
            {QStringLiteral("name"), name.in(hindi)},
            {QStringLiteral("url"), QString::fromLatin1(url)},
            {QStringLiteral("cards"), cards}};
}

// Believable figures for the last `days` days: the longer the range, the larger the totals
// and the calmer the changes against the days before.
QJsonObject insightsFor(const QString &name, int days, bool hindi, const QSet<QString> &closed)
{
    // The rates below are per week, so 30 days means 30 / 7 ≈ 4.29 weeks.
    const double weeks = days / 7.0;
    // Selects the column of the change arrays: 0 for 7 days, 1 for 30, and 2 for anything else,
    // which the route only ever sends as 90.
    const int pick = days == 7 ? 0 : days == 30 ? 1 : 2;
    const double spendChange[] = {18, 9.5, -4};
    const double incomeChange[] = {0, 3, 6.5};
    const double sleepChange[] = {-12, -5, 2};
    // A weekly income of 21000 scaled to the range: 30 days gives 90000 and 90 days about 270000.
    // Spends take 78 percent of income, or 71 percent for 90 days, so 30 days spend 70200.
    const double income = 21000 * weeks;
    const double spends = income * (pick == 2 ? 0.71 : 0.78);

    QJsonArray findings;
    // Appends one finding unless the user has closed its key.
    const auto finding = [&](const char *key, const char *level, const Text &levelText,
                             const Text &title, const Text &step, const char *url) {
        if (closed.contains(QString::fromLatin1(key))) {
            return;
        }
        findings.append(QJsonObject{{QStringLiteral("key"), QString::fromLatin1(key)},
                                    {QStringLiteral("level"), QString::fromLatin1(level)},
                                    {QStringLiteral("level_text"), levelText.in(hindi)},
                                    {QStringLiteral("title"), title.in(hindi)},
                                    {QStringLiteral("step"), step.in(hindi)},
                                    {QStringLiteral("url"), QString::fromLatin1(url)}});
    };
    const Text alert{"NEEDS ACTION", "तुरंत ध्यान दें"};
    const Text watch{"KEEP AN EYE", "नज़र रखें"};
    const Text good{"GOING WELL", "अच्छा चल रहा है"};
    // The food alert appears only for the 7- and 30-day ranges, the ones where the spend change is
    // positive.
    if (pick < 2) {
        finding("spend-food", "alert", alert,
                {"Food and eating out cost more than the days before",
                 "खाने और बाहर खाने पर पिछले दिनों से ज़्यादा खर्च हुआ"},
                {"Set a weekly food budget and note each meal out.",
                 "हर हफ़्ते का खाने का बजट तय करें और बाहर के हर खाने को लिखें।"},
                "/money/budgets");
    }
    finding("sleep-late", "watch", watch,
            {"Evening check-ins came late on most days", "ज़्यादातर दिन शाम की जाँच देर से हुई"},
            {"Pick a fixed check-in time and turn on the reminder.",
             "जाँच का एक तय समय चुनें और रिमाइंडर चालू करें।"},
            "/pillars/health");
    finding("call-family", "watch", watch,
            {"Fewer calls to family than you planned", "परिवार को योजना से कम फ़ोन किए"},
            {"Call one person from your family list this evening.",
             "आज शाम अपनी परिवार सूची में से किसी एक को फ़ोन करें।"},
            "/pillars/relationship");
    finding("meditation-streak", "good", good,
            {"Your morning meditation held every day", "सुबह का ध्यान हर दिन चलता रहा"},
            {"Keep the time; add five minutes when it feels easy.",
             "यही समय बनाए रखें; आसान लगे तो पाँच मिनट बढ़ाएँ।"},
            "/pillars/spirituality");

    // Rounds a weekly-scaled figure to a whole number; 30 days of 9 spend entries a week gives
    // llround(38.6) = 39.
    const auto whole = [](double value) {
        return QJsonValue(qint64(std::llround(value)));
    };
    QJsonArray pillars;
    // Spends count as good only when their change is negative, which holds for the 90-day range
    // alone. The saved share is 100 × (1 − spends / income): 22 percent for 7 or 30 days and 29
    // for 90.
    pillars.append(
        pillar("wealth", "💰", {"Wealth", "धन"}, "/money",
               QJsonArray{tile({"Income", "आमदनी"}, inr(income), incomeChange[pick], true, hindi),
                          tile({"Spends", "खर्च"}, inr(spends), spendChange[pick],
                               spendChange[pick] < 0, hindi),
                          tile({"Saved of income", "आमदनी में से बचत"},
                               QStringLiteral("%1%").arg(std::llround(100 * (1 - spends / income))),
                               pick == 2 ? 7 : -4.5, pick == 2, hindi),
                          tile({"Spend entries", "खर्च की प्रविष्टियाँ"}, whole(9 * weeks),
                               QJsonValue::Undefined, QJsonValue::Undefined, hindi)},
               hindi));
    // Day counts show as "done / days" strings; for 30 days, 0.7 × 30 gives "21 / 30", and only
    // the sleep card's change and flag vary with the range.
    pillars.append(
        pillar("health", "💪", {"Health", "स्वास्थ्य"}, "/pillars/health",
               QJsonArray{tile({"Practice days", "अभ्यास के दिन"},
                               QStringLiteral("%1 / %2").arg(std::llround(days * 0.7)).arg(days), 8,
                               true, hindi),
                          tile({"Sleep before 11 pm", "रात 11 से पहले नींद"},
                               QStringLiteral("%1 / %2").arg(std::llround(days * 0.45)).arg(days),
                               sleepChange[pick], sleepChange[pick] > 0, hindi),
                          tile({"Health reminders done", "पूरे किए स्वास्थ्य रिमाइंडर"}, whole(5 * weeks),
                               0, true, hindi)},
               hindi));
    // The relationship, spirituality, karma and time cards use fixed changes and flags; only their
    // totals follow the range.
    pillars.append(pillar(
        "relationship", "🤝", {"Relationships", "रिश्ते"}, "/pillars/relationship",
        QJsonArray{tile({"Calls to family", "परिवार को फ़ोन"}, whole(3 * weeks), -25, false, hindi),
                   tile({"Time together (hours)", "साथ बिताया समय (घंटे)"}, whole(6 * weeks), 4, true,
                        hindi)},
        hindi));
    pillars.append(
        pillar("spirituality", "🕉️", {"Spirituality", "अध्यात्म"}, "/pillars/spirituality",
               QJsonArray{tile({"Meditation (minutes)", "ध्यान (मिनट)"}, whole(105 * weeks), 12,
                               true, hindi),
                          tile({"Evening check-ins", "शाम की जाँच"},
                               QStringLiteral("%1 / %2").arg(std::llround(days * 0.8)).arg(days),
                               -3.5, false, hindi)},
               hindi));
    pillars.append(pillar("karma", "🌱", {"Karma", "कर्म"}, "/karma",
                          QJsonArray{tile({"Good deeds noted", "दर्ज किए अच्छे कर्म"}, whole(4 * weeks),
                                          15, true, hindi)},
                          hindi));
    pillars.append(pillar(
        "time", "⏱️", {"Time", "समय"}, "/time",
        QJsonArray{tile({"Focused hours", "एकाग्र घंटे"}, whole(14 * weeks), 6, true, hindi),
                   tile({"Tasks done", "पूरे किए काम"}, whole(22 * weeks), -2, false, hindi),
                   tile({"Tasks overdue", "देर वाले काम"}, whole(2 * weeks), 10, false, hindi)},
        hindi));

    // Spending heads, in the same order as shares below.
    const Text heads[] = {{"Rent and home", "किराया और घर"},
                          {"Food and groceries", "खाना और राशन"},
                          {"Travel", "यात्रा"},
                          {"Medicines", "दवाइयाँ"},
                          {"Gifts and giving", "उपहार और दान"}};
    // Fractions of spends per head; for 30 days the first head is 0.42 × 70200 = 29484, shown as
    // "₹29,484".
    const double shares[] = {0.42, 0.31, 0.12, 0.06, 0.04};
    QJsonArray headList;
    for (int i = 0; i < 5; ++i) {
        headList.append(QJsonArray{heads[i].in(hindi), inr(spends * shares[i])});
    }

    return {{QStringLiteral("name"), name},
            {QStringLiteral("used"), true},
            {QStringLiteral("findings"), findings},
            {QStringLiteral("pillars"), pillars},
            {QStringLiteral("heads"), headList}};
}

} // namespace

void addInsightsRoutes(QHttpServer &server, std::shared_ptr<Accounts> accounts)
{
    using Status = QHttpServerResponse::StatusCode;
    server.route(QStringLiteral("/api/v1/insights/me"), QHttpServerRequest::Method::Get,
                 [accounts](const QHttpServerRequest &request) {
                     const QString user = accounts->userOf(request);
                     if (user.isEmpty()) {
                         return jsonReply(
                             {{QStringLiteral("error"), QStringLiteral("Please sign in again.")}},
                             Status::Unauthorized);
                     }
                     const QUrlQuery query = request.query();
                     // A missing or non-numeric days value parses as 0 and, like any value other
                     // than 7 or 90, falls back to 30.
                     int days = query.queryItemValue(QStringLiteral("days")).toInt();
                     days = days == 7 || days == 90 ? days : 30;
                     // Only "hi" selects Hindi; any other or missing lang gives English.
                     const bool hindi =
                         query.queryItemValue(QStringLiteral("lang")) == QLatin1String("hi");
                     // The owner account is labelled "Owner"; every other signed-in user gets the
                     // other fixed display name.
                     const QString name = user == accounts->ownerName ? QStringLiteral("Owner")
                                                                      : QStringLiteral("Asha");
                     // closed.value gives an empty set for a user who has closed nothing, so every
                     // finding for the range is shown.
                     return jsonReply(insightsFor(name, days, hindi, accounts->closed.value(user)));
                 });
    server.route(QStringLiteral("/api/v1/insights/me/act"), QHttpServerRequest::Method::Post,
                 [accounts](const QHttpServerRequest &request) {
                     const QString user = accounts->userOf(request);
                     if (user.isEmpty()) {
                         return jsonReply(
                             {{QStringLiteral("error"), QStringLiteral("Please sign in again.")}},
                             Status::Unauthorized);
                     }
                     // A body that is not a JSON object reads as empty, so action is empty and the
                     // request is refused as unknown.
                     const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
                     const QString action = body.value(QStringLiteral("action")).toString();
                     if (action != QLatin1String("done") && action != QLatin1String("hide")) {
                         return jsonReply(
                             {{QStringLiteral("error"), QStringLiteral("Unknown action.")}},
                             Status::BadRequest);
                     }
                     // "done" and "hide" have the same effect: the key joins the user's set, and a
                     // repeat changes nothing. The set is keyed by user name, so it outlasts
                     // logout and new sessions for as long as the Accounts object lives.
                     accounts->closed[user].insert(body.value(QStringLiteral("key")).toString());
                     return jsonReply({{QStringLiteral("ok"), true}});
                 });
}
