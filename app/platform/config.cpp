#include "platform/config.h"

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
    return NUVORA_OWN_BUILD;
}

void setPlatformBaseUrlForTest(const QString &url)
{
    QString trimmed = url;
    while (trimmed.endsWith(u'/')) {
        trimmed.chop(1);
    }
    baseUrl() = trimmed;
}
