// Checks that every text the app passes to t(), rt() or a kit helper that takes a text key has a
// translation in every language it can be shown in:
//   i18n_check [--runtime] [root]
// The root (default: the current folder) holds app/ and assets/. Exits with 1 when a text is
// missing or a translation is unusable; unused entries are only warnings.
#include "platform/i18n.h"
#include "platform/link_text.h"
#include "text_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool listRuntime = args.removeAll(QStringLiteral("--runtime")) > 0;

    text_check::Input input;
    input.root = args.value(0, QDir::currentPath());
    for (const AppLanguage &language : appLanguages()) {
        if (language.code != u"en") {
            input.otherLanguages.append(language.code);
        }
    }
    input.rowLanguages = builtInTextLanguages();

    const text_check::Report report = text_check::check(input);
    QTextStream(stdout) << text_check::format(report, listRuntime);
    return report.failed() ? 1 : 0;
}
