#include "platform/platform_dirs.h"

#include <QStandardPaths>

QString PlatformDirs::temporary() const
{
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#else
    // /tmp is shared by every user: another one could plant or swap the update archive and
    // its install script there. The per-user cache folder is ours alone.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tmp");
#endif
}

QString PlatformDirs::applicationSupport() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}
