// The update's whole way with the real installer: the hub's check downloads an offered build,
// closing the app (or "Restart now") starts the installer the way the hub starts it, and the
// installer puts the new files in place. Killed at any step, it leaves an install that the
// real program starts from: the old one or the new one, never a mix.
#include "app_fixture.h"
#include "coro_test.h"
#include "install_layout.h"
#include "platform/lifecycle.h"
#include "platform/module_state.h"
#include "platform/platform_dirs.h"
#include "platform/services.h"
#include "program_run.h"
#include "scripted_server.h"
#include "services/update.h"
#include "test_files.h"
#include "test_zip.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#ifndef Q_OS_WIN
#include <csignal>
#include <unistd.h>
#endif

using namespace test_files;
using test_zip::Entry;
using Tree = QMap<QString, QByteArray>; // relative path → sha256 of the bytes

namespace {

constexpr qint64 kNewBuild = 491500;

#ifdef Q_OS_WIN
const QString kProgram = QStringLiteral("solvane.exe");
const QString kInstaller = QStringLiteral("hub-installer.exe");
// The offer is https only, and the scripted server's certificate does not load in Wine's
// Schannel yet.
constexpr const char *kNoHttpsUnderWine =
    "the scripted https server does not serve under Wine's Schannel yet";
#else
const QString kProgram = QStringLiteral("solvane");
const QString kInstaller = QStringLiteral("hub-installer");
#endif

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Every file of a folder (links included, by their target's bytes) with its digest.
Tree treeOf(const QString &folder)
{
    Tree tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (file.open(QIODevice::ReadOnly)) {
            hash.addData(&file);
        }
        tree.insert(QDir(folder).relativeFilePath(path), hash.result().toHex());
    }
    return tree;
}

// The id of a process that has already ended: the hub, gone.
qint64 endedPid()
{
    QProcess process;
    process.start(QStringLiteral(FAKE_HOST_PATH), {});
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

// Runs what the hub started, the way the system would: in its folder, to its end (or its own
// kill). Its exit status; -1 when it was killed.
int runStarted(const RecordingProcesses::Started &started, const QStringList &environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &pair : environment) {
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(started.folder);
    process.start(started.program, started.arguments);
    if (!process.waitForStarted() || !process.waitForFinished(60000)) {
        return -2;
    }
    return process.exitStatus() == QProcess::CrashExit ? -1 : process.exitCode();
}

QByteArray registryOffering(const QUrl &archive, const QByteArray &zip, qint64 build)
{
    const QJsonObject offer{{"build", build},
                            {"zip", archive.toString()},
                            {"size", zip.size()},
                            {"sha256", sha256Of(zip)}};
    const QJsonArray apps{
        QJsonObject{{"id", "hub"}, {"name", "NUVORA Hub"}, {"linux", offer}, {"windows", offer}},
        QJsonObject{{"id", "notes"}, {"name", "Notes"}}};
    return QJsonDocument(QJsonObject{{"apps", apps}}).toJson(QJsonDocument::Compact);
}

} // namespace

class TestUpdateInstall : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    QString m_install;        // the install folder, or the root of the versioned layout
    QString m_folder;         // the folder the hub's program runs from
    QByteArray m_realProgram; // solvane as built, for the kill matrix's installs

    QString downloads() const { return services::dirs().temporary() + "/kelto_updates"; }
    QString archivePath(qint64 build) const
    {
        return downloads() + "/hub-" + QString::number(build) + ".zip";
    }
    QString logText() const
    {
        return QString::fromUtf8(readFile(downloads() + "/hub_install.log"));
    }

