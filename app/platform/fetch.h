#pragma once

#include "platform/http_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

// The one way a reply from outside becomes data: request → send → status → strict UTF-8 →
// JSON → top-level type. Every reader of the platform goes through it, so a reply of any shape
// fails in the same, tested way.
namespace fetch {

// What the body must be for the fetch to succeed.
enum class Expect {
    Bytes,  // any bytes (pictures)
    Text,   // strict UTF-8
    Json,   // any JSON value
    Object, // a JSON object
    List,   // a JSON list
};

enum class Outcome {
    Ok,
    Timeout,    // the total time ran out
    Network,    // no reply: refused, DNS, TLS, aborted, body over its limit
    HttpStatus, // a reply with a status the request does not accept
    NotUtf8,    // the body is not valid UTF-8
    NotJson,    // the body is not JSON
    WrongShape, // JSON, but not the expected top-level type
};

// A request of the client, plus what the reply must be. Its body limit defaults to 1 MiB: every
// reply has a limit fitting what it carries, and a longer body is a failed request.
struct Request : HttpRequest
{
    Request() { maxBodyBytes = 1024 * 1024; }

    Expect expect = Expect::Object;
    // Accept any 2xx status instead of exactly 200 (service calls that answer 201 or 204).
    bool anySuccess = false;
};

struct Result
{
    Outcome outcome = Outcome::Network;
    int status = 0;    // 0 when no reply came
    QByteArray body;   // as received
    QString text;      // the decoded body, when it was UTF-8
    QJsonValue json;   // the parsed body, when it was JSON (also for refused statuses)
    QString errorText; // the network layer's reason, for logs

    bool ok() const { return outcome == Outcome::Ok; }
    bool answered() const { return status != 0; }
    QJsonObject object() const { return json.toObject(); }
    QJsonArray list() const { return json.toArray(); }
};

// Sends the request through `client` and reads the reply as `expect` says. The JSON of a
// refused status is still decoded, so service clients can read its error text.
QCoro::Task<Result> send(Request request, HttpClient &client);
// The same through the app's own client.
QCoro::Task<Result> send(Request request);

// The address with a "t" query item that changes once a minute: gets past caches between us
// and the server without defeating them within the minute.
QUrl withMinuteStamp(const QUrl &url);

} // namespace fetch
