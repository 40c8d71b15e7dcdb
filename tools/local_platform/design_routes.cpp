#include "replies.h"
#include "routes.h"
#include "sample_data.h"

#include <QHttpServer>
#include <QUrlQuery>

namespace {

// data/design.<store>.json as it is; a store without a file answers "ok" false, as the
// platform does for a store it does not know.
QHttpServerResponse design(const Sample &sample, const QHttpServerRequest &request)
{
    const QString store =
        request.query().queryItemValue(QStringLiteral("store"), QUrl::FullyDecoded);
    if (isSafeSegment(store)) {
        if (const auto bytes = sample.bytes(QStringLiteral("design.%1.json").arg(store))) {
            return jsonBytesReply(*bytes);
        }
    }
    return jsonReply({{QStringLiteral("ok"), false}});
}

} // namespace

void addDesignRoutes(QHttpServer &server, const Sample &sample)
{
    server.route(QStringLiteral("/api/v1/design"), QHttpServerRequest::Method::Get,
                 [&sample](const QHttpServerRequest &request) { return design(sample, request); });
}
