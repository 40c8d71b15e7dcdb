#include "platform/preferences.h"
#include "services/link.h"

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
        for (const char *kind : {"file", "prefs", "profile"}) {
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
            QThread::msleep(pauseMs + round);
            child.kill(); // SIGKILL: no clean-up runs
            QVERIFY(child.waitForFinished());

            const QString value = readBack(kind, folder.path());
            if (value.isNull()) {
                continue; // killed before its first write finished: no file yet, which is sound
            }
            QVERIFY2(
                value == QString(64 * 1024, u'a') || value == QString(64 * 1024, u'b'),
                qPrintable(
                    QStringLiteral("a mixed or cut value of %1 characters").arg(value.size())));
        }
    }

private:
    // The value as the next start reads it; null when there is no file yet. A file that is
    // there but unreadable fails the test.
    static QString readBack(const QString &kind, const QString &folder)
    {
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

QTEST_GUILESS_MAIN(TestKillWrites)
#include "test_kill_writes.moc"
