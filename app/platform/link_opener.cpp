#include "link_opener.h"

#include <QDesktopServices>

bool LinkOpener::open(const QUrl &url)
{
    static const QStringList schemes = {QStringLiteral("https"), QStringLiteral("http"),
                                        QStringLiteral("tel"), QStringLiteral("mailto")};
    if (!url.isValid() || !schemes.contains(url.scheme().toLower())) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}
