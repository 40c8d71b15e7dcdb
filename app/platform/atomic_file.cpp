/*
 * Writes bytes through QSaveFile after creating any missing parent folders, returning false on any
 * failure.
 */
#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        // A short write cancels the save, so the file at path keeps its previous content.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
