#pragma once

#include "services/update.h"

#include <QString>
#include <QStringList>

namespace kelto_update {

// The installer program beside the hub's program ("hub-installer", with ".exe" on Windows).
QString installerFileName();

// Everything needed to start one install: the installer beside the running program, the copy
// of it that runs from the downloads folder (the install folder is about to be swapped), that
// folder as its current directory, and its command line.
struct InstallPlan
{
    QString installer;
    QString program; // the copy that runs
    QString folder;  // the downloads folder
    QStringList arguments;
    QString log;
};

// The plan for installing `archive` (checked against `check`) over the running program's
// folder; with `restart` the installer starts the hub again when done.
InstallPlan installPlan(const QString &archive, bool restart, const ArchiveCheck &check);

// Puts the copy of the installer in place, replacing an earlier one in one step. False, with a
// line in the plan's log, when the installer is missing or cannot be copied.
bool prepareInstaller(const InstallPlan &plan);

// Adds a line (date and time first, as the installer writes its own) to the install log.
void logInstallFailure(const QString &log, const QString &text);

} // namespace kelto_update
