/*
 * Supplies the help pages of the "hub" app. Topics come from the platform's help API, are saved in
 * the device caches, and are replaced by the saved copy or the built-in topics when a fetch fails.
 * keltoHelpSaved gives topics to show at once, and keltoHelpRefresh fetches newer ones and reports
 * a Problem that problemText turns into an English note. shown filters topics by words against
 * searchText, and ask and sendTicket send through post. Texts stay in English until shownText or
 * Note::shown looks them up through rt, and server text passes through unchanged.
 */
#include "services/help.h"

#include "platform/caches.h"
#include "platform/config.h"
#include "platform/fetch.h"
#include "platform/i18n.h"
#include "platform/link_text.h"
#include "platform/pref_keys.h"
#include "platform/preferences.h"
#include "platform/readable_text.h"
#include "platform/reply_reader.h"
#include "platform/services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <chrono>

namespace {

// The topic fetch is the short one, because a failure there still leaves the saved topics on show;
// a question or ticket may wait up to 30 seconds.
constexpr std::chrono::seconds kTopicsTimeout{8};
constexpr std::chrono::seconds kPostTimeout{30};
// A few hundred topics of a few kilobytes each fit well inside these.
constexpr qint64 kMaxTopicsBytes = 2 * 1024 * 1024;
// Bounds the reply to a question or a ticket, read through post.
constexpr qint64 kMaxReplyBytes = 256 * 1024;

// What one page can sensibly show; the rest of a longer list is left out.
constexpr qsizetype kMaxTopics = 2000;
// Each limit cuts one field: list items in texts, answer sources in ask, titles and text ids in
// text and idOf, other fields, the icon, and the ticket number.
constexpr qsizetype kMaxListItems = 40;
constexpr qsizetype kMaxSources = 20;
constexpr qsizetype kMaxTitleChars = 300;
constexpr qsizetype kMaxTextChars = 2000;
constexpr qsizetype kMaxAnswerChars = 8000;
constexpr qsizetype kMaxIconChars = 16;
constexpr qsizetype kMaxTicketIdChars = 64;

// Each refresh note says what is shown instead; kNoInternet is also an answer to a question that
// got no reply.
const QString kNoInternet = QStringLiteral("No internet — showing the help saved on this device.");
const QString kServerError = QStringLiteral(
    "The help server could not send the help right now — showing the help saved on this device.");
const QString kUnreadable = QStringLiteral(
    "The help server's reply could not be read — showing the help saved on this device.");
const QString kNotSaved =
    QStringLiteral("Could not save the help on this device — showing what was just fetched.");
const QString kAnswerServerError =
    QStringLiteral("The help server could not answer right now — please try again later.");
const QString kAnswerUnreadable =
    QStringLiteral("The help server's reply could not be read — please try again later.");
const QString kTooMany = QStringLiteral("Too many requests — please try again later.");
const QString kCouldNotSend = QStringLiteral("Could not send — please try again.");
const QString kNeedContact =
    QStringLiteral("Please write your message and a phone number or email.");
// Note::shown puts the ticket number after this text, separated by a space.
const QString kThanks =
    QStringLiteral("Thank you — we will reply on your phone or email. Ticket no.");

// The path is appended as it stands, so "ask" gives the base URL plus "/api/v1/help/ask".
QString helpAddress(const QString &path)
{
    return platformBaseUrl() + QStringLiteral("/api/v1/help/") + path;
}

// A text id is cut to 64 readable characters. A number inside 0 to 999,999,999,999,999 becomes its
// digits, so 4821 gives "4821". Anything else, including a negative number, gives an empty id.
QString ticketIdOf(const QJsonValue &value)
{
    if (value.isString()) {
        return readableText(value.toString(), kMaxTicketIdChars);
    }
    if (value.isDouble()) {
        if (const auto number = reply::integerWithin(value, 0, 999'999'999'999'999)) {
            return QString::number(*number);
        }
    }
    return {};
}

// The reply's answer with the server's bold marks taken out.
QString answerOf(const QJsonObject &reply)
{
    const QJsonValue answer = reply.value(QStringLiteral("answer"));
    // A reply object without a text "answer" yields an empty answer, not a problem.
    QString text = answer.isString() ? answer.toString() : QString();
    // The marks go before the cut, so they do not count against the 8000 characters.
    text.remove(QStringLiteral("**"));
    return readableText(text, kMaxAnswerChars);
}

// The limit counts the objects kept: elements that are not objects are skipped without using up
// the limit, and a value that is not an array gives an empty list.
QList<QJsonObject> objectsOf(const QJsonValue &value, qsizetype limit)
{
    QList<QJsonObject> objects;
    const QJsonArray list = reply::listOrEmpty(value);
    for (const auto &element : list) {
        if (objects.size() >= limit) {
            break;
        }
        if (element.isObject()) {
            objects.append(element.toObject());
        }
    }
    return objects;
}

} // namespace

