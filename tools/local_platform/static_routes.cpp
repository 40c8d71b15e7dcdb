/*
 * Serves a "web version" page for /static/<folder>/ and /static/<folder>/index.html. The folder
 * must pass isSafeSegment. A hand-made data/web/<folder>/index.html is served as it is. Otherwise
 * the registry entry whose web folder matches is rendered as a generated page with its name,
 * emoji, description and the request's query parameters. The registry file is read again on every
 * request.
 */
#include "replies.h"
#include "routes.h"
#include "sample_data.h"

#include <QHttpServer>
#include <QJsonArray>
#include <QUrlQuery>

namespace {

// The registry entry whose web folder is `web`; an entry without "web" uses its id, as the
// app does.
std::optional<QJsonObject> appByWebFolder(const Sample &sample, const QString &web)
{
    // A missing or invalid registry file gives an empty array and so no match. When several
    // entries match, the first one wins.
    const QJsonArray apps =
        sample.object(QStringLiteral("kelto-apps.json")).value(QStringLiteral("apps")).toArray();
    for (const QJsonValue &value : apps) {
        const QJsonObject app = value.toObject();
        // jsonText lets a numeric "web" or "id" such as 5 compare equal to the folder "5".
        QString folder = jsonText(app.value(QStringLiteral("web")));
        if (folder.isEmpty()) {
            folder = jsonText(app.value(QStringLiteral("id")));
        }
        if (folder == web) {
            return app;
        }
    }
    return std::nullopt;
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString webPage(const QJsonObject &app, const QUrlQuery &query)
{
    const QString name = jsonText(app.value(QStringLiteral("name")));
    const QString emoji = jsonText(app.value(QStringLiteral("emoji")));
    // "?lang=hi" shows the translated description when the registry has one.
    const QString lang = query.queryItemValue(QStringLiteral("lang"), QUrl::FullyDecoded);
    // A missing lang reads as an empty key, which finds nothing in "about_t" and falls back to
    // "about".
    QString about = jsonText(app.value(QStringLiteral("about_t")).toObject().value(lang));
    if (about.isEmpty()) {
        about = jsonText(app.value(QStringLiteral("about")));
    }

    QString params;
    const auto items = query.queryItems(QUrl::FullyDecoded);
    // Every parameter is listed in request order, with keys and values HTML-escaped so query text
    // cannot add markup.
    for (const auto &[key, value] : items) {
        params +=
            QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(escaped(key), escaped(value));
    }
    // A request without parameters shows a single "(none)" row.
    if (params.isEmpty()) {
        params = QStringLiteral("<tr><td colspan=\"2\">(none)</td></tr>\n");
    }

    // The name goes in unescaped here, because the whole title is escaped once when it is put into
    // the page.
    const QString title = QStringLiteral("%1 — web version").arg(name);
    // %1 appears twice, in the title tag and in the heading. params is already escaped HTML, so it
    // is inserted as it is.
    return QStringLiteral(
               "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
               "<title>%1</title>\n<style>\n"
               "body{font-family:system-ui,sans-serif;background:#0b1020;color:#e6ecff;"
               "max-width:40rem;margin:3rem auto;padding:0 1rem}\n"
               "h1{font-size:1.6rem}.emoji{font-size:3rem}\n"
               "table{border-collapse:collapse}td{border:1px solid #34406a;padding:.3rem .6rem}\n"
               "</style>\n</head>\n<body>\n"
               "<div class=\"emoji\">%2</div>\n<h1>%1</h1>\n<p>%3</p>\n"
               "<h2>Opened with</h2>\n<table>\n%4</table>\n"
               "<p><small>Served by the local platform server.</small></p>\n"
               "</body>\n</html>\n")
        .arg(escaped(title), escaped(emoji), escaped(about), params);
}

QHttpServerResponse webVersion(const Sample &sample, const QString &web,
                               const QHttpServerRequest &request)
{
    // Checked before the folder name is used in any file path or lookup.
    if (!isSafeSegment(web)) {
        return notFoundReply();
    }
    // A hand-made page in data/web/<folder>/index.html wins over the generated one.
    if (const auto file = sample.bytes(QStringLiteral("web/%1/index.html").arg(web))) {
        // The file's bytes go through UTF-8 decoding and back, so a file that is not valid UTF-8
        // is not served byte for byte.
        return htmlReply(QString::fromUtf8(*file));
    }
    const std::optional<QJsonObject> app = appByWebFolder(sample, web);
    if (!app) {
        return notFoundReply();
    }
    return htmlReply(webPage(*app, request.query()));
}

} // namespace

void addStaticRoutes(QHttpServer &server, const Sample &sample)
{
    // One lambda serves both patterns. It captures the Sample by reference, so the Sample must
    // outlive the server.
    const auto page = [&sample](const QString &web, const QHttpServerRequest &request) {
        return webVersion(sample, web, request);
    };
    // The trailing slash is part of the pattern, so "/static/<folder>" without it is not matched
    // by this route.
    server.route(QStringLiteral("/static/<arg>/"), QHttpServerRequest::Method::Get, page);
    server.route(QStringLiteral("/static/<arg>/index\\.html"), QHttpServerRequest::Method::Get,
                 page);
}
