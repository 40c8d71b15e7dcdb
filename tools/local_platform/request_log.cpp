/*
 * Adds an afterRequest hook that appends one compact JSON line per answered request to a file
 * opened for appending. Each line holds the method, path, decoded query, body and status code.
 * Each line is flushed at once, so a test can read the file while the server runs. In a JSON
 * object body, values under secret-looking keys are replaced, while the keys stay.
 */
#include "routes.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// Keys whose values are secrets: the log shows that they came, never what they were.
bool isSecret(const QString &key)
{
    // The match is on substrings for "password" and "token" (e.g. "new_password", "access_token"),
    // but "code" must be the whole key.
    return key.contains(QLatin1String("password")) || key.contains(QLatin1String("token")) ||
           key == QLatin1String("code");
}

QJsonValue loggedBody(const QByteArray &body)
{
    // An empty body is logged as null; any other body that is not a JSON object, including arrays
    // and invalid JSON, is logged as a fixed note.
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (!json.isObject()) {
        return body.isEmpty() ? QJsonValue() : QJsonValue(QStringLiteral("(not a JSON object)"));
    }
    QJsonObject shown = json.object();
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (isSecret(it.key())) {
            // The key stays with a placeholder value, so the log still shows that the field was
            // sent.
            it.value() = QStringLiteral("(hidden)");
        }
    }
    return shown;
}

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    default:
        // Methods other than these four are all logged as "OTHER".
        return QStringLiteral("OTHER");
    }
}

} // namespace

QString addRequestLog(QHttpServer &server, const QString &path)
{
    // The hook lambda holds a shared_ptr, so the file stays open for as long as the server keeps
    // the hook.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        return QStringLiteral("cannot open the request log %1: %2").arg(path, file->errorString());
    }
    server.afterRequest([file](QHttpServerResponse &&response, const QHttpServerRequest &request) {
        const QJsonObject line{{"method", methodName(request.method())},
                               {"path", request.url().path()},
                               {"query", request.url().query(QUrl::FullyDecoded)},
                               {"body", loggedBody(request.body())},
                               {"status", static_cast<int>(response.statusCode())}};
        file->write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        file->flush();
        // The hook only records; the response goes back unchanged.
        return std::move(response);
    });
    // An empty string tells main that the log is set up.
    return {};
}
