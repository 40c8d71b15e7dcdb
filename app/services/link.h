#pragma once

#include "services/apps.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// The nine shared profile fields, in the order they are written.
const QStringList &profileFields();

// The English label of a profile field; any other text is its own label.
QString keltoFieldName(const QString &key);

// The shared profile file every family app reads; none when there is no app-data folder.
std::optional<QString> windowsFile();

// The shared profile: every member of the file as text, or empty.
QMap<QString, QString> loadKeltoProfile();

// Writes the profile from the given fields and gives the number of other family apps that now
// have the details (0 when the file could not be written).
int shareKeltoProfile(const QMap<QString, QString> &values);

// Every family app present on this computer (on the desktop: the whole catalogue).
QCoro::Task<QSet<QString>> installedKeltoApps();

// Opens the family app's web version in the default browser.
bool openKeltoApp(const KeltoApp &app);

// The address openKeltoApp opens.
QUrl keltoAppLaunchUrl(const KeltoApp &app);
