#pragma once

#include "platform/notifier.h"
#include "services/apps.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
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

// A notice the update logic wants shown at the foot of the calling page. The page layer shows
// it (keltoUpdateNotices in kelto_update_dialog.h wires it to the window's notices), so the
// logic itself never touches a widget.
struct KeltoUpdateNotice
{
    QString text;        // already translated
    QString actionLabel; // empty: an ordinary notice that closes by itself
    std::function<void()> action;
};
using KeltoUpdateNotify = std::function<void(const KeltoUpdateNotice &notice)>;

// The offer in an entry's desktop offer when its build is above `currentBuild`. A build or size
// outside any sensible range counts as missing; a "sha256" that is present but not 64 hex
// digits makes it no offer at all.
std::optional<KeltoUpdate> keltoOffer(const KeltoApp &app, qint64 currentBuild);

// The hub's own offer, after the registry is loaded and (once, or when forced) refreshed.
QCoro::Task<std::optional<KeltoUpdate>> keltoSelfUpdate(bool force = false);

// The background check, once per process: a pending install first, then the offer and its
// download, the exit hook and the "Restart now" notice. Quiet on every failure. Notices go
// through `notify` while `context` (the calling page) still exists.
QCoro::Task<> keltoCheckForUpdates(QPointer<QObject> context, KeltoUpdateNotify notify);

// 1 while the hub's own update is offered, else 0.
CounterNotifier &keltoUpdateCount();

// The release date of a build (DD-MM-YYYY), in UTC+05:30; empty for a build outside the
// range an offer may carry.
QString keltoBuildDate(qint64 build);

// Module internals, reachable for the tests and the update dialog.
namespace kelto_update {

// The largest build number an offer may carry (about 1,900 years of minutes): anything above
// is outside input gone wrong and counts as missing.
inline constexpr qint64 kMaxBuild = 1'000'000'000;

// What an archive on disk must be: the digest when the offer gave one, else its length.
struct ArchiveCheck
{
    QString sha256; // lower or upper case hex; empty: none
    qint64 size = 0;
};

// At start: installs a downloaded update that the running build has not caught up with,
// unless its script was already started once for that build. True when an install started
// (the app is then ending).
QCoro::Task<bool> pendingWindows(QPointer<QObject> context, KeltoUpdateNotify notify);

// Checks the archive once more, writes the apply script for it, records the build as tried
// and starts the script detached; with `restart` the app then ends. False when the archive no
// longer matches (it is then deleted and nothing is recorded), or when the script could not be
// written or started (the app keeps running).
QCoro::Task<bool> applyWindows(QString archive, qint64 build, bool restart, ArchiveCheck check);

// Arms the exit hook (replacing an earlier one) to apply the archive when the app exits.
void installOnExit(const QString &archive, qint64 build, const ArchiveCheck &check);

// Test seam: forget the once-per-run check, the exit hook and the update count.
void resetForTest();

} // namespace kelto_update