    // The installer ships beside the program.
    void placeInstaller()
    {
        QVERIFY(writeFile(m_folder + u'/' + kInstaller, readFile(HUB_INSTALLER_PATH)));
        QVERIFY(QFile::setPermissions(m_folder + u'/' + kInstaller,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // An install whose program (a stand-in) only reports its build and current folder, into
    // the file FAKE_HOST_MARK names, when it is started. In the versioned layout it sits in
    // "app-1" with the launcher at the root.
    void installScripted(const QByteArray &build, bool versioned = false)
    {
        if (versioned) {
            m_folder = m_install + "/app-1";
            QVERIFY(writeFile(m_install + u'/' + kProgram, readFile(LAUNCHER_PATH)));
            QVERIFY(writeFile(m_install + "/app.current", "app-1\n"));
            m_app->processes.filePath = m_folder + u'/' + kProgram;
        }
        QVERIFY(writeFile(m_folder + u'/' + kProgram, readFile(FAKE_HOST_PATH)));
        for (const QString &program : {m_install + u'/' + kProgram, m_folder + u'/' + kProgram}) {
            QVERIFY(QFile::setPermissions(program,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        QVERIFY(writeFile(m_folder + "/data/build.txt", build));
        QVERIFY(writeFile(m_folder + "/keep.txt", "not in the update"));
        placeInstaller();
    }

    static QList<Entry> scriptedArchive()
    {
        Entry program = Entry::file("hub-491500/" + kProgram.toUtf8(), readFile(FAKE_HOST_PATH));
        program.mode = 0100755;
        return {Entry::folder("hub-491500/"), program, Entry::folder("hub-491500/data/"),
                Entry::file("hub-491500/data/build.txt", "new")};
    }

    // The server offers `build` with `zip`, and the hub's background check downloads it; the
    // notices it would show go to `notices`.
    void checkAndDownload(const QByteArray &zip, qint64 build,
                          QList<KeltoUpdateNotice> *notices = nullptr)
    {
        ScriptedServer &server = m_app->serve(true);
        const QString path = "/dl/hub-" + QString::number(build) + ".zip";
        server.on("/static/kelto-apps.json",
                  ScriptedServer::Answer::json(registryOffering(server.url(path), zip, build)));
        server.on(path, ScriptedServer::Answer::bytes(zip));
        QObject page;
        QVERIFY(coro_test::waitFor(
            keltoCheckForUpdates(&page, [notices](const KeltoUpdateNotice &notice) {
                if (notices) {
                    notices->append(notice);
                }
            })));
        QCOMPARE(readFile(archivePath(build)), zip);
    }

    // Closing the app: the exit hook starts the installer.
    void closeTheApp(RecordingProcesses::Started &started)
    {
        QVERIFY(coro_test::waitFor(lifecycle::requestExit()));
        QCOMPARE(m_app->processes.started.size(), 1);
        started = m_app->processes.started.constFirst();
    }

    // The folder installed into: the install folder, or the one the pointer names.
    QString installed() const
    {
        const auto current = hub_installer::currentFolder(m_install.toStdString());
        return current ? QString::fromStdString(current->generic_string()) : m_install;
    }

    // The new build is in place, over what the archive does not mention, and started
    // (in the downloads folder) when `marker` is given, else not.
    void verifyInstalled(bool versioned, const QString &marker)
    {
        const QString folder = installed();
        QCOMPARE(folder, versioned ? m_install + "/app-2" : m_install);
        QCOMPARE(readFile(folder + "/data/build.txt"), QByteArray("new"));
        QCOMPARE(readFile(folder + "/keep.txt"), QByteArray("not in the update"));
        QVERIFY(QFileInfo(folder + u'/' + kInstaller).isExecutable());
        QVERIFY(!QFileInfo::exists(m_install + "/app-1"));
        verifyNoLeftovers();
        QVERIFY(!QFileInfo::exists(archivePath(kNewBuild)));
        QVERIFY2(logText().contains(" installed "), qPrintable(logText()));
        const QString started = m_app->root() + "/started";
        if (marker.isEmpty()) {
            QVERIFY(!QFileInfo::exists(started));
            return;
        }
        QTRY_VERIFY(QFileInfo::exists(marker));
        const QString line = QString::fromUtf8(readFile(marker));
        QCOMPARE(line.section(u'|', 0, 0), QString("new"));
        QCOMPARE(QFileInfo(line.section(u'|', 1, 1)).canonicalFilePath(),
                 QFileInfo(downloads()).canonicalFilePath());
    }

    void verifyNoLeftovers()
    {
        for (const char *suffix : {".update", ".previous", ".swap"}) {
            QVERIFY2(!QFileInfo::exists(m_install + suffix), suffix);
        }
    }

private slots:
    void initTestCase()
    {
#ifndef Q_OS_WIN
        m_realProgram = readFile(SOLVANE_PATH);
#endif
    }

    void init()
    {
        m_app = std::make_unique<AppFixture>();
        lifecycle::resetForTest();
        kelto_update::resetForTest();
        m_install = m_app->root() + "/install";
        m_folder = m_install;
        m_app->processes.filePath = m_install + u'/' + kProgram;
        m_app->processes.pid = endedPid();
    }

    void cleanup()
    {
        qunsetenv("NUVORA_INSTANCE_LOCK");
        qunsetenv("FAKE_HOST_MARK");
        lifecycle::resetForTest();
        kelto_update::resetForTest();
        m_app.reset();
    }

    // Offer, download, close (or "Restart now"), the real installer: the new files are in
    // place, files the archive does not mention stay, the archive is gone, and with the
    // restart the new program starts in the downloads folder.
    void fromOfferToInstalledFiles_data()
    {
        QTest::addColumn<bool>("restartNow");
        QTest::newRow("installs when the app closes") << false;
        QTest::newRow("Restart now") << true;
    }
    void fromOfferToInstalledFiles()
    {
#ifdef Q_OS_WIN
        QSKIP(kNoHttpsUnderWine);
#endif
        QFETCH(bool, restartNow);
        installScripted("old");
        const QString marker = m_app->root() + "/started";
        qputenv("FAKE_HOST_MARK", QFile::encodeName(marker));
        const QByteArray zip = test_zip::make(scriptedArchive());
        QList<KeltoUpdateNotice> notices;
        checkAndDownload(zip, kNewBuild, &notices);

        RecordingProcesses::Started started;
        if (restartNow) {
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices.constFirst().actionLabel, QString("Restart now"));
            notices.constFirst().action();
            QTRY_COMPARE(m_app->processes.exitCodes, QList<int>({0}));
            started = m_app->processes.started.value(0);
        } else {
            closeTheApp(started);
        }
        QCOMPARE(runStarted(started), 0);
        verifyInstalled(false, restartNow ? marker : QString());
    }

    // The hub's plan in either layout: in the versioned one the hub runs from its folder and
    // the installer gets the root, the new build gets a folder of its own, and the launcher
    // starts it when asked.
    void theHubsPlanInstallsInEitherLayout_data()
    {
        QTest::addColumn<bool>("versioned");
        QTest::addColumn<bool>("restart");
        QTest::newRow("install folder") << false << false;
        QTest::newRow("install folder, restart") << false << true;
        QTest::newRow("versioned") << true << false;
        QTest::newRow("versioned, restart") << true << true;
    }
    void theHubsPlanInstallsInEitherLayout()
    {
        QFETCH(bool, versioned);
        QFETCH(bool, restart);
        installScripted("old", versioned);
        const QString marker = m_app->root() + "/started";
        qputenv("FAKE_HOST_MARK", QFile::encodeName(marker));
        const QByteArray zip = test_zip::make(scriptedArchive());
        QVERIFY(QDir().mkpath(downloads()));
        QVERIFY(writeFile(archivePath(kNewBuild), zip));
        QVERIFY(coro_test::waitFor(kelto_update::applyWindows(
            archivePath(kNewBuild), kNewBuild, restart, {sha256Of(zip), zip.size()})));
        QCOMPARE(runStarted(m_app->processes.started.value(0)), 0);
        verifyInstalled(versioned, restart ? marker : QString());
    }

    // A failed install leaves the old install whole, the archive for the next try and a line
    // in the log; the next start's clean-up of earlier downloads keeps that log.
    void aFailureIsLoggedAndTheLogSurvivesTheNextStart()
    {
#ifdef Q_OS_WIN
        QSKIP(kNoHttpsUnderWine);
#endif
        installScripted("old");
        const Tree old = treeOf(m_install);
        QList<Entry> twoFolders = scriptedArchive();
        twoFolders << Entry::file("other/solvane", "a second tree");
        const QByteArray zip = test_zip::make(twoFolders);
        checkAndDownload(zip, kNewBuild);
        RecordingProcesses::Started started;
        closeTheApp(started);
        QCOMPARE(runStarted(started), 1);
        QCOMPARE(treeOf(m_install), old);
        verifyNoLeftovers();
        QCOMPARE(readFile(archivePath(kNewBuild)), zip);
        const QString failed = logText();
        QVERIFY2(failed.contains("more than one top-level folder"), qPrintable(failed));

        // The next start (a new process): a newer build is offered, and the download's
        // clean-up takes the older archive away.
        moduleState::resetAllForTest();
        m_app->processes.started.clear();
        const QByteArray newer = test_zip::make(scriptedArchive());
        checkAndDownload(newer, kNewBuild + 1);
        QVERIFY(m_app->processes.started.isEmpty()); // the tried build is not retried at start
        QVERIFY(!QFileInfo::exists(archivePath(kNewBuild)));
        QCOMPARE(logText(), failed);
    }

    // Killed at any step, the installer leaves an install the real program starts from: the
    // old tree or the new one, never a mix. On Linux the swap is one exchange; where it takes
    // two renames, the steps with the install folder in place are covered here (between the
    // two renames only the next run's repair helps: see the installer's own tests).
    void killedInstallStillStarts_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("exchange");
        for (const char *step : {"locked", "verified", "checked", "unpacking", "unpacked",
                                 "carried-over", "exchanged", "swapped", "unlocked"}) {
            QTest::addRow("exchange, %s", step) << step << true;
        }
        for (const char *step : {"journal", "moved-in"}) {
            QTest::addRow("two steps, %s", step) << step << false;
        }
    }
    void killedInstallStillStarts()
    {
#ifdef Q_OS_WIN
        QSKIP("the real program's runner (tests/support/program_run) is not ported to Windows; "
              "test_installer's kill matrices start the launcher and host there");
#else
        QFETCH(QString, step);
        QFETCH(bool, exchange);
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.path() + "/runtime"));
        // The hub's own instance lock: a killed installer must not keep the program out.
        qputenv("NUVORA_INSTANCE_LOCK", (home.path() + "/runtime/nuvora-hub.lock").toLocal8Bit());

        // The real program and app; the library is linked, not copied, where the system can.
        QVERIFY(writeFile(m_install + "/solvane", m_realProgram));
        QVERIFY(QFile::setPermissions(m_install + "/solvane",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QDir().mkpath(m_install + "/data"));
        const QString library = m_install + "/data/app.so";
        if (::link(APP_LIBRARY_PATH, QFile::encodeName(library).constData()) != 0) {
            QVERIFY(QFile::copy(APP_LIBRARY_PATH, library));
        }
        QVERIFY(writeFile(m_install + "/data/build.txt", "old"));
        placeInstaller();
        const Tree old = treeOf(m_install);

        Entry program = Entry::file("hub-491500/solvane", m_realProgram);
        program.mode = 0100755;
        const QByteArray zip =
            test_zip::make({program, Entry::file("hub-491500/data/build.txt", "new"),
                            Entry::file("hub-491500/data/added.txt", "new")});
        QVERIFY(writeFile(archivePath(kNewBuild), zip));
        Tree fresh = old;
        fresh.insert("data/build.txt", sha256Of("new").toUtf8());
        fresh.insert("data/added.txt", sha256Of("new").toUtf8());

        QVERIFY(coro_test::waitFor(kelto_update::applyWindows(archivePath(kNewBuild), kNewBuild,
                                                              false, {sha256Of(zip), zip.size()})));
        QStringList env = {"HUB_INSTALLER_TEST_KILL_AFTER=" + step};
        if (!exchange) {
            env << "HUB_INSTALLER_TEST_NO_EXCHANGE=1";
        }
        QCOMPARE(runStarted(m_app->processes.started.value(0), env), -1);

        ProgramRun run(home.path());
        run.start(m_install + "/solvane");
        QVERIFY2(run.waitForLine("solvane-probe painted"),
                 qPrintable(run.otherLines().join(u'\n')));
        const Tree now = treeOf(m_install);
        QVERIFY2(now == old || now == fresh, qPrintable(QStringList(now.keys()).join(u' ')));
        run.signal(SIGTERM);
        QVERIFY(run.finish());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
#endif
    }
};

QTEST_MAIN(TestUpdateInstall)
#include "test_update_install.moc"
