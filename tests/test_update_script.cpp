#include "app_fixture.h"
#include "coro_test.h"
#include "link/kelto_update.h"
#include "link/kelto_update_script.h"
#include "platform/lifecycle.h"
#include "platform/platform_dirs.h"
#include "platform/services.h"
#include "scripted_server.h"
#include "test_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace test_files;

namespace {

const QString kInstall = QStringLiteral("C:\\Program Files\\NUVORA Hub");
const QString kProgram = QStringLiteral("C:\\Program Files\\NUVORA Hub\\solvane.exe");
const QString kWork = QStringLiteral("C:\\Users\\O'Neil\\Temp\\kelto_updates\\unpacked_hub");
const QString kArchive = QStringLiteral("C:\\Users\\O'Neil\\Temp\\kelto_updates\\hub-1.zip");

// The PowerShell script for the values above, restart included, with LF line ends. Long
// lines are split into adjacent literals; each ends with "\n".
const char *const kExpectedScript =
    R"PS($zip = 'C:\Users\O''Neil\Temp\kelto_updates\hub-1.zip'; )PS"
    R"PS($work = 'C:\Users\O''Neil\Temp\kelto_updates\unpacked_hub'; )PS"
    R"PS($dest = 'C:\Program Files\NUVORA Hub'; )PS"
    R"PS($exe = 'C:\Program Files\NUVORA Hub\solvane.exe')PS"
    "\n"
    R"PS(Wait-Process -Id 4242 -Timeout 120 -ErrorAction SilentlyContinue
Start-Sleep -Milliseconds 700
try {
  if (Test-Path -LiteralPath $work) { Remove-Item -LiteralPath $work -Recurse -Force }
  Add-Type -AssemblyName System.IO.Compression.FileSystem
  $root = [System.IO.Path]::GetFullPath($work).TrimEnd('\') + '\'
  $archive = [System.IO.Compression.ZipFile]::OpenRead($zip)
)PS"
    R"PS(  try { foreach ($entry in $archive.Entries) { )PS"
    R"PS($to = [System.IO.Path]::GetFullPath()PS"
    R"PS([System.IO.Path]::Combine($root, $entry.FullName)); )PS"
    R"PS(if (-not $to.StartsWith($root, [System.StringComparison]::OrdinalIgnoreCase)) )PS"
    R"PS({ throw "unsafe entry $($entry.FullName)" } } } finally { $archive.Dispose() })PS"
    "\n"
    R"PS(  Expand-Archive -LiteralPath $zip -DestinationPath $work -Force -ErrorAction Stop
  $src = Get-ChildItem -LiteralPath $work -Directory | Select-Object -First 1
  if (-not $src) { throw "empty update" }
  $own = Get-AuthenticodeSignature -LiteralPath $exe -ErrorAction Stop
  if ($own.SignerCertificate) {
)PS"
    R"PS(    $new = Get-AuthenticodeSignature -LiteralPath )PS"
    R"PS((Join-Path $src.FullName (Split-Path -Leaf $exe)) -ErrorAction Stop)PS"
    "\n"
    R"PS(    if ($new.Status -ne 'Valid' -or )PS"
    R"PS($new.SignerCertificate.Subject -ne $own.SignerCertificate.Subject) )PS"
    R"PS({ throw "signer differs" })PS"
    "\n"
    R"PS(  }
  robocopy $src.FullName $dest /E /R:5 /W:1 /NFL /NDL /NJH /NJS /NP | Out-Null
  if ($LASTEXITCODE -ge 8) { throw "copy failed (robocopy $LASTEXITCODE)" }
  Remove-Item -LiteralPath $work -Recurse -Force; Remove-Item -LiteralPath $zip -Force
} catch { Add-Content -LiteralPath ($zip + ".log") -Value ("" + (Get-Date) + " " + $_) }
Start-Process -FilePath $exe
)PS";

// Runs a program to its end (test code: blocking is fine here).
bool run(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The id of a process that has already ended.
qint64 endedPid()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

} // namespace

