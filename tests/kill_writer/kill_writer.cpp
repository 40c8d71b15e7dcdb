// A child for the kill test: writes one kind of file over and over, alternating between two
// versions, until it is killed. Every instant it can be killed at is inside some write.
//
//   kill_writer <kind> <folder>     kind: file | prefs | profile | ready | download | glyphs
//
// "download" fetches a 4 MiB archive from a server of its own, again and again (deleting the
// finished archive before the next try), so a kill lands inside the streaming, the rename or
// the resume file's write.
#include "kill_targets.h"
#include "kit/glyph_pictures.h"
#include "platform/atomic_file.h"
#include "platform/http_client.h"
#include "platform/platform_dirs.h"
#include "platform/pref_keys.h"
#include "platform/preferences.h"
#include "platform/services.h"
#include "server_thread.h"
#include "services/link.h"
#include "services/update_download.h"

#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <cstdio>
#include <qcoro/qcorotask.h>

namespace {

// Big enough that a write takes several system calls.
QString filler(char c)
{
    return QString(64 * 1024, QLatin1Char(c));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // the glyph pictures are pixmaps
    if (argc != 3) {
        return 2;
    }
    const QByteArray kind = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    qputenv("APPDATA", folder.toLocal8Bit());
    FilePreferences prefs(folder + QStringLiteral("/preferences.json"));
    std::unique_ptr<ServerThread> server;
    KeltoUpdate offer;
    if (kind == "download") {
        server = std::make_unique<ServerThread>([](ScriptedServer &scripted) {
            scripted.on(killTargets::archivePath(),
                        ScriptedServer::Answer::pattern(killTargets::kArchiveBytes)
                            .withHeader("ETag", killTargets::kArchiveTag));
        });
        server->start();
        offer = killTargets::offer(server->waitForUrl());
        services::setDirs(std::make_unique<FixedDirs>(folder));
        services::setHttp(std::make_unique<HttpClient>(ScriptedServer::clientSslConfiguration()));
    }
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
        } else if (kind == "ready") {
            prefs.setText(prefkeys::updateReady, killTargets::readyRecord(i % 2));
        } else if (kind == "glyphs") {
            const QString path = folder + QStringLiteral("/glyph_pictures.bin");
            glyph_pictures::open(path);
            for (int k = 0; k < killTargets::kPictures; ++k) {
                glyph_pictures::picture(killTargets::pictureKey(i % 2, k),
                                        [i] { return killTargets::picture(i % 2); });
            }
            glyph_pictures::save();
        } else if (kind == "download") {
            const kelto_update::Download got = QCoro::waitFor(kelto_update::download(offer));
            QFile::remove(got.file);
        } else {
            return 2;
        }
    }
}
