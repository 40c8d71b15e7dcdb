#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The PowerShell script that installs a downloaded update once the app has exited: wait for
// the app's process, unpack the archive into the work folder, check it, copy its first
// sub-folder over the install folder, log a failure next to the archive, and (with `restart`)
// start the program again. Lines end in CR LF; every value is a single-quoted literal.
QString keltoApplyScript(const QString &installFolder, const QString &programPath, qint64 pid,
                         bool restart, const QString &workFolder, const QString &archivePath);

// The same steps as a POSIX sh script, for the desktop build on Linux (needs unzip).
QString keltoApplyShellScript(const QString &installFolder, const QString &programPath, qint64 pid,
                              bool restart, const QString &workFolder, const QString &archivePath);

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
};

// The plan for installing `archive` over the running program's folder.
ApplyPlan applyPlan(const QString &archive, bool restart, ScriptKind kind = desktopScriptKind());

} // namespace kelto_update