QList<KeltoHelpTopic> keltoHelpSaved()
{
    // A cached text that decodes to no topics, whether unreadable or an empty list, falls back to
    // the built-in topics, just as a missing cache does.
    if (const auto saved = services::caches().text(prefkeys::helpTopics)) {
        QList<KeltoHelpTopic> topics = keltoHelp::decode(*saved);
        if (!topics.isEmpty()) {
            return topics;
        }
    }
    return keltoHelp::builtInTopics();
}

QCoro::Task<keltoHelp::Refreshed> keltoHelpRefresh()
{
    using keltoHelp::Problem;
    fetch::Request request;
    request.url = QUrl(platformBaseUrl() + QStringLiteral("/api/v1/help/app/hub"));
    request.timeout = kTopicsTimeout;
    request.maxBodyBytes = kMaxTopicsBytes;
    request.expect = fetch::Expect::Json;
    const fetch::Result reply = co_await fetch::send(request);
    // Timeouts and network failures read as no internet, a refused status as a server error, and
    // any body that cannot be read as unreadable.
    switch (reply.outcome) {
    case fetch::Outcome::Ok:
        break;
    case fetch::Outcome::Timeout:
    case fetch::Outcome::Network:
        co_return keltoHelp::Refreshed{std::nullopt, Problem::NoInternet};
    case fetch::Outcome::HttpStatus:
        co_return keltoHelp::Refreshed{std::nullopt, Problem::ServerError};
    case fetch::Outcome::NotUtf8:
    case fetch::Outcome::NotJson:
    case fetch::Outcome::WrongShape:
        co_return keltoHelp::Refreshed{std::nullopt, Problem::Unreadable};
    }
    // The topics are decoded from the reply's text the same way as the cache, so both paths keep
    // the same limits.
    QList<KeltoHelpTopic> topics = keltoHelp::decode(reply.text);
    if (topics.isEmpty()) {
        // A list without topics came from the help server; anything else is no help list.
        const QJsonValue list = reply.json.isObject()
                                    ? reply.json.toObject().value(QStringLiteral("topics"))
                                    : reply.json;
        // For example, {"topics": []} reports ServerError, while {"items": [...]} reports
        // Unreadable.
        const Problem problem = list.isArray() ? Problem::ServerError : Problem::Unreadable;
        co_return keltoHelp::Refreshed{std::nullopt, problem};
    }
    // Only the kept objects, at most kMaxTopics, are written back, so the cache holds the trimmed
    // list.
    QJsonArray saved;
    for (const KeltoHelpTopic &topic : std::as_const(topics)) {
        saved.append(topic);
    }
    // A failed save still hands back the fetched topics, with NotSaved explaining why the next
    // start shows older help.
    if (!services::caches().setText(prefkeys::helpTopics, reply::compact(saved))) {
        co_return keltoHelp::Refreshed{std::move(topics), Problem::NotSaved};
    }
    co_return keltoHelp::Refreshed{std::move(topics), Problem::None};
}

namespace keltoHelp {

QString problemText(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::NoInternet:
        return kNoInternet;
    case Problem::ServerError:
        return kServerError;
    case Problem::Unreadable:
        return kUnreadable;
    case Problem::NotSaved:
        return kNotSaved;
    }
    // An enum value outside the cases gives no note.
    return {};
}

