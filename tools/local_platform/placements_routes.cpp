/*
 * Serves the hub's placement list from placements.<lang>.json in the data folder, falling back to
 * placements.en.json. Unless `all` is set, the list is cut down to a fixed set of three item ids.
 * Every "{base}" in the file is replaced with the scheme, host and port the request came to. It
 * also serves four PNG pictures drawn with QPainter under /static/placements/<name>.png. The
 * pictures are made once into a function-local static table and are forced when the routes are
 * registered, not on the first request.
 */
#include "replies.h"
#include "routes.h"
#include "sample_data.h"

#include <QBuffer>
#include <QHash>
#include <QHttpServer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSet>
#include <QUrlQuery>

#include <cmath>

namespace {

// ---- the sample pictures, drawn once at start so the data folder stays text

QByteArray pngBytes(const QImage &image)
{
    // Encodes into an in-memory buffer. If encoding fails, the returned bytes are empty.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage canvas(int width, int height, const QColor &from, const QColor &to)
{
    // The image starts with undefined pixels, but fillRect covers all of them with a diagonal
    // gradient from the top-left corner (`from`) to the bottom-right corner (`to`).
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    return image;
}

// A disc that fades from `color` at the centre to the same color at zero alpha at `radius`. It
// leaves the painter with no pen and this brush; banner() relies on the missing pen so its bowls
// and flames are drawn without an outline.
void glow(QPainter &painter, QPointF centre, qreal radius, QColor color)
{
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, color);
    color.setAlpha(0);
    gradient.setColorAt(1, color);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
}

// A row of little lamps on a warm evening band.
QImage banner()
{
    // 880 by 110 pixels with 11 lamps 80 px apart starting at x=40. The last lamp sits at x=840,
    // which leaves a 40 px margin on each side.
    QImage image = canvas(880, 110, QColor(0x1e, 0x1b, 0x4b), QColor(0x7c, 0x2d, 0x12));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 11; ++i) {
        // y=78 is the rim of each bowl; the glow is centred 16 px above it, near the flame.
        const QPointF base(40 + i * 80, 78);
        glow(painter, base - QPointF(0, 16), 34, QColor(0xfb, 0xbf, 0x24, 150));
        QPainterPath bowl;
        bowl.moveTo(base + QPointF(-18, 0));
        // The control point 22 px below the rim makes the bowl sag downwards between its two ends,
        // 18 px to each side of the centre.
        bowl.quadTo(base + QPointF(0, 22), base + QPointF(18, 0));
        bowl.closeSubpath();
        painter.setBrush(QColor(0xb4, 0x53, 0x09));
        painter.drawPath(bowl);
        QPainterPath flame;
        flame.moveTo(base + QPointF(0, -30));
        // Two mirrored quadratic curves run from the tip 30 px above the rim down to 2 px above it
        // and back, which makes a teardrop flame.
        flame.quadTo(base + QPointF(9, -10), base + QPointF(0, -2));
        flame.quadTo(base + QPointF(-9, -10), base + QPointF(0, -30));
        painter.setBrush(QColor(0xfd, 0xe0, 0x47));
        painter.drawPath(flame);
    }
    return image;
}

// A card picture: a soft sky and one shape in the middle.
QImage cardPicture(const QColor &from, const QColor &to, int shape)
{
    // 380 by 260 pixels, so the centre below is (190, 130).
    QImage image = canvas(380, 260, from, to);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(190, 130);
    glow(painter, centre, 120, QColor(255, 255, 255, 70));
    painter.setBrush(QColor(255, 255, 255, 220));
    // 0 gives a circle, 1 a leaf, and any other value a star.
    if (shape == 0) {
        painter.drawEllipse(centre, 54, 54);
    } else if (shape == 1) {
        QPainterPath leaf;
        leaf.moveTo(centre + QPointF(0, -70));
        leaf.quadTo(centre + QPointF(70, 0), centre + QPointF(0, 70));
        leaf.quadTo(centre + QPointF(-70, 0), centre + QPointF(0, -70));
        painter.drawPath(leaf);
    } else {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // The ten points alternate between an outer radius of 72 and an inner radius of 30, 36
            // degrees apart, starting straight up at -π/2. So point 0 is at (190, 58).
            const qreal radius = i % 2 ? 30 : 72;
            const qreal angle = -M_PI / 2 + i * M_PI / 5;
            star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
        painter.drawPolygon(star);
    }
    return image;
}

