#include "coro_test.h"
#include "kill_writer/kill_targets.h"
#include "kit/glyph_pictures.h"
#include "platform/http_client.h"
#include "platform/platform_dirs.h"
#include "platform/pref_keys.h"
#include "platform/preferences.h"
#include "platform/services.h"
#include "server_thread.h"
#include "services/link.h"
#include "services/update_download.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// A writer killed with SIGKILL at many points of its writes: the file it was replacing is
// afterwards one whole version, never a mix, empty or missing, and the next start reads it.
class TestKillWrites : public QObject
{
    Q_OBJECT
private slots:
    void killedMidWrite_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pauseMs");
        // The pauses only spread the kills over the writes; no result depends on time.
        for (const char *kind : {"file", "prefs", "profile", "ready", "download", "glyphs"}) {
            for (int pause : {0, 1, 3, 7, 15, 40}) {
                QTest::addRow("%s, killed after %d ms", kind, pause) << QString(kind) << pause;
            }
        }
    }
    void killedMidWrite()
    {
        QFETCH(QString, kind);
        QFETCH(int, pauseMs);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (int round = 0; round < 5; ++round) {
            QProcess child;
            child.start(QStringLiteral(KILL_WRITER), {kind, folder.path()});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead());
            // A download's writes spread over a longer time (a handshake, then 4 MiB).
            const int spread = kind == QLatin1String("download") ? 8 : 1;
            QThread::msleep((pauseMs + round) * spread);
            child.kill(); // SIGKILL: no clean-up runs
            QVERIFY(child.waitForFinished());

            const QString value = readBack(kind, folder.path());
            if (value.isNull()) {
                continue; // killed before its first write finished: no file yet, which is sound
            }
            QVERIFY2(versions(kind).contains(value),
                     qPrintable(QStringLiteral("a mixed or cut value of %1 characters: %2")
                                    .arg(value.size())
                                    .arg(value.left(80))));
        }
        if (kind == QLatin1String("download")) {
            nextDownloadWorks(folder.path());
        }
    }

private:
    // What a whole file of each kind reads as.
    static QStringList versions(const QString &kind)
    {
        if (kind == QLatin1String("ready")) {
            return {killTargets::readyRecord(0), killTargets::readyRecord(1)};
        }
        if (kind == QLatin1String("download")) {
            return {QStringLiteral("whole archive")};
        }
        if (kind == QLatin1String("glyphs")) {
            return {QStringLiteral("pictures of version 0"),
                    QStringLiteral("pictures of version 1")};
        }
        return {QString(64 * 1024, u'a'), QString(64 * 1024, u'b')};
    }

    static QString downloads(const QString &folder)
    {
        return folder + QStringLiteral("/tmp/kelto_updates");
    }

    // The archive is there whole or not at all, and the bytes kept for a resume are the
    // archive's own beginning.
    static QString readDownload(const QString &folder)
    {
        const QString archive = downloads(folder) + killTargets::archivePath().mid(3);
        QFile part(archive + QStringLiteral(".part"));
        if (part.open(QIODevice::ReadOnly) &&
            part.readAll() != ScriptedServer::patternBytes(0, part.size())) {
            return QStringLiteral("(kept bytes that are not the archive's)");
        }
        QFile file(archive);
        if (!file.exists()) {
            return {};
        }
        if (!file.open(QIODevice::ReadOnly)) {
            return QStringLiteral("(unreadable)");
        }
        return file.readAll() == ScriptedServer::patternBytes(0, killTargets::kArchiveBytes)
                   ? QStringLiteral("whole archive")
                   : QStringLiteral("(cut archive)");
    }

    // The kept pictures as the next start reads them: all of one version, every pixel its
    // colour; none drawn afresh.
    static QString readGlyphs(const QString &path)
    {
        if (!QFile::exists(path)) {
            return {};
        }
        const int count = glyph_pictures::open(path);
        bool drawn = false;
        const auto notKept = [&drawn] {
            drawn = true;
            return QImage();
        };
        const int version =
            glyph_pictures::picture(killTargets::pictureKey(1, 0), notKept).isNull() ? 0 : 1;
        drawn = false;
        for (int k = 0; k < killTargets::kPictures; ++k) {
            const QImage image =
                glyph_pictures::picture(killTargets::pictureKey(version, k), notKept).toImage();
            if (drawn || image.convertToFormat(QImage::Format_ARGB32_Premultiplied) !=
                             killTargets::picture(version)) {
                return QStringLiteral("(%1 kept pictures, not one whole version)").arg(count);
            }
        }
        glyph_pictures::resetForTest();
        return count == killTargets::kPictures
                   ? QStringLiteral("pictures of version %1").arg(version)
                   : QStringLiteral("(%1 kept pictures)").arg(count);
    }

    // The next start downloads the archive (resuming what the killed one kept) and checks it.
    static void nextDownloadWorks(const QString &folder)
    {
        ServerThread server([](ScriptedServer &scripted) {
            scripted.on(killTargets::archivePath(),
                        ScriptedServer::Answer::pattern(killTargets::kArchiveBytes)
                            .withHeader("ETag", killTargets::kArchiveTag));
        });
        server.start();
        services::setDirs(std::make_unique<FixedDirs>(folder));
        services::setHttp(std::make_unique<HttpClient>(ScriptedServer::clientSslConfiguration()));
        const kelto_update::Download got =
            coro_test::waitFor(kelto_update::download(killTargets::offer(server.waitForUrl())));
        services::clear();
        server.quit();
        server.wait();
        QVERIFY2(got.ok(), qPrintable(got.error));
        QCOMPARE(readDownload(folder), QStringLiteral("whole archive"));
    }

    // The value as the next start reads it; null when there is no file yet. A file that is
    // there but unreadable fails the test.
    static QString readBack(const QString &kind, const QString &folder)
    {
        if (kind == QLatin1String("glyphs")) {
            return readGlyphs(folder + QStringLiteral("/glyph_pictures.bin"));
        }
        if (kind == QLatin1String("download")) {
            return readDownload(folder);
        }
        if (kind == QLatin1String("ready")) {
            const QString path = folder + QStringLiteral("/preferences.json");
            if (!QFile::exists(path)) {
                return {};
            }
            FilePreferences prefs(path);
            return prefs.text(prefkeys::updateReady).value_or(QStringLiteral("(missing)"));
        }
        if (kind == QLatin1String("prefs")) {
            const QString path = folder + QStringLiteral("/preferences.json");
            if (!QFile::exists(path)) {
                return {};
            }
            FilePreferences prefs(path);
            if (QFile::exists(path + QStringLiteral(".bad"))) {
                return QStringLiteral("(set aside as bad)");
            }
            return prefs.text(QStringLiteral("v")).value_or(QStringLiteral("(missing)"));
        }
        if (kind == QLatin1String("profile")) {
            qputenv("APPDATA", folder.toLocal8Bit());
            if (!QFile::exists(*windowsFile())) {
                return {};
            }
            return loadKeltoProfile().value(QStringLiteral("name"), QStringLiteral("(unreadable)"));
        }
        QFile file(folder + QStringLiteral("/content.json"));
        if (!file.exists()) {
            return {};
        }
        if (!file.open(QIODevice::ReadOnly)) {
            return QStringLiteral("(unreadable)");
        }
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .value(QStringLiteral("v"))
            .toString(QStringLiteral("(unreadable)"));
    }
};

QTEST_MAIN(TestKillWrites)
#include "test_kill_writes.moc"
