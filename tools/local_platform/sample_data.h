#pragma once

#include <QDir>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The data folder that the routes answer from. Files are read on every request, so a file
// edited while the server runs is served at once.
class Sample
{
public:
    explicit Sample(const QString &dataDir);

    QString dataDir() const;

    // Exact bytes of a file below the data folder, e.g. "kelto-apps.json" or "web/chat/a.css".
    // Nothing when the file is missing or the path could leave the folder.
    std::optional<QByteArray> bytes(const QString &relativePath) const;

    // A JSON file's top-level object; empty when missing, not valid JSON or not an object.
    QJsonObject object(const QString &relativePath) const;

private:
    QDir m_dir;
};

// True for a URL path segment that may name something on disk or in the sample: only
// [a-z0-9_-], so "..", dots, slashes and percent tricks never reach the file system.
bool isSafeSegment(const QString &segment);

// Text form of a JSON value as the registry's readers take it; "" for null and absent.
QString jsonText(const QJsonValue &value);