QList<KeltoHelpTopic> decode(const QString &text)
{
    const std::optional<QJsonValue> json = reply::parseJson(text);
    if (!json) {
        return {};
    }
    // Both a bare array and an object with a "topics" array are accepted.
    const QJsonValue list =
        json->isObject() ? json->toObject().value(QStringLiteral("topics")) : *json;
    if (!list.isArray()) {
        return {};
    }
    return objectsOf(list, kMaxTopics);
}

QCoro::Task<std::optional<PostReply>> post(const QString &path, const QJsonObject &body)
{
    fetch::Request request;
    request.url = QUrl(helpAddress(path));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.timeout = kPostTimeout;
    request.maxBodyBytes = kMaxReplyBytes;
    request.expect = fetch::Expect::Object;
    const fetch::Result reply = co_await fetch::send(request);
    // The status is the caller's to judge, and so is a body that is no JSON object.
    if (!reply.answered()) {
        // Only a missing reply gives nothing. A refused status with any body still returns a
        // PostReply, and the caller judges its status and shape.
        co_return std::nullopt;
    }
    // Named first: GCC 12 mishandles a braced temporary in a co_return of this shape.
    const PostReply got{reply.status, reply.object(), reply.json.isObject()};
    co_return got;
}

QString shownText(const QString &text)
{
    // Built once, on the first call, from the built-in texts.
    static const QSet<QString> own = [] {
        const QStringList list = builtInTexts();
        return QSet<QString>(list.cbegin(), list.cend());
    }();
    return own.contains(text) ? rt(text) : text;
}

QString idOf(const QJsonObject &object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    if (id.isString()) {
        // A text id is cut like a title, a number id keeps its text form, and any other type gives
        // an empty id.
        return readableText(id.toString(), kMaxTitleChars);
    }
    if (id.isDouble()) {
        return reply::textForm(id);
    }
    return {};
}

QString text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString()) {
        return {};
    }
    // Only "title" gets the shorter limit; every other key gets kMaxTextChars.
    const bool title = key == QLatin1String("title");
    return readableText(value.toString(), title ? kMaxTitleChars : kMaxTextChars);
}

QStringList texts(const QJsonObject &object, const QString &key)
{
    QStringList list;
    const QJsonArray elements = reply::listOrEmpty(object.value(key));
    for (const auto &element : elements) {
        // The cap counts kept strings; elements that are not strings are skipped.
        if (list.size() >= kMaxListItems) {
            break;
        }
        if (element.isString()) {
            list.append(readableText(element.toString(), kMaxTextChars));
        }
    }
    return list;
}

QString icon(const KeltoHelpTopic &topic)
{
    // The icon is trimmed, then cut to 16 characters; an empty result gives the book emoji.
    const QString icon = readableText(text(topic, QStringLiteral("icon")).trimmed(), kMaxIconChars);
    return icon.isEmpty() ? QStringLiteral("📘") : icon;
}

QStringList searchWords(const QString &query)
{
    // Lower-cased and split on runs of whitespace, so "  Wi-Fi  Reset " gives ["wi-fi", "reset"],
    // and a blank query gives no words.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return query.toLower().split(blanks, Qt::SkipEmptyParts);
}

QString searchText(const KeltoHelpTopic &topic)
{
    QStringList parts = {text(topic, QStringLiteral("title")),
                         text(topic, QStringLiteral("summary")),
                         text(topic, QStringLiteral("purpose"))};
    parts += texts(topic, QStringLiteral("tags"));
    parts += texts(topic, QStringLiteral("steps"));
    // A built-in topic on show in another language is found by the words on screen too.
    const qsizetype english = parts.size();
    for (qsizetype i = 0; i < english; ++i) {
        const QString shown = shownText(parts.at(i));
        if (shown != parts.at(i)) {
            parts.append(shown);
        }
    }
    // Parts are joined by spaces and lower-cased. Since a search word holds no blanks, it never
    // matches across two parts.
    return parts.join(QLatin1Char(' ')).toLower();
}

