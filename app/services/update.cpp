#include "services/update.h"

#include "platform/atomic_file.h"
#include "platform/config.h"
#include "platform/lifecycle.h"
#include "platform/link_text.h"
#include "platform/module_state.h"
#include "platform/pref_keys.h"
#include "platform/preferences.h"
#include "platform/processes.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "platform/timeouts.h"
#include "services/registry.h"
#include "services/update_download.h"
#include "services/update_install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kPendingPause = 1500ms;
// No archive is larger than this many bytes, whatever an offer or a record says.
constexpr qint64 kMaxSize = qint64(1) << 40;

struct UpdateState
{
    bool checked = false;        // the background check ran in this process
    QPointer<QObject> hookOwner; // owns the one armed exit hook
};

UpdateState &state()
{
    static UpdateState instance;
    return instance;
}

bool isDigest(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return pattern.match(text).hasMatch();
}

QCoro::Task<> applyOnExit(QString archive, qint64 build, kelto_update::ArchiveCheck check)
{
    // The app exits whatever happens here: an installer that cannot start leaves the old build.
    co_await kelto_update::applyWindows(archive, build, false, check);
}

void tell(const QPointer<QObject> &context, const KeltoUpdateNotify &notify,
          KeltoUpdateNotice notice)
{
    if (context && notify) {
        notify(notice);
    }
}

} // namespace

std::optional<KeltoUpdate> keltoOffer(const KeltoApp &app, qint64 currentBuild)
{
    if (!app.desktopOffer) {
        return std::nullopt;
    }
    const QJsonObject &offer = *app.desktopOffer;
    const qint64 build =
        reply::numberIntegerWithin(offer.value(QStringLiteral("build")), 0, kelto_update::kMaxBuild)
            .value_or(0);
    if (currentBuild >= build) {
        return std::nullopt;
    }
    // An address the download would refuse (not https, no file name) makes no offer: an
    // "Update" that can only fail is worse than none.
    const QJsonValue zip = offer.value(QStringLiteral("zip"));
    if (!zip.isString() || !kelto_update::archiveName(zip.toString())) {
        return std::nullopt;
    }
    // A digest that is there but unreadable is not "no digest": the offer is refused, so a
    // garbled registry can never turn the archive check off.
    const QJsonValue digest = offer.value(QStringLiteral("sha256"));
    const bool hasDigest = !digest.isUndefined() && !digest.isNull();
    if (hasDigest && !(digest.isString() && isDigest(digest.toString()))) {
        return std::nullopt;
    }
    KeltoUpdate update;
    update.app = app;
    update.build = build;
    update.size =
        reply::numberIntegerWithin(offer.value(QStringLiteral("size")), 0, kMaxSize).value_or(0);
    update.url = zip.toString();
    update.sha256 = hasDigest ? digest.toString() : QString();
    return update;
}

QCoro::Task<std::optional<KeltoUpdate>> keltoSelfUpdate(bool force)
{
    co_await ensureKeltoRegistry();
    co_await refreshKeltoRegistry(force);
    const std::optional<KeltoApp> hub = keltoAppById(QStringLiteral("hub"));
    if (!hub) {
        co_return std::nullopt;
    }
    co_return keltoOffer(*hub, ownBuild());
}

QCoro::Task<> keltoCheckForUpdates(QPointer<QObject> context, KeltoUpdateNotify notify)
{
    if (state().checked) {
        co_return;
    }
    state().checked = true;
    if (!context) {
        co_return;
    }
    if (co_await kelto_update::pendingWindows(context, notify)) {
        co_return;
    }
    const std::optional<KeltoUpdate> offer = co_await keltoSelfUpdate(false);
    keltoUpdateCount().set(offer ? 1 : 0);
    if (!offer || !context) {
        co_return;
    }
    const kelto_update::Download got = co_await kelto_update::download(*offer);
    if (!got.ok()) {
        co_return;
    }
    const QString archive = QDir::toNativeSeparators(got.file);
    const qint64 build = offer->build;
    const kelto_update::ArchiveCheck check{offer->sha256, got.size};
    services::prefs().setText(prefkeys::updateReady,
                              reply::compact(QJsonObject{{u"build"_s, build},
                                                         {u"path"_s, archive},
                                                         {u"size"_s, check.size},
                                                         {u"sha256"_s, check.sha256}}));
    kelto_update::installOnExit(archive, build, check);

    // Persistent: it stays until dismissed or "Restart now" is pressed.
    tell(context, notify,
         {rt(QStringLiteral("Update downloaded — it installs when you close the app.")),
          rt(QStringLiteral("Restart now")), [archive, build, check] {
              // Runs on by itself; a failure leaves the app running.
              kelto_update::applyWindows(archive, build, true, check);
          }});
}

