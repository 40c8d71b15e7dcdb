/*
 * Holds the platform's base address, which tests may replace, and works out this build's number,
 * which a development build may read from a file beside the program.
 */
#include "platform/config.h"

#include <QCoreApplication>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {
QString &baseUrl()
{
    static QString value = QStringLiteral(NUVORA_PLATFORM_BASE_URL);
    return value;
}
} // namespace

QString platformBaseUrl()
{
    return baseUrl();
}

qint64 ownBuild()
{
#ifdef NUVORA_DEVELOPMENT_BUILD
    static const qint64 build = [] {
        QFile file(QCoreApplication::applicationDirPath() + u"/development-build.txt"_s);
        bool ok = false;
        // Reads at most 32 bytes and trims surrounding whitespace, such as a trailing newline,
        // before parsing.
        const qint64 number =
            file.open(QIODevice::ReadOnly) ? file.read(32).trimmed().toLongLong(&ok) : 0;
        // A missing, unreadable or non-numeric file, or a number not above zero, falls back to the
        // compiled-in build number.
        return ok && number > 0 ? number : qint64(NUVORA_OWN_BUILD);
    }();
    return build;
#else
    return NUVORA_OWN_BUILD;
#endif
}

void setPlatformBaseUrlForTest(const QString &url)
{
    QString trimmed = url;
    while (trimmed.endsWith(u'/')) {
        trimmed.chop(1);
    }
    baseUrl() = trimmed;
}
