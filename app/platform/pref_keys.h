#pragma once

#include <QString>

// Every preference key the app writes, in one place, so no two modules spell one differently
// and a reader of the preferences file can see what each key is for.
namespace prefkeys {

inline const QString language = QStringLiteral("app_lang");
inline const QString registryCache = QStringLiteral("kelto.registry");
inline const QString contentVersions = QStringLiteral("kelto.content.versions");
inline const QString placesCachePrefix = QStringLiteral("kelto.places.");         // + language
inline const QString placesClosedPrefix = QStringLiteral("kelto.places.closed."); // + item id
inline const QString updateReady = QStringLiteral("kelto.update.ready");
inline const QString brandCachePrefix = QStringLiteral("kelto.brand."); // + store id
inline const QString updateTried = QStringLiteral("kelto.update.tried");
inline const QString hubConnected = QStringLiteral("hub.connected"); // ids last handed the details
inline const QString elderScale = QStringLiteral("elder.scale");     // elder mode's text size
inline const QString elderCity = QStringLiteral("elder.city");       // elder mode's city
inline const QString elderPeople = QStringLiteral("elder.people");   // elder mode's family list
inline const QString helpTopics = QStringLiteral("kelto.help.topics");

// The keys above that name caches: kept in the cache store, each in a file of its own, and
// moved there from preferences written by earlier versions.
inline bool isCache(const QString &key)
{
    if (key.startsWith(placesClosedPrefix)) {
        return false;
    }
    return key == registryCache || key == contentVersions || key == helpTopics ||
           key.startsWith(placesCachePrefix) || key.startsWith(brandCachePrefix);
}

} // namespace prefkeys
