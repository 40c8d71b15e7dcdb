#include "replies.h"
#include "routes.h"
#include "sample_data.h"

#include <QHttpServer>

void addRegistryRoutes(QHttpServer &server, const Sample &sample)
{
    // The app adds "?t=<minutes>" to get past caches; the query plays no part here.
    server.route(QStringLiteral("/static/kelto-apps\\.json"), QHttpServerRequest::Method::Get,
                 [&sample] {
                     const std::optional<QByteArray> bytes = sample.bytes("kelto-apps.json");
                     return bytes ? jsonBytesReply(*bytes) : notFoundReply();
                 });
}
