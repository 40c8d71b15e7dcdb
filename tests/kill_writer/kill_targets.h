#pragma once

#include "scripted_server.h"
#include "services/apps.h"
#include "services/update.h"

#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

// What the kill writer writes and the kill test checks, in one place.
namespace killTargets {

inline constexpr qint64 kArchiveBytes = 4 << 20;
inline constexpr const char *kArchiveTag = "\"kill-test-archive\"";

inline QString archivePath()
{
    return QStringLiteral("/dl/hub-killed.zip");
}

inline QString archiveSha256()
{
    return QString::fromLatin1(
        QCryptographicHash::hash(ScriptedServer::patternBytes(0, kArchiveBytes),
                                 QCryptographicHash::Sha256)
            .toHex());
}

// The offer of the pattern archive from a server at `base`.
inline KeltoUpdate offer(const QUrl &base)
{
    KeltoUpdate offer;
    offer.app = builtInApps().constFirst();
    offer.build = 999999;
    offer.size = kArchiveBytes;
    offer.url = base.resolved(QUrl(archivePath().mid(1))).toString();
    offer.sha256 = archiveSha256();
    return offer;
}

// Two versions of the update-ready record, told apart by everything they hold.
inline QString readyRecord(int version)
{
    const QJsonObject record{{"build", 491460 + version},
                             {"path", QStringLiteral("/tmp/kelto_updates/hub-%1.zip").arg(version)},
                             {"size", 1000 + version},
                             {"sha256", QString(64, version ? u'b' : u'a')}};
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

// The kept glyph pictures: each version is 16 pictures of 256 x 256 pixels (4 MiB) in the
// version's colour, under keys that name the version.
inline constexpr int kPictures = 16;

inline QString pictureKey(int version, int index)
{
    return QStringLiteral("kill-test-v%1-%2").arg(version).arg(index);
}

inline QImage picture(int version)
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(version ? QColor(0, 0, 255) : QColor(255, 0, 0));
    return image;
}

} // namespace killTargets
