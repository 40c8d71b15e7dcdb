// Linked into every test on Windows. Wine has none of Windows' own faces that the program asks
// for; the test prefix and font folder hold the Noto faces the Linux build uses instead. Each
// Windows face stands for its Noto one there, so text is drawn with a real regular and bold face
// as on Windows, not with whatever face happens to be found first.
#include "under_wine.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>

namespace {

void substituteWindowsFaces()
{
    if (!underWine() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        return;
    }
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"));
    QFont::insertSubstitution(QStringLiteral("Segoe UI Emoji"), QStringLiteral("Noto Color Emoji"));
    QFont::insertSubstitution(QStringLiteral("Nirmala UI"), QStringLiteral("Noto Sans Devanagari"));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(substituteWindowsFaces)
