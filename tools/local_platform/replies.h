#pragma once

#include <QByteArray>
#include <QHttpServerResponse>
#include <QJsonObject>

class QHttpServerResponder;

// Replies every route file shares, so errors look the same on every endpoint.
QHttpServerResponse
jsonReply(const QJsonObject &body,
          QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok);
// Exact bytes of a JSON file, unchanged, so clients see what the data folder holds.
QHttpServerResponse jsonBytesReply(const QByteArray &bytes);
QHttpServerResponse htmlReply(const QString &html);
// 404 with {"error":"not found"}.
QHttpServerResponse notFoundReply();
void writeNotFound(QHttpServerResponder &responder);
