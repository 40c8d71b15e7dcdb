/*
 * Prepares the handoff to the separate installer program for the hub's own update. installPlan
 * derives every path and the installer's command line from the running process and the archive.
 * prepareInstaller then takes that plan and copies the installer next to the archive, so the copy
 * can run while the install folder is swapped. logInstallFailure appends to the same log the plan
 * hands the installer with --log, so failures before and during the install end up in one file.
 */
#include "services/update_install.h"

#include "install_layout.h"
#include "platform/atomic_file.h"
#include "platform/processes.h"
#include "platform/services.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelto_update {

QString installerFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("hub-installer.exe");
#else
    return QStringLiteral("hub-installer");
#endif
}

// The size and digest come straight from `check`, the digest lowercased. An empty digest is still
// passed, as an empty argument after --sha256.
InstallPlan installPlan(const QString &archive, bool restart, const ArchiveCheck &check)
{
    Processes &processes = services::processes();
    const QString program = processes.applicationFilePath();
    // Both paths are absolute already (the running program, the downloads folder). In the
    // versioned layout the update replaces the whole root, not the host's own folder.
    const QString installFolder = QString::fromStdU16String(
        hub_installer::installFolderOf(QFileInfo(program).absoluteDir().filesystemAbsolutePath())
            .generic_u16string());
    const QString folder = QFileInfo(archive).path();
    // The lock file the running hub holds; solvane names it for the app.
    const QString lock = qEnvironmentVariable("NUVORA_INSTANCE_LOCK");

    InstallPlan plan;
    // The installer is looked for beside the running program. Its copy goes into the downloads
    // folder with '-' turned into '_': on Windows "hub-installer.exe" becomes "hub_installer.exe".
    plan.installer =
        QDir::toNativeSeparators(QFileInfo(program).path() + u'/' + installerFileName());
    // Not "hub-…": the clean-up of earlier downloads leaves it alone.
    plan.program =
        QDir::toNativeSeparators(folder + u'/' + installerFileName().replace(u'-', u'_'));
    plan.folder = QDir::toNativeSeparators(folder);
    plan.log = QDir::toNativeSeparators(folder + QStringLiteral("/hub_install.log"));
    plan.arguments = {QStringLiteral("--install-folder"),
                      QDir::toNativeSeparators(installFolder),
                      QStringLiteral("--program"),
                      QDir::toNativeSeparators(program),
                      QStringLiteral("--pid"),
                      QString::number(processes.applicationPid()),
                      QStringLiteral("--archive"),
                      QDir::toNativeSeparators(archive),
                      QStringLiteral("--size"),
                      QString::number(check.size),
                      QStringLiteral("--sha256"),
                      check.sha256.toLower()};
    // Without the instance-lock variable, no --lock pair is added at all.
    if (!lock.isEmpty()) {
        plan.arguments << QStringLiteral("--lock") << QDir::toNativeSeparators(lock);
    }
    plan.arguments << QStringLiteral("--log") << plan.log;
    if (restart) {
        plan.arguments << QStringLiteral("--restart");
    }
    return plan;
}

bool prepareInstaller(const InstallPlan &plan)
{
    QFile installer(plan.installer);
    // Each failure is written to plan.log before returning false, since the caller gets only a
    // bool.
    if (!installer.exists()) {
        logInstallFailure(plan.log,
                          QStringLiteral("the installer %1 is missing").arg(plan.installer));
        return false;
    }
    if (!installer.open(QIODevice::ReadOnly)) {
        logInstallFailure(plan.log, QStringLiteral("cannot read the installer %1: %2")
                                        .arg(plan.installer, installer.errorString()));
        return false;
    }
    // Written aside and renamed: a half copy never runs, and no earlier copy runs in its place.
    if (!writeFileAtomically(plan.program, installer.readAll()) ||
        !QFile::setPermissions(plan.program,
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        // This line gives no reason from the write or the permission change. The permission step
        // leaves the copy readable, writable and executable by its owner only.
        logInstallFailure(plan.log,
                          QStringLiteral("cannot copy the installer to %1").arg(plan.program));
        return false;
    }
    return true;
}

void logInstallFailure(const QString &log, const QString &text)
{
    QFile file(log);
    // When the log cannot be opened, the line is dropped silently. The stamp is local time.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        file.write((stamp + u' ' + text + u'\n').toUtf8());
    }
}

} // namespace kelto_update
