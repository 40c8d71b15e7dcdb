#include "replies.h"
#include "routes.h"
#include "sample_data.h"

#include <QHttpServer>
#include <QHttpServerResponse>

namespace {

// Any file below data/app-content/hub, as its exact bytes (Sample refuses names that could
// leave the folder). The manifest's "bytes" must match these files.
QHttpServerResponse contentFile(const Sample &sample, const QString &path)
{
    const std::optional<QByteArray> bytes = sample.bytes(QStringLiteral("app-content/hub/") + path);
    return bytes ? jsonBytesReply(*bytes) : notFoundReply();
}

} // namespace

void addContentRoutes(QHttpServer &server, const Sample &sample)
{
    // The manifest comes with "?t=<minutes>" against caches; the query plays no part here.
    server.route(QStringLiteral("/static/app-content/hub/<arg>"), QHttpServerRequest::Method::Get,
                 [&sample](const QString &name) { return contentFile(sample, name); });
    server.route(QStringLiteral("/static/app-content/hub/<arg>/<arg>"),
                 QHttpServerRequest::Method::Get,
                 [&sample](const QString &folder, const QString &name) {
                     return contentFile(sample, folder + u'/' + name);
                 });
}
