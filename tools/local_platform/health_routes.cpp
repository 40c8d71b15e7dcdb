#include "routes.h"

#include <QHttpServer>

void addHealthRoutes(QHttpServer &server)
{
    // scripts/run asks this to learn whether a server already runs on the port.
    server.route(QStringLiteral("/healthz"), QHttpServerRequest::Method::Get,
                 [] { return QHttpServerResponse(QByteArray("text/plain"), "ok"); });
}
