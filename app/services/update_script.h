#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The PowerShell script that installs a downloaded update once the app has exited: wait for
// the app's process, take the hub's instance lock (`instanceLock`, none when empty) so no hub
// runs meanwhile, check the archive's entries, unpack it into the work folder, check what came
// out, put the current install with the archive's first sub-folder copied over it together in
// a staging folder beside the install folder, swap the two by renames, log a failure next to
// the archive, and (with `restart`) start the program again. Any failure leaves the old
// install whole. Lines end in CR LF; every value is a single-quoted literal.
QString keltoApplyScript(const QString &installFolder, const QString &programPath, qint64 pid,
                         bool restart, const QString &workFolder, const QString &archivePath,
                         const QString &instanceLock = {});

// The same steps as a POSIX sh script, for the desktop build on Linux (needs unzip; flock for
// the instance lock).
QString keltoApplyShellScript(const QString &installFolder, const QString &programPath, qint64 pid,
                              bool restart, const QString &workFolder, const QString &archivePath,
                              const QString &instanceLock = {});

namespace kelto_update {

enum class ScriptKind {
    PowerShell, // Windows
    PosixShell, // Linux
};

// The script kind of the platform the app runs on.
ScriptKind desktopScriptKind();

// Everything needed to start one install: the script file and its bytes, and the command.
struct ApplyPlan
{
    QString scriptPath;
    QByteArray scriptBytes;
    QString program;
    QStringList arguments;
    // The script's current folder: the downloads folder, never the install folder it swaps.
    // A hub started from a shortcut has its install folder as its current one, and Windows
    // refuses to rename a folder that any process (the script included) has as its current.
    QString workingDirectory;
};

// The plan for installing `archive` over the running program's folder.
ApplyPlan applyPlan(const QString &archive, bool restart, ScriptKind kind = desktopScriptKind());

} // namespace kelto_update
