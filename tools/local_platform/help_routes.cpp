/*
 * Serves the help hub: the topic file as stored, a question route that answers by matching words
 * against topic titles and tags, and a ticket route that numbers complete tickets. The question
 * and ticket routes share one HelpDesk made per registration. Together they count toward a single
 * burst limit and draw ticket numbers from one counter. Every request to either route passes
 * through admit before its body is read.
 */
#include "replies.h"
#include "routes.h"
#include "sample_data.h"

#include <QDateTime>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

// More questions or tickets than this within the window get 429, as the real desk limits
// bursts; a run can show the "Too many requests" texts by asking quickly.
constexpr int kBurstLimit = 5;
// One minute, in milliseconds.
constexpr qint64 kBurstWindowMs = 60 * 1000;

// State shared by the question and ticket handlers; after each admit, recent holds only times
// inside the window.
struct HelpDesk
{
    QList<qint64> recent; // times of the recent questions and tickets
    // First number handed out; it rises by one per accepted ticket.
    int nextTicket = 1001;

    // Records one request; false when it is one too many.
    bool admit()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Old times are dropped before counting, so the limit slides: with five requests at
        // seconds 0 to 4, a sixth at second 30 is refused and one at second 61 is admitted again.
        recent.removeIf([now](qint64 at) { return now - at > kBurstWindowMs; });
        // A refused request is not recorded, so refusals do not push back the moment the oldest
        // time expires.
        if (recent.size() >= kBurstLimit) {
            return false;
        }
        recent.append(now);
        return true;
    }
};

QHttpServerResponse tooMany()
{
    return jsonReply({{QStringLiteral("error"), QStringLiteral("too many requests")}},
                     QHttpServerResponse::StatusCode::TooManyRequests);
}

QJsonObject bodyOf(const QHttpServerRequest &request)
{
    return QJsonDocument::fromJson(request.body()).object();
}

QJsonArray topicsOf(const Sample &sample)
{
    // A missing or non-array "topics" field gives an empty array, and the answer then names no
    // topics.
    return sample.object(QStringLiteral("help.hub.json")).value(QStringLiteral("topics")).toArray();
}

// How many of the question's words a topic's title and tags hold.
int score(const QJsonObject &topic, const QStringList &words)
{
    // Title and tags are joined by spaces and lowered once. Each question word scores one point if
    // it appears anywhere as a substring, so "pay" scores on "payments" and a word repeated in the
    // question scores twice.
    QString haystack = topic.value(QStringLiteral("title")).toString();
    for (const QJsonValue &tag : topic.value(QStringLiteral("tags")).toArray()) {
        haystack += QLatin1Char(' ') + tag.toString();
    }
    haystack = haystack.toLower();
    return int(std::count_if(words.cbegin(), words.cend(),
                             [&](const QString &word) { return haystack.contains(word); }));
}

// A written answer naming the two topics that fit the question best (the first two when
// nothing fits), with the bold marks a real answer carries.
QJsonObject answerFor(const QJsonArray &topics, const QString &question)
{
    static const QRegularExpression notWord(QStringLiteral("[^\\w]+"));
    QStringList words = question.toLower().split(notWord, Qt::SkipEmptyParts);
    words.removeIf([](const QString &word) { return word.size() < 3; });
    QList<QPair<int, QJsonObject>> ranked;
    for (const QJsonValue &value : topics) {
        ranked.append({score(value.toObject(), words), value.toObject()});
    }
    // Highest score comes first, and stable_sort keeps file order among equal scores, which is why
    // a question matching nothing names the first two topics.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QJsonArray sources;
    QStringList titles;
    // Takes at most two topics, or fewer if the file holds fewer.
    for (qsizetype i = 0; i < ranked.size() && sources.size() < 2; ++i) {
        const QJsonObject &topic = ranked.at(i).second;
        const QString title = topic.value(QStringLiteral("title")).toString();
        sources.append(QJsonObject{{QStringLiteral("id"), topic.value(QStringLiteral("id"))},
                                   {QStringLiteral("title"), title}});
        titles.append(title);
    }
    QString answer =
        QStringLiteral("Here is what helps with that. Start with **%1**").arg(titles.value(0));
    if (titles.size() > 1) {
        answer += QStringLiteral(", then read **%1**").arg(titles.at(1));
    }
    answer += QStringLiteral(". Press a topic below to open it.");
    return {{QStringLiteral("answer"), answer}, {QStringLiteral("sources"), sources}};
}

} // namespace

void addHelpRoutes(QHttpServer &server, const Sample &sample)
{
    // One desk per call, kept alive by the shared pointer both handlers capture.
    auto desk = std::make_shared<HelpDesk>();
    server.route(QStringLiteral("/api/v1/help/app/hub"), QHttpServerRequest::Method::Get,
                 [&sample] {
                     const std::optional<QByteArray> bytes = sample.bytes("help.hub.json");
                     // The file's bytes go out unchanged, or a not-found reply when the file is
                     // absent.
                     return bytes ? jsonBytesReply(*bytes) : notFoundReply();
                 });
    server.route(QStringLiteral("/api/v1/help/ask"), QHttpServerRequest::Method::Post,
                 [&sample, desk](const QHttpServerRequest &request) {
                     if (!desk->admit()) {
                         return tooMany();
                     }
                     const QString question =
                         bodyOf(request).value(QStringLiteral("question")).toString();
                     return jsonReply(answerFor(topicsOf(sample), question));
                 });
    server.route(
        QStringLiteral("/api/v1/help/ticket"), QHttpServerRequest::Method::Post,
        [desk](const QHttpServerRequest &request) {
            if (!desk->admit()) {
                return tooMany();
            }
            const QJsonObject body = bodyOf(request);
            // Contact and message must both hold something other than whitespace; a rejected
            // ticket has still used up one admit.
            const bool complete =
                !body.value(QStringLiteral("contact")).toString().trimmed().isEmpty() &&
                !body.value(QStringLiteral("message")).toString().trimmed().isEmpty();
            if (!complete) {
                return jsonReply({{QStringLiteral("ok"), false},
                                  {QStringLiteral("error"), QStringLiteral("contact and message")}},
                                 QHttpServerResponse::StatusCode::BadRequest);
            }
            // The counter is read and then incremented, so the first ticket gets 1001 and the next
            // 1002.
            return jsonReply(
                {{QStringLiteral("ok"), true}, {QStringLiteral("ticket_id"), desk->nextTicket++}});
        });
}
