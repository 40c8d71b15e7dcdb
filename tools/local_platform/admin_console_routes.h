#pragma once

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <functional>
#include <optional>

class QHttpServer;

// The check every console request passes first: a reply when the request is refused.
using AdminGuard =
    std::function<std::optional<QHttpServerResponse>(const QHttpServerRequest &request)>;

// Messages, vendor reviews and activity of the owner's console, over one sample that the
// review and vendor actions change (and write into the activity).
void addAdminWatchRoutes(QHttpServer &server, const AdminGuard &guard);

// The App access tab's customers, grants, subscribers and course levels, over one sample that
// giving and stopping grants change.
void addAdminAccessRoutes(QHttpServer &server, const AdminGuard &guard);