const QHash<QString, QByteArray> &pictures()
{
    // A function-local static is set up exactly once, even if two threads get here together. The
    // keys are the picture file names without ".png".
    static const QHash<QString, QByteArray> drawn = [] {
        QHash<QString, QByteArray> all;
        all.insert(QStringLiteral("banner"), pngBytes(banner()));
        all.insert(QStringLiteral("card-sun"),
                   pngBytes(cardPicture(QColor(0xf5, 0x9e, 0x0b), QColor(0xdb, 0x27, 0x77), 0)));
        all.insert(QStringLiteral("card-leaf"),
                   pngBytes(cardPicture(QColor(0x05, 0x96, 0x69), QColor(0x0e, 0x74, 0x90), 1)));
        all.insert(QStringLiteral("card-star"),
                   pngBytes(cardPicture(QColor(0x43, 0x38, 0xca), QColor(0x7c, 0x3a, 0xed), 2)));
        return all;
    }();
    return drawn;
}

// ---- the placement lists

// The address the client used to reach us, so the sample's "{base}" links come back here.
QString baseOf(const QHttpServerRequest &request)
{
    return request.url()
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                  QUrl::StripTrailingSlash)
        .toString();
}

// What a person meets on a normal day: one item at the top, one at the foot and one pop-up.
const QSet<QString> &normalDay()
{
    // Ids are matched exactly against each item's "id" string.
    static const QSet<QString> ids{QStringLiteral("festival-countdown"),
                                   QStringLiteral("thought-of-the-day"),
                                   QStringLiteral("welcome-note")};
    return ids;
}

QByteArray onlyNormalDay(const QByteArray &bytes)
{
    // Input that is not valid JSON parses to an empty object, so the result is {"items":[]}. Other
    // top-level keys are kept, and kept items stay in file order.
    QJsonObject reply = QJsonDocument::fromJson(bytes).object();
    QJsonArray kept;
    const QJsonArray items = reply.value(QStringLiteral("items")).toArray();
    for (const QJsonValue &item : items) {
        if (normalDay().contains(item.toObject().value(QStringLiteral("id")).toString())) {
            kept.append(item);
        }
    }
    reply.insert(QStringLiteral("items"), kept);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QHttpServerResponse placements(const Sample &sample, const QHttpServerRequest &request, bool all)
{
    const QUrlQuery query = request.query();
    // Only the hub has placements; any other app gets an empty list.
    if (query.queryItemValue(QStringLiteral("app"), QUrl::FullyDecoded) != u"hub") {
        return jsonReply({{QStringLiteral("ok"), true}, {QStringLiteral("items"), QJsonArray()}});
    }
    const QString lang = query.queryItemValue(QStringLiteral("lang"), QUrl::FullyDecoded);
    std::optional<QByteArray> bytes;
    // lang is used in a file name only when it passes isSafeSegment. An empty, unsafe or unknown
    // lang falls through to English.
    if (isSafeSegment(lang)) {
        bytes = sample.bytes(QStringLiteral("placements.%1.json").arg(lang));
    }
    if (!bytes) {
        bytes = sample.bytes(QStringLiteral("placements.en.json"));
    }
    // 404 only when even the English file is missing or unreadable.
    if (!bytes) {
        return notFoundReply();
    }
    // With `all` the file's bytes are passed on unchanged; otherwise they are parsed and written
    // again in compact form.
    const QByteArray shown = all ? *bytes : onlyNormalDay(*bytes);
    // Replaces every "{base}" in the text, inside any string, not only in link fields.
    return jsonBytesReply(QByteArray(shown).replace("{base}", baseOf(request).toUtf8()));
}

} // namespace

void addPlacementsRoutes(QHttpServer &server, const Sample &sample, bool all)
{
    pictures(); // drawn before the first request, not during it
    server.route(QStringLiteral("/api/v1/apps/placements"), QHttpServerRequest::Method::Get,
                 [&sample, all](const QHttpServerRequest &request) {
                     return placements(sample, request, all);
                 });
    server.route(QStringLiteral("/static/placements/<arg>"), QHttpServerRequest::Method::Get,
                 [](const QString &file) {
                     // Only "<name>.png" is accepted, e.g. "banner.png" looks up "banner". Any
                     // other file name gives an empty name and a 404.
                     const QString name =
                         file.endsWith(QLatin1String(".png")) ? file.chopped(4) : QString();
                     const auto found = pictures().constFind(name);
                     if (name.isEmpty() || found == pictures().constEnd()) {
                         return notFoundReply();
                     }
                     QHttpServerResponse response(QByteArray("image/png"), *found);
                     // The pictures never change while the server runs, so they may be cached for
                     // an hour, unlike the no-store JSON replies.
                     response.setHeader("Cache-Control", "max-age=3600");
                     return response;
                 });
}