class TestUpdateScript : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    QString m_install; // the fake install folder
    QString m_archive; // the downloaded archive
    QString m_staging; // where the archive's tree is made

    // Zips the staged tree's `entries` (relative to `from`, a folder below the staging one).
    void makeArchive(const QStringList &entries, const QString &from = {})
    {
        QDir().mkpath(QFileInfo(m_archive).absolutePath());
        QVERIFY(run("zip", QStringList{"-q", "-r", "--symlinks", m_archive} + entries,
                    m_staging + from));
    }

    void stage(const QString &relative, const QByteArray &bytes)
    {
        QVERIFY(writeFile(m_staging + u'/' + relative, bytes));
    }

    void installOld()
    {
        QVERIFY(writeFile(m_install + "/solvane", "old program"));
        QVERIFY(writeFile(m_install + "/data/app.so", "old library"));
        QVERIFY(writeFile(m_install + "/keep.txt", "not in the update"));
    }

    // Writes the script the app would start, and runs it the way the app would.
    void applyAndRun(bool restart, qint64 pid)
    {
        m_app->processes.filePath = m_install + "/solvane";
        m_app->processes.pid = pid;
        QVERIFY(kelto_update::applyWindows(m_archive, 491500, restart));
        QCOMPARE(m_app->processes.started.size(), 1);
        const auto started = m_app->processes.started.constFirst();
        QCOMPARE(started.program, QString("/bin/sh"));
        QVERIFY(run(started.program, started.arguments));
    }

    QString workFolder() const { return QFileInfo(m_archive).absolutePath() + "/unpacked_hub"; }

