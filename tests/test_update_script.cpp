/*
 * Checks the install script the app writes for an update: on Windows only its PowerShell text is
 * compared (byte for byte, quoting, line ends, signer check, launch plan), and elsewhere the
 * /bin/sh script is really run against a fake install under the fixture's root. Each run goes the
 * same way: files are staged, zipped with the zip tool or built entry by entry with test_zip,
 * kelto_update::applyWindows records the process it would start in m_app->processes, and the test
 * then runs that recorded command itself. Results are read from the install folder, the leftovers
 * beside it and the log kept next to the archive.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "platform/lifecycle.h"
#include "platform/platform_dirs.h"
#include "platform/services.h"
#include "scripted_server.h"
#include "services/update.h"
#include "services/update_script.h"
#include "test_files.h"
#include "test_zip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace test_files;

// Lets test_zip::Entry, and so QList<Entry>, serve as a data column of shellScriptFailures.
Q_DECLARE_METATYPE(test_zip::Entry)

namespace {

// The paths hold spaces and an apostrophe, so the expected script shows PowerShell's single-quoted
// literals with each apostrophe doubled.
const QString kInstall = QStringLiteral("C:\\Program Files\\NUVORA Hub");
const QString kProgram = QStringLiteral("C:\\Program Files\\NUVORA Hub\\solvane.exe");
const QString kWork = QStringLiteral("C:\\Users\\O'Neil\\Temp\\kelto_updates\\unpacked_hub");
const QString kArchive = QStringLiteral("C:\\Users\\O'Neil\\Temp\\kelto_updates\\hub-1.zip");
// Only the byte-for-byte check passes a lock path; in the script the lock step sits under `if
// ($lock)`.
const QString kLock = QStringLiteral("C:\\Users\\O'Neil\\Temp\\nuvora-hub.lock");

// The PowerShell script for the values above, restart included, with LF line ends. Lines
// are split into adjacent literals; each line ends with "\n".
const char *const kExpectedScript =
    R"PS($zip = 'C:\Users\O''Neil\Temp\kelto_updates\hub-1.zip'; $work = )PS"
    R"PS('C:\Users\O''Neil\Temp\kelto_updates\unpacked_hub'; $dest = 'C:\Program )PS"
    R"PS(Files\NUVORA Hub'; $exe = 'C:\Program Files\NUVORA Hub\solvane.exe'; $lock = )PS"
    R"PS('C:\Users\O''Neil\Temp\nuvora-hub.lock')PS"
    "\n"
    R"PS(Wait-Process -Id 4242 -Timeout 120 -ErrorAction SilentlyContinue)PS"
    "\n"
    R"PS(Start-Sleep -Milliseconds 700)PS"
    "\n"
    R"PS($stage = $dest + '.update'; $old = $dest + '.previous'; $hold = $null)PS"
    "\n"
    R"PS(try {)PS"
    "\n"
    R"PS(  if ($lock) { try { $hold = [System.IO.File]::Open($lock, 'OpenOrCreate', )PS"
    R"PS('ReadWrite', 'None') } catch { throw "a hub is running" } })PS"
    "\n"
    R"PS(  if (-not (Test-Path -LiteralPath $dest) -and (Test-Path -LiteralPath $old)) )PS"
    R"PS({ [System.IO.Directory]::Move($old, $dest) })PS"
    "\n"
    R"PS(  foreach ($path in @($work, $stage, $old)) { if (Test-Path -LiteralPath )PS"
    R"PS($path) { Remove-Item -LiteralPath $path -Recurse -Force -ErrorAction Stop } })PS"
    "\n"
    R"PS(  Add-Type -AssemblyName System.IO.Compression.FileSystem)PS"
    "\n"
    R"PS(  $root = [System.IO.Path]::GetFullPath($work).TrimEnd('\') + '\')PS"
    "\n"
    R"PS(  $archive = [System.IO.Compression.ZipFile]::OpenRead($zip))PS"
    "\n"
    R"PS(  try {)PS"
    "\n"
    R"PS(    if ($archive.Entries.Count -gt 20000) { throw "too many entries in the )PS"
    R"PS(archive" })PS"
    "\n"
    R"PS(    $names = @{}; $total = [long]0)PS"
    "\n"
    R"PS(    foreach ($entry in $archive.Entries) {)PS"
    "\n"
    R"PS(      $to = [System.IO.Path]::GetFullPath([System.IO.Path]::Combine($root, )PS"
    R"PS($entry.FullName)))PS"
    "\n"
    R"PS(      if (-not $to.StartsWith($root, )PS"
    R"PS([System.StringComparison]::OrdinalIgnoreCase)) { throw "unsafe entry )PS"
    R"PS($($entry.FullName)" })PS"
    "\n"
    R"PS(      $key = $to.TrimEnd('\').ToLowerInvariant())PS"
    "\n"
    R"PS(      if ($names.ContainsKey($key)) { throw "duplicate entry )PS"
    R"PS($($entry.FullName)" })PS"
    "\n"
    R"PS(      $names[$key] = $true; $total += $entry.Length)PS"
    "\n"
    R"PS(    })PS"
    "\n"
    R"PS(    if ($total -gt 4GB) { throw "the archive unpacks to more than 4 GiB" })PS"
    "\n"
    R"PS(  } finally { $archive.Dispose() })PS"
    "\n"
    R"PS(  Expand-Archive -LiteralPath $zip -DestinationPath $work -Force -ErrorAction )PS"
    R"PS(Stop)PS"
    "\n"
    R"PS(  if (Get-ChildItem -LiteralPath $work -Recurse -Force | Where-Object { )PS"
    R"PS($_.Attributes -band [System.IO.FileAttributes]::ReparsePoint }) { throw )PS"
    R"PS("unsafe entry in the archive (link)" })PS"
    "\n"
    R"PS(  if ((Get-ChildItem -LiteralPath $work -Recurse -Force -File | )PS"
    R"PS(Measure-Object -Property Length -Sum).Sum -gt 4GB) { throw "the archive )PS"
    R"PS(unpacks to more than 4 GiB" })PS"
    "\n"
    R"PS(  $src = Get-ChildItem -LiteralPath $work -Directory | Select-Object -First 1)PS"
    "\n"
    R"PS(  if (-not $src) { throw "empty update" })PS"
    "\n"
    R"PS(  $own = Get-AuthenticodeSignature -LiteralPath $exe -ErrorAction Stop)PS"
    "\n"
    R"PS(  if ($own.SignerCertificate) {)PS"
    "\n"
    R"PS(    foreach ($file in (Get-ChildItem -LiteralPath $src.FullName -Recurse )PS"
    R"PS(-Force -File | Where-Object { $_.Extension -in '.exe', '.dll' })) {)PS"
    "\n"
    R"PS(      $new = Get-AuthenticodeSignature -LiteralPath $file.FullName )PS"
    R"PS(-ErrorAction Stop)PS"
    "\n"
    R"PS(      if ($new.Status -ne 'Valid' -or -not $new.SignerCertificate -or )PS"
    R"PS($new.SignerCertificate.Thumbprint -ne $own.SignerCertificate.Thumbprint) { )PS"
    R"PS(throw "signer differs: $($file.FullName)" })PS"
    "\n"
    R"PS(    })PS"
    "\n"
    R"PS(  })PS"
    "\n"
    R"PS(  [System.IO.Directory]::CreateDirectory($stage) | Out-Null)PS"
    "\n"
    R"PS(  if (Test-Path -LiteralPath $dest) {)PS"
    "\n"
    R"PS(    robocopy $dest $stage /E /R:5 /W:1 /NFL /NDL /NJH /NJS /NP | Out-Null)PS"
    "\n"
    R"PS(    if ($LASTEXITCODE -ge 8) { throw "copy failed (robocopy $LASTEXITCODE)" })PS"
    "\n"
    R"PS(  })PS"
    "\n"
    R"PS(  robocopy $src.FullName $stage /E /R:5 /W:1 /NFL /NDL /NJH /NJS /NP | )PS"
    R"PS(Out-Null)PS"
    "\n"
    R"PS(  if ($LASTEXITCODE -ge 8) { throw "copy failed (robocopy $LASTEXITCODE)" })PS"
    "\n"
    R"PS(  if (Test-Path -LiteralPath $dest) { [System.IO.Directory]::Move($dest, )PS"
    R"PS($old) })PS"
    "\n"
    R"PS(  try { [System.IO.Directory]::Move($stage, $dest) } catch { if (Test-Path )PS"
    R"PS(-LiteralPath $old) { [System.IO.Directory]::Move($old, $dest) }; throw })PS"
    "\n"
    R"PS(  Remove-Item -LiteralPath $old -Recurse -Force -ErrorAction SilentlyContinue)PS"
    "\n"
    R"PS(  Remove-Item -LiteralPath $work -Recurse -Force; Remove-Item -LiteralPath )PS"
    R"PS($zip -Force)PS"
    "\n"
    R"PS(} catch {)PS"
    "\n"
    R"PS(  Add-Content -LiteralPath ($zip + ".log") -Value ("" + (Get-Date) + " " + $_))PS"
    "\n"
    R"PS(  Remove-Item -LiteralPath $stage -Recurse -Force -ErrorAction )PS"
    R"PS(SilentlyContinue)PS"
    "\n"
    R"PS(} finally {)PS"
    "\n"
    R"PS(  if ($hold) { $hold.Dispose(); Remove-Item -LiteralPath $lock -Force )PS"
    R"PS(-ErrorAction SilentlyContinue })PS"
    "\n"
    R"PS(})PS"
    "\n"
    R"PS(Start-Process -FilePath $exe)PS"
    "\n";

// Runs a program to its end (test code: blocking is fine here).
bool run(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    // Blocks for up to 30 s and returns true only for a normal exit with code 0, so a timeout, a
    // crash or a non-zero code all count as failure.
    QProcess process;
    // An empty folder leaves the child in this process's working directory.
    process.setWorkingDirectory(folder);
    // The script's own output and errors go straight to the test log, which helps when a case
    // fails.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The id of a process that has already ended.
qint64 endedPid()
{
    // The program exits at once; its id is handed out only after it has ended, like an app that
    // has already quit before the script waits on it.
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

} // namespace

// Each test gets a fresh fixture from init, so the recorded processes start empty.
class TestUpdateScript : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    // Under the fixture's root and created in init; the script's staging and previous folders sit
    // beside it as install.update and install.previous.
    QString m_install; // the fake install folder
    // The log is this path plus ".log", and the work folder "unpacked_hub" is in the same folder.
    QString m_archive; // the downloaded archive
    // Holds an "inner" sub-folder so the dotdot case can zip entries named with "../".
    QString m_staging; // where the archive's tree is made

    // Zips the staged tree's `entries` (relative to `from`, a folder below the staging one).
    void makeArchive(const QStringList &entries, const QString &from = {})
    {
        // The downloads folder may not exist yet in a fresh fixture, so it is made before zip
        // writes the archive there.
        QDir().mkpath(QFileInfo(m_archive).absolutePath());
        // -r takes folders whole and --symlinks stores links as links, which the link case needs;
        // the working directory makes entry names relative to staging plus `from`.
        QVERIFY(run("zip", QStringList{"-q", "-r", "--symlinks", m_archive} + entries,
                    m_staging + from));
    }

    void stage(const QString &relative, const QByteArray &bytes)
    {
        QVERIFY(writeFile(m_staging + u'/' + relative, bytes));
    }

    // Three files at fixed contents, which verifyOldInstallWhole later checks one by one.
    void installOld()
    {
        QVERIFY(writeFile(m_install + "/solvane", "old program"));
        QVERIFY(writeFile(m_install + "/data/app.so", "old library"));
        QVERIFY(writeFile(m_install + "/keep.txt", "not in the update"));
    }

    // Writes the script the app would start, and runs it the way the app would.
    void applyAndRun(bool restart, qint64 pid)
    {
        // The plan takes the install folder from the running program's path; powerShellPlan shows
        // that path becoming $dest.
        m_app->processes.filePath = m_install + "/solvane";
        // The process the script waits for before it touches the install.
        m_app->processes.pid = pid;
        // The digest is left empty and the size is the archive's real size on disk.
        const kelto_update::ArchiveCheck check{{}, QFileInfo(m_archive).size()};
        // Build 491500 matches the archive name hub-491500.zip and the top folder of every staged
        // tree.
        QVERIFY(coro_test::waitFor(kelto_update::applyWindows(m_archive, 491500, restart, check)));
        // applyWindows only records the start; nothing has run yet, so the test runs the recorded
        // command itself below.
        QCOMPARE(m_app->processes.started.size(), 1);
        const auto started = m_app->processes.started.constFirst();
        // Outside Windows the plan starts the shell script.
        QCOMPARE(started.program, QString("/bin/sh"));
        // The downloads folder, not the install folder that the script renames.
        QCOMPARE(started.workingDirectory, QFileInfo(m_archive).absolutePath());
        QVERIFY(run(started.program, started.arguments, started.workingDirectory));
    }

    // Must be gone after a success, and never made when a refusal comes before unpacking.
    QString workFolder() const { return QFileInfo(m_archive).absolutePath() + "/unpacked_hub"; }

    // For archives built entry by entry rather than from a staged tree: duplicates, claimed sizes,
    // link entries.
    void writeArchive(const QList<test_zip::Entry> &entries)
    {
        QVERIFY(writeFile(m_archive, test_zip::make(entries)));
    }

    // The old install, exactly as installOld() left it.
    void verifyOldInstallWhole()
    {
        QCOMPARE(readFile(m_install + "/solvane"), QByteArray("old program"));
        QCOMPARE(readFile(m_install + "/data/app.so"), QByteArray("old library"));
        QCOMPARE(readFile(m_install + "/keep.txt"), QByteArray("not in the update"));
        // The exact listing, hidden and system entries included, so any file or folder left behind
        // by a failed run fails the check.
        QCOMPARE(QDir(m_install).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System |
                                           QDir::Hidden),
                 QStringList({"data", "keep.txt", "solvane"}));
        // Neither the staging folder nor the previous-install folder may remain beside the
        // install.
        QVERIFY(!QFileInfo::exists(m_install + ".update"));
        QVERIFY(!QFileInfo::exists(m_install + ".previous"));
    }

    // The whole log file; the script appends a failure to the archive's path plus ".log".
    QString loggedLine() const { return QString::fromUtf8(readFile(m_archive + ".log")); }

private slots:
    void init()
    {
#ifdef Q_OS_WIN
        // Windows installs with the PowerShell script, which Wine cannot run (README, "Windows").
        if (!QByteArray(QTest::currentTestFunction()).startsWith("powerShell")) {
            QSKIP("runs the Linux install script, with /bin/sh, zip and unzip");
        }
#endif
        m_app = std::make_unique<AppFixture>();
        // Clears the update service's state from the previous test before the fixture is used.
        kelto_update::resetForTest();
        m_install = m_app->root() + "/install";
        // Where the background check would save build 491500, so the script names match the
        // download.
        m_archive = services::dirs().temporary() + "/kelto_updates/hub-491500.zip";
        m_staging = m_app->root() + "/staging";
        QDir().mkpath(m_install);
        // The inner folder must exist for makeArchive to run from it in the dotdot case.
        QDir().mkpath(m_staging + "/inner");
    }

    void cleanup()
    {
        // Set only by runningHubBlocksTheInstall, and cleared here so it cannot reach later tests.
        qunsetenv("NUVORA_INSTANCE_LOCK");
        lifecycle::resetForTest();
        kelto_update::resetForTest();
        m_app.reset();
    }

    // Pid 4242 and restart true give the Wait-Process line and the closing Start-Process line of
    // the expected text.
    void powerShellScriptByteForByte()
    {
        const QString script =
            keltoApplyScript(kInstall, kProgram, 4242, true, kWork, kArchive, kLock);
        // The expected text is written with LF, and the script uses CRLF, so each "\n" is widened
        // before comparing.
        QCOMPARE(script, QString::fromUtf8(kExpectedScript).replace("\n", "\r\n"));
    }

    void powerShellScriptForm_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("quoted");
        // The quoting rule: wrap in single quotes and double every single quote inside, so C:\It's
        // 'here' becomes 'C:\It''s ''here'''.
        QTest::newRow("restart, plain") << true << "C:\\Hub"
                                        << "'C:\\Hub'";
        QTest::newRow("no restart, apostrophes") << false << "C:\\It's 'here'"
                                                 << "'C:\\It''s ''here'''";
        // Typographic single quotes are doubled as well, as the expected value shows.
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
        // Equal counts of "\n", "\r" and "\r\n" mean there is no lone LF or CR anywhere, and the
        // last line is ended too.
        QVERIFY(script.endsWith("\r\n"));
        QCOMPARE(script.count("\n"), script.count("\r\n"));
        QCOMPARE(script.count("\r"), script.count("\r\n"));
        // chopped(1) drops the closing quote, so for C:\Hub the script must open with $zip =
        // 'C:\Hub\hub-1.zip'; as one literal.
        QVERIFY(script.startsWith("$zip = " + quoted.chopped(1) + "\\hub-1.zip'; "));
        QVERIFY(script.contains("; $dest = " + quoted + "; $exe = "));
        // Start-Process appears once and as the last line with restart, and not at all without it.
        QCOMPARE(script.endsWith("\r\nStart-Process -FilePath $exe\r\n"), restart);
        QCOMPARE(script.count("Start-Process"), restart ? 1 : 0);
    }

    // Every program and library of the new tree must carry a valid signature from the running
    // program's signer certificate, compared by thumbprint (a subject text can be copied).
    // Checked by the script's text here; it runs on Windows only.
    void powerShellSignerCheck()
    {
        const QString script = keltoApplyScript(kInstall, kProgram, 1, false, kWork, kArchive);
        const QStringList lines = script.split("\r\n");
        const qsizetype own =
            lines.indexOf("  $own = Get-AuthenticodeSignature -LiteralPath $exe -ErrorAction Stop");
        // Found and not the first line, since the variable lines come before it.
        QVERIFY(own > 0);
        QCOMPARE(lines.at(own + 1), QString("  if ($own.SignerCertificate) {"));
        QCOMPARE(lines.at(own + 2),
                 QString("    foreach ($file in (Get-ChildItem -LiteralPath $src.FullName -Recurse "
                         "-Force -File | Where-Object { $_.Extension -in '.exe', '.dll' })) {"));
        QCOMPARE(lines.at(own + 3), QString("      $new = Get-AuthenticodeSignature -LiteralPath "
                                            "$file.FullName -ErrorAction Stop"));
        QCOMPARE(lines.at(own + 4),
                 QString("      if ($new.Status -ne 'Valid' -or -not $new.SignerCertificate -or "
                         "$new.SignerCertificate.Thumbprint -ne $own.SignerCertificate.Thumbprint) "
                         "{ throw \"signer differs: $($file.FullName)\" }"));
        // The signer is matched by thumbprint only; no subject text is compared.
        QVERIFY(!script.contains("Subject"));
        // Before anything is copied into the staging folder.
        QVERIFY(own < lines.indexOf("  [System.IO.Directory]::CreateDirectory($stage) | Out-Null"));
    }

    void powerShellPlan()
    {
        // A path with forward slashes, as Qt gives it; the plan turns it into backslashes.
        m_app->processes.filePath = "C:/Program Files/NUVORA Hub/solvane.exe";
        const kelto_update::ApplyPlan plan = kelto_update::applyPlan(
            "C:/Temp/kelto_updates/hub-1.zip", false, kelto_update::ScriptKind::PowerShell);
        // The script sits beside the archive in the downloads folder.
        QCOMPARE(plan.scriptPath, QString("C:\\Temp\\kelto_updates\\hub_apply.ps1"));
        // Not the install folder, which the script renames (see ApplyPlan::workingDirectory).
        QCOMPARE(plan.workingDirectory, QString("C:\\Temp\\kelto_updates"));
        QCOMPARE(plan.program, QString("powershell.exe"));
        QCOMPARE(plan.arguments, QStringList({"-NoProfile", "-ExecutionPolicy", "Bypass",
                                              "-WindowStyle", "Hidden", "-File", plan.scriptPath}));
        // The bytes begin with the UTF-8 byte order mark, then the same quoted variables as the
        // script text.
        QVERIFY(plan.scriptBytes.startsWith("\xEF\xBB\xBF$zip = 'C:\\Temp\\kelto_updates\\"
                                            "hub-1.zip'; $work = 'C:\\Temp\\kelto_updates\\"
                                            "unpacked_hub'; $dest = 'C:\\Program Files\\"
                                            "NUVORA Hub'; $exe = "));
        // No restart was asked for, so nothing starts the program again.
        QVERIFY(!plan.scriptBytes.contains("Start-Process"));
    }

    void shellScriptInstalls_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("appStillRunning");
        // The first row gives an id that has already ended; the second gives a short sleep the
        // script must wait out.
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
        // The restart runs this file, so it must be executable.
        QFile::setPermissions(m_staging + "/hub-491500/solvane",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        stage("hub-491500/data/app.so", "new library");
        makeArchive({"hub-491500"});
        // An earlier failure line must stay as it is: a success does not append to the log.
        QVERIFY(writeFile(m_archive + ".log", "an earlier failure\n"));

        qint64 pid = endedPid();
        if (appStillRunning) {
            // startDetached writes the sleep's id into pid, so the script waits about 0.3 s for
            // it.
            QVERIFY(QProcess::startDetached("sleep", {"0.3"}, {}, &pid));
        }
        applyAndRun(restart, pid);

        QVERIFY(readFile(m_install + "/solvane").startsWith("#!/bin/sh"));
        QCOMPARE(readFile(m_install + "/data/app.so"), QByteArray("new library"));
        // The archive does not name keep.txt, so it stays.
        QCOMPARE(readFile(m_install + "/keep.txt"), QByteArray("not in the update"));
        QVERIFY(!QFileInfo::exists(m_archive));
        QVERIFY(!QFileInfo::exists(workFolder()));
        QVERIFY(!QFileInfo::exists(m_install + ".update"));
        QVERIFY(!QFileInfo::exists(m_install + ".previous"));
        QCOMPARE(readFile(m_archive + ".log"), QByteArray("an earlier failure\n"));
        if (restart) {
            // The restarted program runs on its own, so its mark may appear only after the script
            // has returned.
            QTRY_VERIFY(QFileInfo::exists(m_install + "/restarted"));
        } else {
            QVERIFY(!QFileInfo::exists(m_install + "/restarted"));
        }
    }

    // Every failure leaves the old install whole and one line in the log; the archive stays
    // for the next try. Refusals of the listing come before anything is unpacked.
    void shellScriptFailures_data()
    {
        using test_zip::Entry;
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<Entry>>("entries"); // written by hand when not empty
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("beforeUnpacking");
        const Entry program = Entry::file("hub-491500/solvane", "new program");
        // Only a top-level file and no folder, so nothing can be taken as the new tree; refused
        // after unpacking.
        QTest::newRow("no sub-folder") << "flat" << QList<Entry>() << "empty update" << false;
        // Zipped from "inner" with "../" names, which point above the work folder.
        QTest::newRow("entry above the work folder")
            << "dotdot" << QList<Entry>() << "unsafe entry" << true;
        // A link stored by zip --symlinks, pointing at the install folder.
        QTest::newRow("link entry") << "link" << QList<Entry>() << "unsafe entry" << true;
        // A link written by test_zip; it is refused as "not a file or folder" only after unpacking
        // has begun.
        QTest::newRow("link entry from a non-Unix host")
            << ""
            << QList<Entry>{Entry::folder("hub-491500/"), program,
                            Entry::link("hub-491500/tools", "/etc", 2)}
            << "not a file or folder" << false;
        QTest::newRow("duplicate entry")
            << "" << QList<Entry>{program, Entry::file("hub-491500/solvane", "other program")}
            << "duplicate entry" << true;
        // "./" spells the same path, so the two entries land on one file and count as duplicates.
        QTest::newRow("duplicate spelled differently")
            << "" << QList<Entry>{program, Entry::file("hub-491500/./solvane", "other")}
            << "duplicate entry" << true;
        // About 1 MiB that claims 6 GiB.
        const QByteArray half(512 * 1024, '\0');
        // Each entry claims 3LL << 30 = 3 GiB, 6 GiB together against the 4 GiB limit, while the
        // real data is only 2 × 512 KiB of zeros.
        QTest::newRow("unpacks to more than 4 GiB")
            << ""
            << QList<Entry>{program,
                            {"hub-491500/a.bin", half, 0100644, 3, 3LL << 30},
                            {"hub-491500/b.bin", half, 0100644, 3, 3LL << 30}}
            << "more than 4 GiB" << true;
        // The program plus 20,000 files makes 20,001 entries, one past the limit of 20,000 (the
        // PowerShell check is -gt 20000).
        QList<Entry> many{program};
        for (int i = 0; i < 20000; ++i) {
            many.append(Entry::file("hub-491500/f" + QByteArray::number(i), {}));
        }
        QTest::newRow("more than 20,000 entries") << "" << many << "too many entries" << true;
        QTest::newRow("not a zip")
            << "garbage" << QList<Entry>() << "cannot read the archive" << true;
    }
    void shellScriptFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QList<test_zip::Entry>, entries);
        QFETCH(QString, logged);
        QFETCH(bool, beforeUnpacking);
        installOld();
        stage("hub-491500/solvane", "new program");
        if (!entries.isEmpty()) {
            writeArchive(entries);
        } else if (kind == "flat") {
            stage("readme.txt", "no folder here");
            makeArchive({"readme.txt"});
        } else if (kind == "dotdot") {
            stage("escaped.txt", "outside");
            makeArchive({"../hub-491500", "../escaped.txt"}, "/inner");
        } else if (kind == "link") {
            // The staged data folder becomes a link to the install folder itself, so following it
            // would write outside the work folder.
            QVERIFY(QFile::link(m_install, m_staging + "/hub-491500/data"));
            makeArchive({"hub-491500"});
        } else {
            QVERIFY(writeFile(m_archive, "this is not a zip"));
        }
        // Kept to show later that the failed run left the archive byte for byte.
        const QByteArray archiveBytes = readFile(m_archive);

        applyAndRun(false, endedPid());

        const QString log = loggedLine();
        QVERIFY2(log.contains(logged), qPrintable(log));
        // One failure gives exactly one log line.
        QCOMPARE(log.count(u'\n'), 1);
        // Each line begins with the date and time, as in "2024-01-31 12:00:00 ", before the
        // reason.
        QVERIFY(log.contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ")));
        QCOMPARE(readFile(m_archive), archiveBytes); // kept for the next try
        verifyOldInstallWhole();
        // A followed "../escaped.txt" from downloads/unpacked_hub would land at
        // downloads/escaped.txt.
        QVERIFY(!QFileInfo::exists(QFileInfo(m_archive).absolutePath() + "/escaped.txt"));
        // Only refusals of the listing guarantee that no work folder was made.
        if (beforeUnpacking) {
            QVERIFY(!QFileInfo::exists(workFolder()));
        }
    }

    // A file of the new tree that cannot take its place (here a folder stands where the new
    // library goes, as a busy file does on Windows) fails the whole install: nothing new lands
    // beside the old program.
    void copyFailureLeavesTheOldInstall()
    {
        QVERIFY(writeFile(m_install + "/solvane", "old program"));
        // A folder with a file in it stands where the new library must go, so copying onto it
        // fails.
        QVERIFY(QDir().mkpath(m_install + "/data/app.so"));
        QVERIFY(writeFile(m_install + "/data/app.so/busy", "in use"));
        stage("hub-491500/solvane", "new program");
        stage("hub-491500/data/app.so", "new library");
        makeArchive({"hub-491500"});

        applyAndRun(false, endedPid());

        QVERIFY2(loggedLine().contains("copy failed"), qPrintable(loggedLine()));
        QCOMPARE(readFile(m_install + "/solvane"), QByteArray("old program"));
        QCOMPARE(readFile(m_install + "/data/app.so/busy"), QByteArray("in use"));
        QVERIFY(!QFileInfo::exists(m_install + ".update"));
        QVERIFY(!QFileInfo::exists(m_install + ".previous"));
        // The archive stays for the next try.
        QVERIFY(QFileInfo::exists(m_archive));
    }

    // While another hub holds the instance lock (it started while the script waited), the
    // install does not touch the folder; once the hub is gone the same script installs.
    void runningHubBlocksTheInstall()
    {
        // The environment variable tells the app and its script where the instance lock lives.
        const QString lockPath = m_app->root() + "/runtime/nuvora-hub.lock";
        QVERIFY(QDir().mkpath(m_app->root() + "/runtime"));
        qputenv("NUVORA_INSTANCE_LOCK", lockPath.toLocal8Bit());
        installOld();
        stage("hub-491500/solvane", "new program");
        makeArchive({"hub-491500"});

        auto hub = std::make_unique<QLockFile>(lockPath);
        // This lock stands for a hub that started while the script waited.
        QVERIFY(hub->tryLock(0));
        applyAndRun(false, endedPid());
        QVERIFY2(loggedLine().contains("a hub is running"), qPrintable(loggedLine()));
        verifyOldInstallWhole();
        // The script leaves a lock it did not take in place.
        QVERIFY(QFileInfo::exists(lockPath)); // still the hub's

        // Dropping the QLockFile releases the lock and removes its file.
        hub.reset(); // the hub ends
        // The same recorded command, run again, now installs.
        const auto started = m_app->processes.started.constFirst();
        QVERIFY(run(started.program, started.arguments));
        QCOMPARE(readFile(m_install + "/solvane"), QByteArray("new program"));
        // After installing, the script removes the lock it held, so a hub can take it again.
        QVERIFY(!QFileInfo::exists(lockPath)); // a hub can start again
        QVERIFY(QLockFile(lockPath).tryLock(0));
    }

    // The whole way: the catalogue offers a build, the background check downloads it, closing
    // the app starts the script, and the script puts the new files in place.
    void fromOfferToInstalledFiles()
    {
        installOld();
        stage("hub-491500/solvane", "new program");
        makeArchive({"hub-491500"});
        // The zip is only on the server, so the archive found later can only have come from the
        // download.
        const QByteArray zip = readFile(m_archive);
        QVERIFY(QFile::remove(m_archive)); // on the server, not yet here

        ScriptedServer server;
        QVERIFY(server.listen(true));
        m_app->useServer(server.baseUrl());
        // The offer gives the size and SHA-256 of the exact bytes served, which the download is
        // checked against.
        const QJsonObject offer{
            {"build", 491500},
            {"zip", server.url("/dl/hub-491500.zip").toString()},
            {"size", zip.size()},
            {"sha256", QString::fromLatin1(
                           QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex())}};
        // Only the "hub" entry carries offers; the other app has none.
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
        QObject page;
        // Passing no notice callback; the download is saved under the name that the script names
        // use.
        QVERIFY(coro_test::waitFor(keltoCheckForUpdates(&page, {})));
        QCOMPARE(readFile(m_archive), zip);
        // The exit hook starts the script recorded just below.
        QVERIFY(coro_test::waitFor(lifecycle::requestExit()));
        QCOMPARE(m_app->processes.started.size(), 1);
        const auto started = m_app->processes.started.constFirst();
        QVERIFY(run(started.program, started.arguments));

        QCOMPARE(readFile(m_install + "/solvane"), QByteArray("new program"));
        QCOMPARE(readFile(m_install + "/keep.txt"), QByteArray("not in the update"));
        QVERIFY(!QFileInfo::exists(m_archive));
        // A plain close records no exit code, whereas "Restart now" records one.
        QVERIFY(m_app->processes.exitCodes.isEmpty());
    }
};

QTEST_MAIN(TestUpdateScript)
#include "test_update_script.moc"
