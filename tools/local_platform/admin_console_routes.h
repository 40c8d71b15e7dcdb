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

// The Chairman tab: spending, requests waiting for a decision, renewals, the services catalogue
// with its sale switches and commissions, past decisions and the technical log, over one
// sample that every decision, renewal, switch and commission changes.
void addAdminChairmanRoutes(QHttpServer &server, const AdminGuard &guard);
