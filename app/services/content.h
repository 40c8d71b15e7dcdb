#pragma once

#include "platform/notifier.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

// Raised by one after every content run that replaced at least one file.
CounterNotifier &keltoContentVersion();

// Brings the content files up to date with the server's manifest, once per process; later
// calls share the first run's result. The number of files replaced (0 on any failure of the
// manifest).
QCoro::Task<int> refreshKeltoContent();

// The local names to fetch, in name order: newer than this build and than the copy on
// the device, not asking for a newer build, and naming a place inside the content folder.
QStringList keltoContentToFetch(const QJsonObject &manifest, const QJsonObject &versions);

// The folder the content files live in ("kelto_content" in the application-support folder).
QString keltoContentDir();

// The version table: local name -> version of the copy on the device.
QJsonObject keltoContentVersions();

// Test seam: forget the run of this process and reset the version notifier.
void resetKeltoContentForTest();
