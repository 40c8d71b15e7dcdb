/*
 * Guards the hand-off to the desktop: a URL reaches QDesktopServices only when it is valid and its
 * scheme is one of four allowed ones.
 */
#include "platform/link_opener.h"

#include <QDesktopServices>

bool LinkOpener::isOpenable(const QUrl &url)
{
    static const QStringList schemes = {QStringLiteral("https"), QStringLiteral("http"),
                                        QStringLiteral("tel"), QStringLiteral("mailto")};
    // Lowercasing the scheme lets "HTTPS:" or "Mailto:" match.
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

bool LinkOpener::open(const QUrl &url)
{
    if (!isOpenable(url)) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}
