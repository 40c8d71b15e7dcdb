/*
 * Builds the responses every route shares. Each JSON and HTML reply gets a UTF-8 content type and
 * "Cache-Control: no-store". The 404 body is the same whether it comes from a route's
 * notFoundReply or from writeNotFound for paths that match no route.
 */
#include "replies.h"

#include <QHttpServerResponder>
#include <QJsonDocument>

namespace {

constexpr char jsonType[] = "application/json; charset=utf-8";

QJsonObject notFoundBody()
{
    return QJsonObject{{QStringLiteral("error"), QStringLiteral("not found")}};
}

QHttpServerResponse noStore(QHttpServerResponse &&response)
{
    // The sample files are edited while the server runs; never let a browser keep an old copy.
    response.setHeader("Cache-Control", "no-store");
    // QHttpServerResponse cannot be copied, and a named rvalue-reference parameter is an lvalue,
    // so it has to be moved out explicitly.
    return std::move(response);
}

} // namespace

QHttpServerResponse jsonReply(const QJsonObject &body, QHttpServerResponse::StatusCode status)
{
    QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return noStore(QHttpServerResponse(QByteArray(jsonType), std::move(bytes), status));
}

QHttpServerResponse jsonBytesReply(const QByteArray &bytes)
{
    return noStore(QHttpServerResponse(QByteArray(jsonType), bytes));
}

QHttpServerResponse htmlReply(const QString &html)
{
    return noStore(QHttpServerResponse(QByteArray("text/html; charset=utf-8"), html.toUtf8()));
}

QHttpServerResponse notFoundReply()
{
    return jsonReply(notFoundBody(), QHttpServerResponse::StatusCode::NotFound);
}

void writeNotFound(QHttpServerResponder &responder)
{
    // The missing handler gets a responder instead of returning a response, so the headers that
    // noStore would add are written out by hand here.
    responder.write(QJsonDocument(notFoundBody()).toJson(QJsonDocument::Compact),
                    {{"Content-Type", jsonType}, {"Cache-Control", "no-store"}},
                    QHttpServerResponder::StatusCode::NotFound);
}
