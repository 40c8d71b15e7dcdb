/*
 * Builds the scripts that install a downloaded archive over the running program's folder once the
 * program has exited. applyPlan derives the paths: the install folder comes from the running
 * program, and the work folder and script file sit beside the archive. It renders either the
 * PowerShell or the sh text, with each path embedded once as a single-quoted literal through
 * psQuoted or shQuoted. The returned ApplyPlan carries the script's path and bytes plus the
 * interpreter and its arguments; applyPlan itself writes nothing and starts nothing. Both scripts
 * wait for the given pid, refuse entries that would land outside the work folder, copy the first
 * unpacked subfolder over the install folder, and append failures to "<archive>.log".
 */
#include "kelto_update_script.h"

#include "platform/processes.h"
#include "platform/services.h"

#include <QFileInfo>

namespace {

// A PowerShell single-quoted literal. PowerShell also ends such a literal at the typographic
// single quotes, so those are doubled as well: a folder named "Asha’s PC" must not end it.
QString psQuoted(const QString &value)
{
    // Each character of this set is doubled inside the literal, so "it's" becomes 'it''s'.
    static const QString quotes = QStringLiteral("'\u2018\u2019\u201A\u201B");
    QString quoted;
    // Only a hint: each doubled quote grows the string past it.
    quoted.reserve(value.size() + 2);
    quoted += u'\'';
    for (const QChar c : value) {
        quoted += c;
        if (quotes.contains(c)) {
            quoted += c;
        }
    }
    quoted += u'\'';
    return quoted;
}

// A POSIX sh single-quoted literal: nothing inside is special but the quote itself.
QString shQuoted(QString value)
{
    // Each quote closes the literal, adds an escaped quote, and reopens it: "it's" becomes
    // 'it'\''s'.
    return u'\'' + value.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// Applied to every path the PowerShell script receives, and to the script path passed to -File.
QString windowsPath(QString path)
{
    return path.replace(u'/', u'\\');
}

} // namespace

QString keltoApplyScript(const QString &installFolder, const QString &programPath, qint64 pid,
                         bool restart, const QString &workFolder, const QString &archivePath)
{
    // The first line assigns all four values, so the later lines refer only to $zip, $work, $dest
    // and $exe and never embed a path a second time. Wait-Process goes on after 120 seconds, or at
    // once when the process is already gone. The entry check runs before Expand-Archive, so one
    // bad entry stops the install before anything is unpacked. A robocopy exit code of 8 or more
    // counts as failure. Any error thrown inside try is appended with the time to "<archive>.log".
    QStringList lines = {
        QStringLiteral("$zip = %1; $work = %2; $dest = %3; $exe = %4")
            .arg(psQuoted(archivePath), psQuoted(workFolder), psQuoted(installFolder),
                 psQuoted(programPath)),
        QStringLiteral("Wait-Process -Id %1 -Timeout 120 -ErrorAction SilentlyContinue").arg(pid),
        QStringLiteral("Start-Sleep -Milliseconds 700"),
        QStringLiteral("try {"),
        QStringLiteral("  if (Test-Path -LiteralPath $work) "
                       "{ Remove-Item -LiteralPath $work -Recurse -Force }"),
        // Every entry must land inside the work folder before anything is unpacked.
        QStringLiteral("  Add-Type -AssemblyName System.IO.Compression.FileSystem"),
        QStringLiteral("  $root = [System.IO.Path]::GetFullPath($work).TrimEnd('\\') + '\\'"),
        QStringLiteral("  $archive = [System.IO.Compression.ZipFile]::OpenRead($zip)"),
        QStringLiteral("  try { foreach ($entry in $archive.Entries) { $to = [System.IO.Path]::"
                       "GetFullPath([System.IO.Path]::Combine($root, $entry.FullName)); "
                       "if (-not $to.StartsWith($root, [System.StringComparison]::"
                       "OrdinalIgnoreCase)) { throw \"unsafe entry $($entry.FullName)\" } } } "
                       "finally { $archive.Dispose() }"),
        QStringLiteral("  Expand-Archive -LiteralPath $zip -DestinationPath $work -Force "
                       "-ErrorAction Stop"),
        QStringLiteral("  $src = Get-ChildItem -LiteralPath $work -Directory | "
                       "Select-Object -First 1"),
        QStringLiteral("  if (-not $src) { throw \"empty update\" }"),
        // A signed program is only ever replaced by one from the same signer.
        QStringLiteral("  $own = Get-AuthenticodeSignature -LiteralPath $exe -ErrorAction Stop"),
        QStringLiteral("  if ($own.SignerCertificate) {"),
        QStringLiteral("    $new = Get-AuthenticodeSignature -LiteralPath (Join-Path "
                       "$src.FullName (Split-Path -Leaf $exe)) -ErrorAction Stop"),
        QStringLiteral("    if ($new.Status -ne 'Valid' -or $new.SignerCertificate.Subject -ne "
                       "$own.SignerCertificate.Subject) { throw \"signer differs\" }"),
        QStringLiteral("  }"),
        QStringLiteral("  robocopy $src.FullName $dest /E /R:5 /W:1 /NFL /NDL /NJH /NJS /NP | "
                       "Out-Null"),
        QStringLiteral("  if ($LASTEXITCODE -ge 8) { throw \"copy failed (robocopy "
                       "$LASTEXITCODE)\" }"),
        QStringLiteral("  Remove-Item -LiteralPath $work -Recurse -Force; "
                       "Remove-Item -LiteralPath $zip -Force"),
        QStringLiteral("} catch { Add-Content -LiteralPath ($zip + \".log\") "
                       "-Value (\"\" + (Get-Date) + \" \" + $_) }"),
    };
    // This line comes after the catch block, so the program is started again even when the install
    // failed.
    if (restart) {
        lines.append(QStringLiteral("Start-Process -FilePath $exe"));
    }
    // Every line, the last included, ends in CR LF.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The wait polls kill -0 every 0.1 s for at most 1200 rounds, which is about 120 s. apply_update
// runs inside $(...), so its messages are captured. On a non-zero return they are joined into one
// line, with newlines turned into spaces, and appended to "<archive>.log" after a timestamp.
// Backslashes are read as slashes before the ".." check. unzip -Z listing lines that start with
// "l" are links. Copying "$src"/. also takes files whose names start with a dot.
QString keltoApplyShellScript(const QString &installFolder, const QString &programPath, qint64 pid,
                              bool restart, const QString &workFolder, const QString &archivePath)
{
    QStringList lines = {
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("# Installs a downloaded update of the hub once the app has exited."),
        QStringLiteral("zip=%1; work=%2; dest=%3; exe=%4")
            .arg(shQuoted(archivePath), shQuoted(workFolder), shQuoted(installFolder),
                 shQuoted(programPath)),
        QStringLiteral("pid=%1").arg(pid),
        QStringLiteral("waited=0"),
        QStringLiteral("while kill -0 \"$pid\" 2>/dev/null && [ \"$waited\" -lt 1200 ]; do "
                       "sleep 0.1; waited=$((waited + 1)); done"),
        QStringLiteral("sleep 0.7"),
        QStringLiteral("apply_update() {"),
        QStringLiteral("  if [ -e \"$work\" ] || [ -L \"$work\" ]; then rm -rf -- \"$work\" || "
                       "{ echo \"cannot clear the work folder\"; return 1; }; fi"),
        // Every entry must land inside the work folder: no absolute names, no "..", and no
        // links that later entries could be written through.
        QStringLiteral("  names=$(unzip -Z1 \"$zip\" 2>&1) || "
                       "{ echo \"cannot read the archive: $names\"; return 1; }"),
        QStringLiteral("  if printf '%s\\n' \"$names\" | tr '\\\\' '/' | "
                       "grep -Eq '^/|(^|/)\\.\\.(/|$)'; then "
                       "echo \"unsafe entry in the archive\"; return 1; fi"),
        QStringLiteral("  if unzip -Z \"$zip\" 2>/dev/null | grep -q '^l'; then "
                       "echo \"unsafe entry in the archive (link)\"; return 1; fi"),
        QStringLiteral("  unzip -qq \"$zip\" -d \"$work\" || "
                       "{ echo \"cannot unpack the archive\"; return 1; }"),
        QStringLiteral("  src="),
        QStringLiteral("  for entry in \"$work\"/*; do "
                       "if [ -d \"$entry\" ]; then src=$entry; break; fi; done"),
        QStringLiteral("  if [ -z \"$src\" ]; then echo \"empty update\"; return 1; fi"),
        QStringLiteral(
            "  cp -R -p -- \"$src\"/. \"$dest\"/ || { echo \"copy failed\"; return 1; }"),
        QStringLiteral("  rm -rf -- \"$work\"; rm -f -- \"$zip\""),
        QStringLiteral("}"),
        QStringLiteral("if ! error=$(apply_update 2>&1); then"),
        QStringLiteral("  printf '%s %s\\n' \"$(date '+%Y-%m-%d %H:%M:%S')\" "
                       "\"$(printf '%s' \"$error\" | tr '\\n' ' ')\" >> \"$zip.log\""),
        QStringLiteral("fi"),
    };
    // The restart line follows the fi, so it runs whether or not the install succeeded. Its output
    // is detached and it runs in the background.
    if (restart) {
        lines.append(QStringLiteral("\"$exe\" </dev/null >/dev/null 2>&1 &"));
    }
    // Lines end in LF, including the last.
    return lines.join(u'\n') + u'\n';
}

namespace kelto_update {

// Chosen at compile time, not at run time.
ScriptKind desktopScriptKind()
{
#ifdef Q_OS_WIN
    return ScriptKind::PowerShell;
#else
    return ScriptKind::PosixShell;
#endif
}

// Both script names end in ".ps1" or ".sh", which clean in the download code leaves alone, so a
// script beside the archive survives the next download's clean.
ApplyPlan applyPlan(const QString &archive, bool restart, ScriptKind kind)
{
    Processes &processes = services::processes();
    const QString program = processes.applicationFilePath();
    // Both paths are absolute already (the running program, the downloads folder).
    const QString installFolder = QFileInfo(program).path();
    const QString folder = QFileInfo(archive).path();
    // The scripts clear this folder before unpacking and remove it after a successful copy.
    const QString work = folder + QStringLiteral("/unpacked_hub");

    ApplyPlan plan;
    if (kind == ScriptKind::PowerShell) {
        plan.scriptPath = windowsPath(folder + QStringLiteral("/hub_apply.ps1"));
        const QString text = keltoApplyScript(windowsPath(installFolder), windowsPath(program),
                                              processes.applicationPid(), restart,
                                              windowsPath(work), windowsPath(archive));
        // The PowerShell text gets a fixed three-byte prefix before its UTF-8 bytes, while the sh
        // text gets none.
        plan.scriptBytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        plan.program = QStringLiteral("powershell.exe");
        // -ExecutionPolicy Bypass lets the script file run whatever the machine's execution policy
        // is, and -WindowStyle Hidden keeps its window out of sight.
        plan.arguments = {QStringLiteral("-NoProfile"),
                          QStringLiteral("-ExecutionPolicy"),
                          QStringLiteral("Bypass"),
                          QStringLiteral("-WindowStyle"),
                          QStringLiteral("Hidden"),
                          QStringLiteral("-File"),
                          plan.scriptPath};
    } else {
        plan.scriptPath = folder + QStringLiteral("/hub_apply.sh");
        const QString text = keltoApplyShellScript(
            installFolder, program, processes.applicationPid(), restart, work, archive);
        plan.scriptBytes = text.toUtf8();
        plan.program = QStringLiteral("/bin/sh");
        // The script is passed to /bin/sh as an argument, so the file needs no execute permission.
        plan.arguments = {plan.scriptPath};
    }
    return plan;
}

} // namespace kelto_update
