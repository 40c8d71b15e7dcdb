#pragma once

#include "kelto_apps.h"
#include "platform/notifier.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

// An update offer for a family app; only the hub's own offer is ever acted on.
struct KeltoUpdate
{
    KeltoApp app;
    qint64 build = 0;
    qint64 size = 0; // bytes; 0 when the offer does not say
    QString url;     // address of the archive
    QString sha256;  // hex digest the archive must have; empty when the offer gives none

    bool isSelf() const { return app.id == u"hub"; }
};

// The offer in an entry's desktop offer when its build is above `currentBuild`.
std::optional<KeltoUpdate> keltoOffer(const KeltoApp &app, qint64 currentBuild);

// The hub's own offer, after the registry is loaded and (once, or when forced) refreshed.
QCoro::Task<std::optional<KeltoUpdate>> keltoSelfUpdate(bool force = false);

// The background check, once per process: a pending install first, then the offer and its
// download, the exit hook and the "Restart now" notice. Quiet on every failure.
QCoro::Task<> keltoCheckForUpdates(QPointer<QWidget> context);

// 1 while the hub's own update is offered, else 0.
CounterNotifier &keltoUpdateCount();

// The release date of a build (DD-MM-YYYY), in UTC+05:30.
QString keltoBuildDate(qint64 build);

// Module internals, reachable for the tests and the update dialog.
namespace kelto_update {

// At start: installs a downloaded update that the running build has not caught up with,
// unless its script was already started once for that build. True when an install started
// (the app is then ending).
QCoro::Task<bool> pendingWindows(QPointer<QWidget> context);

// Writes the apply script for the archive, records the build as tried and starts the script
// detached; with `restart` the app then ends. False when the script could not be written or
// started (the app keeps running).
bool applyWindows(const QString &archive, qint64 build, bool restart);

// Arms the exit hook (replacing an earlier one) to apply the archive when the app exits.
void installOnExit(const QString &archive, qint64 build);

// Test seam: forget the once-per-run check, the exit hook and the update count.
void resetForTest();

} // namespace kelto_update
