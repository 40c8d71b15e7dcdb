/*
 * Builds the scripts that install a downloaded hub update after the app has exited, one for
 * PowerShell and one for POSIX sh, and the plan that starts them. The quoting helpers turn each
 * path into a literal the script cannot misread. keltoApplyScript and keltoApplyShellScript
 * produce the text, and applyPlan feeds them the running program, its pid, the downloads folder
 * and the instance lock, then adds interpreter and command line. Each script waits for the hub to
 * end, checks the archive before unpacking, stages the new install beside the old and swaps it in
 * by renames, appending failures to "<archive>.log".
 */
#include "services/update_script.h"

#include "platform/processes.h"
#include "platform/services.h"

#include <QFileInfo>

namespace {

// A PowerShell single-quoted literal. PowerShell also ends such a literal at the typographic
// single quotes, so those are doubled as well: a folder named "Asha’s PC" must not end it.
QString psQuoted(const QString &value)
{
    static const QString quotes = QStringLiteral("'\u2018\u2019\u201A\u201B");
    QString quoted;
    // The two extra places are for the enclosing quotes; each doubled quote grows the string past
    // that.
    quoted.reserve(value.size() + 2);
    quoted += u'\'';
    for (const QChar c : value) {
        quoted += c;
        // Doubling is PowerShell's escape inside single quotes: "it's" becomes 'it''s', and a
        // typographic quote is doubled the same way.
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
    // Each quote closes the literal, adds an escaped quote and opens a new one: O'Brien becomes
    // 'O'\''Brien'. The argument is taken by value, so the caller's string is untouched.
    return u'\'' + value.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QString windowsPath(QString path)
{
    // Only separators change, so the paths written into the PowerShell script and its command line
    // are in Windows form.
    return path.replace(u'/', u'\\');
}

} // namespace

// The pid goes in as a plain number and every path as a quoted literal. Wait-Process gives up
// after 120 seconds and ignores errors, so the script carries on whether or not the hub has ended.
// Opening the lock file with no sharing fails while another process has it open, and that is
// reported as a running hub. The stage is the current install copied first, then the new folder
// copied over it, so files the update drops stay; robocopy codes of 8 and above mean failure. Any
// throw lands in the catch, which logs date and message.
QString keltoApplyScript(const QString &installFolder, const QString &programPath, qint64 pid,
                         bool restart, const QString &workFolder, const QString &archivePath,
                         const QString &instanceLock)
{
    // Before anything is unpacked, the script rejects any of these: more than 20,000 entries, a
    // name resolving outside the work folder, two names resolving to the same path regardless of
    // case or a trailing backslash (so "Bin/x.dll" and "bin/X.DLL" collide), or declared lengths
    // above 4 GiB in total. After unpacking, reparse points and the real size are checked again,
    // since declared lengths need not be true. Only the first top-level folder becomes the new
    // install; loose top-level files are not copied. The signer check runs only when the running
    // program itself has a signer certificate.
    QStringList lines = {
        QStringLiteral("$zip = %1; $work = %2; $dest = %3; $exe = %4; $lock = %5")
            .arg(psQuoted(archivePath), psQuoted(workFolder), psQuoted(installFolder),
                 psQuoted(programPath), psQuoted(instanceLock)),
        QStringLiteral("Wait-Process -Id %1 -Timeout 120 -ErrorAction SilentlyContinue").arg(pid),
        QStringLiteral("Start-Sleep -Milliseconds 700"),
        QStringLiteral("$stage = $dest + '.update'; $old = $dest + '.previous'; $hold = $null"),
        QStringLiteral("try {"),
        // No hub may run while its files change, and none may start before they are in place.
        QStringLiteral("  if ($lock) { try { $hold = [System.IO.File]::Open($lock, "
                       "'OpenOrCreate', 'ReadWrite', 'None') } catch { throw \"a hub is "
                       "running\" } }"),
        // A swap that died between its two renames is undone first.
        QStringLiteral("  if (-not (Test-Path -LiteralPath $dest) -and (Test-Path -LiteralPath "
                       "$old)) { [System.IO.Directory]::Move($old, $dest) }"),
        QStringLiteral("  foreach ($path in @($work, $stage, $old)) { if (Test-Path -LiteralPath "
                       "$path) { Remove-Item -LiteralPath $path -Recurse -Force "
                       "-ErrorAction Stop } }"),
        // Every entry must land inside the work folder, once, and the whole stay bounded,
        // before anything is unpacked.
        QStringLiteral("  Add-Type -AssemblyName System.IO.Compression.FileSystem"),
        QStringLiteral("  $root = [System.IO.Path]::GetFullPath($work).TrimEnd('\\') + '\\'"),
        QStringLiteral("  $archive = [System.IO.Compression.ZipFile]::OpenRead($zip)"),
        QStringLiteral("  try {"),
        QStringLiteral("    if ($archive.Entries.Count -gt 20000) "
                       "{ throw \"too many entries in the archive\" }"),
        QStringLiteral("    $names = @{}; $total = [long]0"),
        QStringLiteral("    foreach ($entry in $archive.Entries) {"),
        QStringLiteral("      $to = [System.IO.Path]::GetFullPath([System.IO.Path]::Combine("
                       "$root, $entry.FullName))"),
        QStringLiteral("      if (-not $to.StartsWith($root, [System.StringComparison]::"
                       "OrdinalIgnoreCase)) { throw \"unsafe entry $($entry.FullName)\" }"),
        QStringLiteral("      $key = $to.TrimEnd('\\').ToLowerInvariant()"),
        QStringLiteral("      if ($names.ContainsKey($key)) "
                       "{ throw \"duplicate entry $($entry.FullName)\" }"),
        QStringLiteral("      $names[$key] = $true; $total += $entry.Length"),
        QStringLiteral("    }"),
        QStringLiteral("    if ($total -gt 4GB) { throw \"the archive unpacks to more than "
                       "4 GiB\" }"),
        QStringLiteral("  } finally { $archive.Dispose() }"),
        QStringLiteral("  Expand-Archive -LiteralPath $zip -DestinationPath $work -Force "
                       "-ErrorAction Stop"),
        // Only files and folders: no link or junction reaches the install folder.
        QStringLiteral("  if (Get-ChildItem -LiteralPath $work -Recurse -Force | Where-Object "
                       "{ $_.Attributes -band [System.IO.FileAttributes]::ReparsePoint }) "
                       "{ throw \"unsafe entry in the archive (link)\" }"),
        QStringLiteral("  if ((Get-ChildItem -LiteralPath $work -Recurse -Force -File | "
                       "Measure-Object -Property Length -Sum).Sum -gt 4GB) "
                       "{ throw \"the archive unpacks to more than 4 GiB\" }"),
        QStringLiteral("  $src = Get-ChildItem -LiteralPath $work -Directory | "
                       "Select-Object -First 1"),
        QStringLiteral("  if (-not $src) { throw \"empty update\" }"),
        // A signed program only ever takes code from the same signer: every program and
        // library of the new tree, compared by certificate thumbprint.
        QStringLiteral("  $own = Get-AuthenticodeSignature -LiteralPath $exe -ErrorAction Stop"),
        QStringLiteral("  if ($own.SignerCertificate) {"),
        QStringLiteral("    foreach ($file in (Get-ChildItem -LiteralPath $src.FullName -Recurse "
                       "-Force -File | Where-Object { $_.Extension -in '.exe', '.dll' })) {"),
        QStringLiteral("      $new = Get-AuthenticodeSignature -LiteralPath $file.FullName "
                       "-ErrorAction Stop"),
        QStringLiteral("      if ($new.Status -ne 'Valid' -or -not $new.SignerCertificate -or "
                       "$new.SignerCertificate.Thumbprint -ne $own.SignerCertificate.Thumbprint) "
                       "{ throw \"signer differs: $($file.FullName)\" }"),
        QStringLiteral("    }"),
        QStringLiteral("  }"),
        // The new install is put together beside the old one, then swapped in by renames.
        QStringLiteral("  [System.IO.Directory]::CreateDirectory($stage) | Out-Null"),
        QStringLiteral("  if (Test-Path -LiteralPath $dest) {"),
        QStringLiteral("    robocopy $dest $stage /E /R:5 /W:1 /NFL /NDL /NJH /NJS /NP | Out-Null"),
        QStringLiteral("    if ($LASTEXITCODE -ge 8) { throw \"copy failed (robocopy "
                       "$LASTEXITCODE)\" }"),
        QStringLiteral("  }"),
        QStringLiteral("  robocopy $src.FullName $stage /E /R:5 /W:1 /NFL /NDL /NJH /NJS /NP | "
                       "Out-Null"),
        QStringLiteral("  if ($LASTEXITCODE -ge 8) { throw \"copy failed (robocopy "
                       "$LASTEXITCODE)\" }"),
        QStringLiteral("  if (Test-Path -LiteralPath $dest) { [System.IO.Directory]::Move($dest, "
                       "$old) }"),
        QStringLiteral("  try { [System.IO.Directory]::Move($stage, $dest) } catch "
                       "{ if (Test-Path -LiteralPath $old) { [System.IO.Directory]::Move($old, "
                       "$dest) }; throw }"),
        QStringLiteral("  Remove-Item -LiteralPath $old -Recurse -Force -ErrorAction "
                       "SilentlyContinue"),
        QStringLiteral("  Remove-Item -LiteralPath $work -Recurse -Force; "
                       "Remove-Item -LiteralPath $zip -Force"),
        QStringLiteral("} catch {"),
        QStringLiteral("  Add-Content -LiteralPath ($zip + \".log\") "
                       "-Value (\"\" + (Get-Date) + \" \" + $_)"),
        QStringLiteral("  Remove-Item -LiteralPath $stage -Recurse -Force -ErrorAction "
                       "SilentlyContinue"),
        QStringLiteral("} finally {"),
        QStringLiteral("  if ($hold) { $hold.Dispose(); Remove-Item -LiteralPath $lock -Force "
                       "-ErrorAction SilentlyContinue }"),
        QStringLiteral("}"),
    };
    // Start-Process comes after the whole try block, so the program at $exe starts again whether
    // or not the install succeeded.
    if (restart) {
        lines.append(QStringLiteral("Start-Process -FilePath $exe"));
    }
    // Lines end in CRLF, including the last one.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The wait polls kill -0 every 0.1 s up to 1,200 times, about 120 seconds, then sleeps 0.7 s
// either way. apply_update reports each failure by echoing a message and returning 1. Without a
// lock path or a flock command, it runs unlocked. Otherwise fd 9 opens the lock file for append,
// creating it, and flock -n fails at once while another holder has it; the file is deleted before
// the fd closes. Everything runs inside a command substitution that captures the output, and a
// failure goes to "<archive>.log" as one line after a date.
QString keltoApplyShellScript(const QString &installFolder, const QString &programPath, qint64 pid,
                              bool restart, const QString &workFolder, const QString &archivePath,
                              const QString &instanceLock)
{
    // Entry checks read backslashes as slashes. The script rejects any of these: a name starting
    // with "/" or holding a ".." segment; more than 20,000 listed names; two names equal once
    // repeated slashes, "/./", a leading "./" and a trailing "/" are removed (so "app//bin/" and
    // "app/./bin" collide, while case still counts); an unzip -Zt total that is missing or above
    // 4,294,967,296 bytes; a listing line starting with "l", a link. Unpacking with -n never
    // overwrites. Afterwards anything neither file nor folder, or more than 4,194,304 KiB on disk,
    // fails.
    QStringList lines = {
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("# Installs a downloaded update of the hub once the app has exited."),
        QStringLiteral("zip=%1; work=%2; dest=%3; exe=%4; lock=%5")
            .arg(shQuoted(archivePath), shQuoted(workFolder), shQuoted(installFolder),
                 shQuoted(programPath), shQuoted(instanceLock)),
        QStringLiteral("pid=%1").arg(pid),
        QStringLiteral("stage=\"$dest.update\"; old=\"$dest.previous\""),
        QStringLiteral("waited=0"),
        QStringLiteral("while kill -0 \"$pid\" 2>/dev/null && [ \"$waited\" -lt 1200 ]; do "
                       "sleep 0.1; waited=$((waited + 1)); done"),
        QStringLiteral("sleep 0.7"),
        QStringLiteral("apply_update() {"),
        // A swap that died between its two renames is undone first.
        QStringLiteral("  if [ ! -e \"$dest\" ] && [ -d \"$old\" ]; then mv -- \"$old\" "
                       "\"$dest\" || { echo \"cannot restore the install folder\"; return 1; }; "
                       "fi"),
        QStringLiteral("  rm -rf -- \"$work\" \"$stage\" \"$old\" || "
                       "{ echo \"cannot clear the work folders\"; return 1; }"),
        // Every entry must land inside the work folder, once, and the whole stay bounded,
        // before anything is unpacked: no absolute names, no "..", no duplicates, no links.
        QStringLiteral("  names=$(unzip -Z1 \"$zip\" 2>&1) || "
                       "{ echo \"cannot read the archive: $names\"; return 1; }"),
        QStringLiteral("  if printf '%s\\n' \"$names\" | tr '\\\\' '/' | "
                       "grep -Eq '^/|(^|/)\\.\\.(/|$)'; then "
                       "echo \"unsafe entry in the archive\"; return 1; fi"),
        QStringLiteral("  if [ \"$(printf '%s\\n' \"$names\" | wc -l)\" -gt 20000 ]; then "
                       "echo \"too many entries in the archive\"; return 1; fi"),
        QStringLiteral("  if printf '%s\\n' \"$names\" | tr '\\\\' '/' | sed -e 's#//*#/#g' "
                       "-e ':a' -e 's#/\\./#/#' -e 'ta' -e 's#^\\./##' -e 's#/$##' | sort | "
                       "uniq -d | grep -q .; then echo \"duplicate entry in the archive\"; "
                       "return 1; fi"),
        QStringLiteral("  total=$(unzip -Zt \"$zip\" 2>/dev/null | sed -n "
                       "'s/^[0-9]* files*, \\([0-9]*\\) bytes* uncompressed.*/\\1/p')"),
        QStringLiteral("  if [ -z \"$total\" ] || [ \"$total\" -gt 4294967296 ]; then "
                       "echo \"the archive unpacks to more than 4 GiB\"; return 1; fi"),
        QStringLiteral("  if unzip -Z \"$zip\" 2>/dev/null | grep -q '^l'; then "
                       "echo \"unsafe entry in the archive (link)\"; return 1; fi"),
        // No terminal input: unzip never waits on a question.
        QStringLiteral("  unzip -qq -n \"$zip\" -d \"$work\" </dev/null || "
                       "{ echo \"cannot unpack the archive\"; return 1; }"),
        // Only files and folders, whatever host an entry claims to come from; and the sizes
        // the archive declared were true.
        QStringLiteral("  if [ -n \"$(find \"$work\" ! -type f ! -type d -print | head -n 1)\" ]; "
                       "then echo \"unsafe entry in the archive (not a file or folder)\"; "
                       "return 1; fi"),
        QStringLiteral("  if [ \"$(du -sk \"$work\" | cut -f1)\" -gt 4194304 ]; then "
                       "echo \"the archive unpacks to more than 4 GiB\"; return 1; fi"),
        QStringLiteral("  src="),
        QStringLiteral("  for entry in \"$work\"/*; do "
                       "if [ -d \"$entry\" ]; then src=$entry; break; fi; done"),
        QStringLiteral("  if [ -z \"$src\" ]; then echo \"empty update\"; return 1; fi"),
        // The new install is put together beside the old one, then swapped in by renames.
        QStringLiteral("  mkdir -p -- \"$stage\" || { echo \"cannot make the staging folder\"; "
                       "return 1; }"),
        QStringLiteral("  if [ -d \"$dest\" ] && ! cp -R -p -- \"$dest\"/. \"$stage\"/; then "
                       "rm -rf -- \"$stage\"; echo \"copy failed (current install)\"; return 1; "
                       "fi"),
        QStringLiteral("  if ! cp -R -p -- \"$src\"/. \"$stage\"/; then rm -rf -- \"$stage\"; "
                       "echo \"copy failed\"; return 1; fi"),
        QStringLiteral("  if [ -e \"$dest\" ] && ! mv -- \"$dest\" \"$old\"; then "
                       "rm -rf -- \"$stage\"; echo \"cannot move the install folder aside\"; "
                       "return 1; fi"),
        QStringLiteral("  if ! mv -- \"$stage\" \"$dest\"; then mv -- \"$old\" \"$dest\"; "
                       "rm -rf -- \"$stage\"; echo \"cannot put the new install in place\"; "
                       "return 1; fi"),
        QStringLiteral("  rm -rf -- \"$old\" \"$work\"; rm -f -- \"$zip\""),
        QStringLiteral("}"),
        // No hub may run while its files change, and none may start before they are in place:
        // the hub holds this lock file while it runs.
        QStringLiteral("locked_update() {"),
        QStringLiteral("  if [ -z \"$lock\" ] || ! command -v flock >/dev/null 2>&1; then "
                       "apply_update; return; fi"),
        QStringLiteral("  exec 9>>\"$lock\" || { echo \"cannot open the instance lock\"; "
                       "return 1; }"),
        QStringLiteral("  if ! flock -n 9; then exec 9>&-; echo \"a hub is running\"; return 1; "
                       "fi"),
        QStringLiteral("  apply_update; status=$?"),
        QStringLiteral("  rm -f -- \"$lock\"; exec 9>&-"),
        QStringLiteral("  return $status"),
        QStringLiteral("}"),
        QStringLiteral("if ! error=$(locked_update 2>&1); then"),
        QStringLiteral("  printf '%s %s\\n' \"$(date '+%Y-%m-%d %H:%M:%S')\" "
                       "\"$(printf '%s' \"$error\" | tr '\\n' ' ')\" >> \"$zip.log\""),
        QStringLiteral("fi"),
    };
    // The program starts in the background with no terminal input or output, after the log step,
    // so it runs whether or not the install succeeded.
    if (restart) {
        lines.append(QStringLiteral("\"$exe\" </dev/null >/dev/null 2>&1 &"));
    }
    // Lines end in LF only, including the last one.
    return lines.join(u'\n') + u'\n';
}

namespace kelto_update {

// Chosen when the program is compiled: Windows builds get PowerShell, every other build POSIX sh.
ScriptKind desktopScriptKind()
{
#ifdef Q_OS_WIN
    return ScriptKind::PowerShell;
#else
    return ScriptKind::PosixShell;
#endif
}

// Unlike installPlan, the folder replaced is the running program's own folder. When the
// instance-lock variable is unset, both scripts get an empty lock path and skip the lock step.
// This only builds the plan; nothing is written or started here.
ApplyPlan applyPlan(const QString &archive, bool restart, ScriptKind kind)
{
    Processes &processes = services::processes();
    const QString program = processes.applicationFilePath();
    // Both paths are absolute already (the running program, the downloads folder).
    const QString installFolder = QFileInfo(program).path();
    const QString folder = QFileInfo(archive).path();
    // Both scripts delete this folder before unpacking into it, and again after a successful
    // install.
    const QString work = folder + QStringLiteral("/unpacked_hub");
    // The lock file the running hub holds; solvane names it for the app.
    const QString lock = qEnvironmentVariable("NUVORA_INSTANCE_LOCK");

    ApplyPlan plan;
    if (kind == ScriptKind::PowerShell) {
        plan.scriptPath = windowsPath(folder + QStringLiteral("/hub_apply.ps1"));
        const QString text = keltoApplyScript(
            windowsPath(installFolder), windowsPath(program), processes.applicationPid(), restart,
            windowsPath(work), windowsPath(archive), windowsPath(lock));
        // The UTF-8 byte order mark makes Windows PowerShell read the file as UTF-8 rather than in
        // the system code page, so non-ASCII paths survive.
        plan.scriptBytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        plan.program = QStringLiteral("powershell.exe");
        // -NoProfile keeps profile scripts from running first, -ExecutionPolicy Bypass lets this
        // unsigned script file run under a restrictive policy, and -WindowStyle Hidden keeps its
        // console out of sight.
        plan.arguments = {QStringLiteral("-NoProfile"),
                          QStringLiteral("-ExecutionPolicy"),
                          QStringLiteral("Bypass"),
                          QStringLiteral("-WindowStyle"),
                          QStringLiteral("Hidden"),
                          QStringLiteral("-File"),
                          plan.scriptPath};
        // The script starts outside the install folder that it moves aside and replaces.
        plan.workingDirectory = windowsPath(folder);
    } else {
        plan.scriptPath = folder + QStringLiteral("/hub_apply.sh");
        const QString text = keltoApplyShellScript(
            installFolder, program, processes.applicationPid(), restart, work, archive, lock);
        plan.scriptBytes = text.toUtf8();
        // The script is passed to /bin/sh as an argument, so the file needs no execute permission.
        plan.program = QStringLiteral("/bin/sh");
        plan.arguments = {plan.scriptPath};
        plan.workingDirectory = folder;
    }
    return plan;
}

} // namespace kelto_update
