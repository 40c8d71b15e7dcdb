/*
 * Turns an HTTP exchange into a Result by checking, in order, that a reply came, then its status,
 * strict UTF-8, JSON parsing and the top-level type, and the first failure sets the outcome. The
 * body, text and JSON are still filled in as far as they decode, even when the status is refused.
 */
#include "platform/fetch.h"

#include "platform/clock.h"
#include "platform/reply_reader.h"
#include "platform/services.h"

#include <QUrlQuery>

namespace fetch {

namespace {

bool accepted(const Request &request, int status)
{
    // With anySuccess a 201 or 204 passes; without it only exactly 200 does.
    return request.anySuccess ? status >= 200 && status < 300 : status == 200;
}

bool hasShape(Expect expect, const QJsonValue &value)
{
    switch (expect) {
    case Expect::Object:
        return value.isObject();
    case Expect::List:
        return value.isArray();
    default:
        // Json accepts any parsed value; only Object and List constrain the top-level type.
        return true;
    }
}

} // namespace

QCoro::Task<Result> send(Request request)
{
    return send(std::move(request), services::http());
}

QCoro::Task<Result> send(Request request, HttpClient &client)
{
    const HttpRequest &http = request; // the client's part of it
    const HttpResponse response = co_await client.send(http);

    Result result;
    result.errorText = response.errorText;
    if (!response.answered()) {
        result.outcome =
            response.failure == HttpFailure::Timeout ? Outcome::Timeout : Outcome::Network;
        co_return result;
    }
    result.status = response.status;
    result.body = response.body;
    const bool statusOk = accepted(request, response.status);
    // Bytes skips decoding altogether, so a picture with a refused status ends as HttpStatus with
    // its body kept.
    if (request.expect == Expect::Bytes) {
        result.outcome = statusOk ? Outcome::Ok : Outcome::HttpStatus;
        co_return result;
    }
    const std::optional<QString> text = reply::decodeUtf8(response.body);
    std::optional<QJsonValue> json;
    if (text) {
        result.text = *text;
        if (request.expect != Expect::Text) {
            json = reply::parseJson(*text);
            result.json = json.value_or(QJsonValue());
        }
    }
    // The status is judged first, so a 404 with valid JSON ends as HttpStatus while result.json
    // still holds that JSON.
    if (!statusOk) {
        result.outcome = Outcome::HttpStatus;
    } else if (!text) {
        result.outcome = Outcome::NotUtf8;
    } else if (request.expect == Expect::Text) {
        result.outcome = Outcome::Ok;
    } else if (!json) {
        result.outcome = Outcome::NotJson;
    } else {
        result.outcome = hasShape(request.expect, result.json) ? Outcome::Ok : Outcome::WrongShape;
    }
    co_return result;
}

QUrl withMinuteStamp(const QUrl &url)
{
    // Whole minutes since the epoch, so 12:00:00 and 12:00:59 give the same stamp and 12:01:00
    // gives the next one.
    const qint64 minutes = services::clock().now().toSecsSinceEpoch() / 60;
    QUrl stamped = url;
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("t"));
    query.addQueryItem(QStringLiteral("t"), QString::number(minutes));
    stamped.setQuery(query);
    return stamped;
}

} // namespace fetch