CounterNotifier &keltoUpdateCount()
{
    static CounterNotifier count;
    return count;
}

QString keltoBuildDate(qint64 build)
{
    if (build < 0 || build > kelto_update::kMaxBuild) {
        return {};
    }
    // Build numbers count minutes from 2026-01-01 00:00 UTC; the date is read in UTC+05:30.
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime india = start.addSecs((build + 330) * 60);
    return india.date().toString(QStringLiteral("dd-MM-yyyy"));
}

namespace kelto_update {

QCoro::Task<bool> pendingWindows(QPointer<QObject> context, KeltoUpdateNotify notify)
{
    PreferencesStore &prefs = services::prefs();
    const QJsonObject record = reply::objectOrEmpty(
        reply::readJson(prefs.text(prefkeys::updateReady).value_or(u"{}"_s).toUtf8())
            .value_or(QJsonValue()));
    const qint64 build =
        reply::integerWithin(record.value(QStringLiteral("build")), 0, kMaxBuild).value_or(0);
    const QString archive = reply::optionalText(record, QStringLiteral("path"));
    ArchiveCheck check;
    check.size =
        reply::integerWithin(record.value(QStringLiteral("size")), 0, kMaxSize).value_or(0);
    check.sha256 = reply::optionalText(record, QStringLiteral("sha256"));
    if (!check.sha256.isEmpty() && !isDigest(check.sha256)) {
        check = {};
    }

    const QFileInfo file(archive);
    if (build <= ownBuild() || archive.isEmpty() || !file.isFile() || file.size() <= 0) {
        // Installed (the running build caught up), gone or empty: no longer applies.
        prefs.remove(prefkeys::updateReady);
        co_return false;
    }
    if (check.size <= 0 && check.sha256.isEmpty()) {
        // A record of the build and path alone: the archive is held to the length it has now,
        // so it cannot change before the install, which checks every entry as it unpacks.
        check.size = file.size();
    }
    if (prefs.integer(prefkeys::updateTried) == build) {
        // Its installer already ran once and the build is still old: never loop at start.
        co_return false;
    }
    tell(context, notify, {rt(QStringLiteral("Updating to the new version…")), {}, {}});
    // Shrunk in tests through the one time-out seam.
    co_await QCoro::sleepFor(std::chrono::milliseconds(timeouts::scaled(kPendingPause)));
    co_return co_await applyWindows(archive, build, true, check);
}

QCoro::Task<bool> applyWindows(QString archive, qint64 build, bool restart, ArchiveCheck check)
{
    // The archive waited on disk since its download: it must still be the one that was
    // checked, or nothing of it is installed.
    if (!co_await verifyArchive(archive, check)) {
        QFile::remove(archive);
        services::prefs().remove(prefkeys::updateReady);
        co_return false;
    }
    const InstallPlan plan = installPlan(archive, restart, check);
    const bool prepared = prepareInstaller(plan);
    // Recorded even when the installer could not be put in place: the next start must not
    // retry. The archive and its ready record stay, so closing the app tries again.
    services::prefs().setInteger(prefkeys::updateTried, build);
    if (!prepared) {
        co_return false;
    }
    Processes &processes = services::processes();
    if (!processes.startDetached(plan.program, plan.arguments, plan.folder)) {
        logInstallFailure(plan.log,
                          QStringLiteral("cannot start the installer %1").arg(plan.program));
        co_return false;
    }
    if (restart) {
        processes.exit(0);
    }
    co_return true;
}

void installOnExit(const QString &archive, qint64 build, const ArchiveCheck &check)
{
    delete state().hookOwner;
    state().hookOwner = new QObject;
    lifecycle::addExitHook([archive, build, check] { return applyOnExit(archive, build, check); },
                           state().hookOwner);
}

void resetForTest()
{
    delete state().hookOwner;
    state() = UpdateState{};
    keltoUpdateCount().set(0);
    resetDownloadsForTest();
}

namespace {
const moduleState::ResetRegistration kReset{&resetForTest};
}

} // namespace kelto_update
