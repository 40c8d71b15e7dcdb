#pragma once

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class QHttpServer;
class QJsonArray;

// What the console's route files share.
// The request's body as a JSON object (empty when it is none).
QJsonObject bodyOf(const QHttpServerRequest &request);
// A path segment as the app percent-encoded it, decoded.
QString decoded(const QString &segment);
// The index of the entry of `list` whose `key` reads as `id` (a number in decimal), or -1.
qsizetype findEntry(const QJsonArray &list, const QString &key, const QString &id);
// A refusal: {"error": error} with the status.
QHttpServerResponse
refused(const QString &error,
        QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::BadRequest);

// The check every console request passes first: a reply when the request is refused.
using AdminGuard =
    std::function<std::optional<QHttpServerResponse>(const QHttpServerRequest &request)>;

// What waits in the Messages tab, as the Overview counts it: "outbox_held", "tickets_open" and
// "feedback_new", read from the lists the Messages tab shows.
using WatchCounts = std::function<QJsonObject()>;

// Messages, vendor reviews and activity of the owner's console, over one sample that the
// review and vendor actions change (and write into the activity). Gives the counts of what
// waits there, for the Overview.
WatchCounts addAdminWatchRoutes(QHttpServer &server, const AdminGuard &guard);

// The App access tab's customers, grants, subscribers and course levels, over one sample that
// giving and stopping grants change.
void addAdminAccessRoutes(QHttpServer &server, const AdminGuard &guard);
// The Chairman tab: spending, requests waiting for a decision, renewals, the services catalogue
// with its sale switches and commissions, past decisions and the technical log, over one
// sample that every decision, renewal, switch and commission changes.
void addAdminChairmanRoutes(QHttpServer &server, const AdminGuard &guard);
