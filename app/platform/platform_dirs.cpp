#include "platform_dirs.h"

#include <QStandardPaths>

QString PlatformDirs::temporary() const
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString PlatformDirs::applicationSupport() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}