QList<KeltoHelpTopic> shown(const QList<KeltoHelpTopic> &topics, const QString &query,
                            const std::optional<QString> &focusId, const QStringList *haystacks)
{
    const QStringList words = searchWords(query);
    QList<KeltoHelpTopic> matching;
    for (qsizetype i = 0; i < topics.size(); ++i) {
        const KeltoHelpTopic &topic = topics.at(i);
        // With no words every topic matches, because all_of over an empty list is true, and no
        // haystack is built. A given haystacks list must line up with topics index by index.
        const QString haystack = words.isEmpty() ? QString()
                                 : haystacks     ? haystacks->at(i)
                                                 : searchText(topic);
        const bool all = std::all_of(words.cbegin(), words.cend(),
                                     [&](const QString &word) { return haystack.contains(word); });
        if (all) {
            matching.append(topic);
        }
    }
    if (!focusId) {
        return matching;
    }
    // Topics whose id equals focusId move to the front; both groups keep their order.
    QList<KeltoHelpTopic> ordered;
    QList<KeltoHelpTopic> others;
    for (const KeltoHelpTopic &topic : std::as_const(matching)) {
        (idOf(topic) == *focusId ? ordered : others).append(topic);
    }
    return ordered + others;
}

QString Note::shown() const
{
    const QString translated = rt(english);
    // For a ticket this gives the translated thanks, a space, then the ticket number.
    return suffix.isEmpty() ? translated : translated + QLatin1Char(' ') + suffix;
}

} // namespace keltoHelp

namespace keltoHelp {

QCoro::Task<Answer> ask(QString question)
{
    // The question carries the app's current language.
    const QJsonObject body{{QStringLiteral("app"), QStringLiteral("hub")},
                           {QStringLiteral("question"), question},
                           {QStringLiteral("lang"), appLang().value()}};
    const std::optional<PostReply> reply = co_await post(QStringLiteral("ask"), body);
    // Each failure says what it was: a refused or missing connection, the server's own error
    // or a reply that came but cannot be read.
    if (!reply) {
        // A 429 is checked before the shape of the reply. A body that is not an object reads as
        // unreadable under a 2xx status and as a server error otherwise. An object reply is read
        // as an answer whatever its status.
        co_return Answer{kNoInternet, {}, true};
    }
    if (reply->status == 429) {
        co_return Answer{kTooMany, {}, true};
    }
    if (!reply->isObject) {
        const bool success = reply->status >= 200 && reply->status < 300;
        co_return Answer{success ? kAnswerUnreadable : kAnswerServerError, {}, true};
    }
    co_return Answer{answerOf(reply->object),
                     objectsOf(reply->object.value(QStringLiteral("sources")), kMaxSources), false};
}

QCoro::Task<Note> sendTicket(QString name, QString contact, QString message)
{
    // Contact and message must hold more than blanks; the name may be empty.
    const QString from = contact.trimmed();
    const QString words = message.trimmed();
    if (from.isEmpty() || words.isEmpty()) {
        co_return Note{kNeedContact, {}};
    }
    const QJsonObject body{{QStringLiteral("app"), QStringLiteral("hub")},
                           {QStringLiteral("name"), name.trimmed()},
                           {QStringLiteral("contact"), from},
                           {QStringLiteral("message"), words}};
    const std::optional<PostReply> reply = co_await post(QStringLiteral("ticket"), body);
    if (!reply) {
        co_return Note{kCouldNotSend, {}};
    }
    // An "ok" true wins over any status; a 429 is checked only after it, and every other reply
    // gives kCouldNotSend.
    if (reply::isTrue(reply->object.value(QStringLiteral("ok")))) {
        co_return Note{kThanks, ticketIdOf(reply->object.value(QStringLiteral("ticket_id")))};
    }
    if (reply->status == 429) {
        co_return Note{kTooMany, {}};
    }
    co_return Note{kCouldNotSend, {}};
}

} // namespace keltoHelp
