// A child for the kill test: writes one kind of file over and over, alternating between two
// versions, until it is killed. Every instant it can be killed at is inside some write.
//
//   kill_writer <kind> <folder>     kind: file | prefs | profile
#include "platform/atomic_file.h"
#include "platform/preferences.h"
#include "services/link.h"

#include <QCoreApplication>
#include <QMap>
#include <cstdio>

namespace {

// Big enough that a write takes several system calls.
QString filler(char c)
{
    return QString(64 * 1024, QLatin1Char(c));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        return 2;
    }
    const QByteArray kind = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    qputenv("APPDATA", folder.toLocal8Bit());
    FilePreferences prefs(folder + QStringLiteral("/preferences.json"));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        const char c = (i % 2 == 0) ? 'a' : 'b';
        if (kind == "file") {
            writeFileAtomically(folder + QStringLiteral("/content.json"),
                                "{\"v\":\"" + filler(c).toLatin1() + "\"}");
        } else if (kind == "prefs") {
            prefs.setText(QStringLiteral("v"), filler(c));
        } else if (kind == "profile") {
            shareKeltoProfile({{QStringLiteral("name"), filler(c)}});
        } else {
            return 2;
        }
    }
}