private slots:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        kelto_update::resetForTest();
        m_install = m_app->root() + "/install";
        m_archive = services::dirs().temporary() + "/kelto_updates/hub-491500.zip";
        m_staging = m_app->root() + "/staging";
        QDir().mkpath(m_install);
        QDir().mkpath(m_staging + "/inner");
    }

    void cleanup()
    {
        lifecycle::resetForTest();
        kelto_update::resetForTest();
        m_app.reset();
    }

    void powerShellScriptByteForByte()
    {
        const QString script = keltoApplyScript(kInstall, kProgram, 4242, true, kWork, kArchive);
        QCOMPARE(script, QString::fromUtf8(kExpectedScript).replace("\n", "\r\n"));
    }

    void powerShellScriptForm_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("restart, plain") << true << "C:\\Hub"
                                        << "'C:\\Hub'";
        QTest::newRow("no restart, apostrophes") << false << "C:\\It's 'here'"
                                                 << "'C:\\It''s ''here'''";
        QTest::newRow("typographic quotes") << false << "C:\\Asha’s ‘PC’"
                                            << "'C:\\Asha’’s ‘‘PC’’'";
    }
    void powerShellScriptForm()
    {
        QFETCH(bool, restart);
        QFETCH(QString, folder);
        QFETCH(QString, quoted);
        const QString script = keltoApplyScript(folder, folder + "\\solvane.exe", 7, restart,
                                                folder + "\\unpacked_hub", folder + "\\hub-1.zip");
        QVERIFY(script.endsWith("\r\n"));
        QCOMPARE(script.count("\n"), script.count("\r\n"));
        QCOMPARE(script.count("\r"), script.count("\r\n"));
        QVERIFY(script.startsWith("$zip = " + quoted.chopped(1) + "\\hub-1.zip'; "));
        QVERIFY(script.contains("; $dest = " + quoted + "; $exe = "));
        QCOMPARE(script.endsWith("\r\nStart-Process -FilePath $exe\r\n"), restart);
        QCOMPARE(script.count("Start-Process"), restart ? 1 : 0);
    }

    void powerShellPlan()
    {
        m_app->processes.filePath = "C:/Program Files/NUVORA Hub/solvane.exe";
        const kelto_update::ApplyPlan plan = kelto_update::applyPlan(
            "C:/Temp/kelto_updates/hub-1.zip", false, kelto_update::ScriptKind::PowerShell);
        QCOMPARE(plan.scriptPath, QString("C:\\Temp\\kelto_updates\\hub_apply.ps1"));
        QCOMPARE(plan.program, QString("powershell.exe"));
        QCOMPARE(plan.arguments, QStringList({"-NoProfile", "-ExecutionPolicy", "Bypass",
                                              "-WindowStyle", "Hidden", "-File", plan.scriptPath}));
        QVERIFY(plan.scriptBytes.startsWith("\xEF\xBB\xBF$zip = 'C:\\Temp\\kelto_updates\\"
                                            "hub-1.zip'; $work = 'C:\\Temp\\kelto_updates\\"
                                            "unpacked_hub'; $dest = 'C:\\Program Files\\"
                                            "NUVORA Hub'; $exe = "));
        QVERIFY(!plan.scriptBytes.contains("Start-Process"));
    }

    void shellScriptInstalls_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("appStillRunning");
        QTest::newRow("on exit, app already gone") << false << false;
        QTest::newRow("restart, app ends shortly") << true << true;
    }
    void shellScriptInstalls()
    {
        QFETCH(bool, restart);
        QFETCH(bool, appStillRunning);
        installOld();
        // The new program only leaves a mark when it is started.
        stage("hub-491500/solvane", "#!/bin/sh\necho started > \"$(dirname \"$0\")/restarted\"\n");
        QFile::setPermissions(m_staging + "/hub-491500/solvane",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        stage("hub-491500/data/app.so", "new library");
        makeArchive({"hub-491500"});
        QVERIFY(writeFile(m_archive + ".log", "an earlier failure\n"));

        qint64 pid = endedPid();
        if (appStillRunning) {
            QVERIFY(QProcess::startDetached("sleep", {"0.3"}, {}, &pid));
        }
        applyAndRun(restart, pid);

        QVERIFY(readFile(m_install + "/solvane").startsWith("#!/bin/sh"));
        QCOMPARE(readFile(m_install + "/data/app.so"), QByteArray("new library"));
        QCOMPARE(readFile(m_install + "/keep.txt"), QByteArray("not in the update"));
        QVERIFY(!QFileInfo::exists(m_archive));
        QVERIFY(!QFileInfo::exists(workFolder()));
        QCOMPARE(readFile(m_archive + ".log"), QByteArray("an earlier failure\n"));
        if (restart) {
            QTRY_VERIFY(QFileInfo::exists(m_install + "/restarted"));
        } else {
            QVERIFY(!QFileInfo::exists(m_install + "/restarted"));
        }
    }

    void shellScriptFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no sub-folder") << "flat"
                                       << "empty update";
        QTest::newRow("entry above the work folder") << "dotdot"
                                                     << "unsafe entry";
        QTest::newRow("link entry") << "link"
                                    << "unsafe entry";
        QTest::newRow("not a zip") << "garbage"
                                   << "cannot read the archive";
    }
    void shellScriptFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, logged);
        installOld();
        stage("hub-491500/solvane", "new program");
        if (kind == "flat") {
            stage("readme.txt", "no folder here");
            makeArchive({"readme.txt"});
        } else if (kind == "dotdot") {
            stage("escaped.txt", "outside");
            makeArchive({"../hub-491500", "../escaped.txt"}, "/inner");
        } else if (kind == "link") {
            QVERIFY(QFile::link(m_install, m_staging + "/hub-491500/data"));
            makeArchive({"hub-491500"});
        } else {
            QVERIFY(writeFile(m_archive, "this is not a zip"));
        }
        const QByteArray archiveBytes = readFile(m_archive);

        applyAndRun(false, endedPid());

        const QString log = QString::fromUtf8(readFile(m_archive + ".log"));
        QVERIFY2(log.contains(logged), qPrintable(log));
        QCOMPARE(log.count(u'\n'), 1);
        QVERIFY(log.contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ")));
        QCOMPARE(readFile(m_archive), archiveBytes); // kept for the next try
        QCOMPARE(readFile(m_install + "/solvane"), QByteArray("old program"));
        QVERIFY(!QFileInfo::exists(QFileInfo(m_archive).absolutePath() + "/escaped.txt"));
    }

    // The whole way: the catalogue offers a build, the background check downloads it, closing
    // the app starts the script, and the script puts the new files in place.
    void fromOfferToInstalledFiles()
    {
        installOld();
        stage("hub-491500/solvane", "new program");
        makeArchive({"hub-491500"});
        const QByteArray zip = readFile(m_archive);
        QVERIFY(QFile::remove(m_archive)); // on the server, not yet here

        ScriptedServer server;
        QVERIFY(server.listen(true));
        m_app->useServer(server.baseUrl());
        const QJsonObject offer{
            {"build", 491500},
            {"zip", server.url("/dl/hub-491500.zip").toString()},
            {"size", zip.size()},
            {"sha256", QString::fromLatin1(
                           QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex())}};
        const QJsonArray apps{
            QJsonObject{
                {"id", "hub"}, {"name", "NUVORA Hub"}, {"linux", offer}, {"windows", offer}},
            QJsonObject{{"id", "notes"}, {"name", "Notes"}}};
        server.on("/static/kelto-apps.json",
                  ScriptedServer::Answer::json(
                      QJsonDocument(QJsonObject{{"apps", apps}}).toJson(QJsonDocument::Compact)));
        server.on("/dl/hub-491500.zip", ScriptedServer::Answer::bytes(zip));

        m_app->processes.filePath = m_install + "/solvane";
        m_app->processes.pid = endedPid();
        QWidget screen;
        QVERIFY(coro_test::waitFor(keltoCheckForUpdates(&screen)));
        QCOMPARE(readFile(m_archive), zip);
        QVERIFY(coro_test::waitFor(lifecycle::requestExit()));
        QCOMPARE(m_app->processes.started.size(), 1);
        const auto started = m_app->processes.started.constFirst();
        QVERIFY(run(started.program, started.arguments));

        QCOMPARE(readFile(m_install + "/solvane"), QByteArray("new program"));
        QCOMPARE(readFile(m_install + "/keep.txt"), QByteArray("not in the update"));
        QVERIFY(!QFileInfo::exists(m_archive));
        QVERIFY(m_app->processes.exitCodes.isEmpty());
    }
};

QTEST_MAIN(TestUpdateScript)
#include "test_update_script.moc"
