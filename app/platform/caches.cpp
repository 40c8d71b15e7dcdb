#include "platform/caches.h"

#include "platform/file_writer.h"
#include "platform/pref_keys.h"
#include "platform/preferences.h"

#include <QFile>
#include <QUrl>

FileCaches::FileCaches(QString folder) : m_folder(std::move(folder)) {}

FileCaches::~FileCaches()
{
    fileWriter::waitForWrites();
}

QString FileCaches::pathOf(const QString &name) const
{
    // '~' is the one unreserved character left out: it means "home" to a shell. A leading dot
    // is encoded too, so no name is "." or ".." or a hidden file.
    QString file = QString::fromLatin1(QUrl::toPercentEncoding(name, {}, "~"));
    if (file.isEmpty() || file.startsWith(u'.')) {
        file.replace(0, file.isEmpty() ? 0 : 1, QStringLiteral("%2E"));
    }
    return m_folder + u'/' + file;
}

CacheStore::Read FileCaches::reading(const QString &name) const
{
    return [path = pathOf(name)]() -> std::optional<QString> {
        // A write of this cache may still be queued.
        fileWriter::waitForWrites();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return QString::fromUtf8(file.readAll());
    };
}

bool FileCaches::setText(const QString &name, const QString &value)
{
    const QString path = pathOf(name);
    const bool failedBefore = fileWriter::lastWriteFailed(path);
    QFuture<bool> written = fileWriter::write(path, [value] { return value.toUtf8(); });
    // After a failed write this one waits, so the caller hears whether the disk takes it again.
    return !failedBefore || written.result();
}

CacheStore::Read MemoryCaches::reading(const QString &name) const
{
    return [value = m_values.contains(name) ? std::optional(m_values.value(name)) : std::nullopt] {
        return value;
    };
}

bool MemoryCaches::setText(const QString &name, const QString &value)
{
    if (failWrites) {
        return false;
    }
    m_values.insert(name, value);
    return true;
}

void moveCachesOutOf(PreferencesStore &prefs, CacheStore &caches)
{
    const QStringList keys = prefs.keys();
    for (const QString &key : keys) {
        if (!prefkeys::isCache(key)) {
            continue;
        }
        const std::optional<QString> value = prefs.text(key);
        // A cache written by this version is newer than the one an earlier version left. The
        // old copy goes only once the new one reads back whole.
        if (value && !caches.text(key) &&
            (!caches.setText(key, *value) || caches.text(key) != value)) {
            continue;
        }
        prefs.remove(key);
    }
}
