#include "kelto_update.h"

#include "kelto_link_text.h"
#include "kelto_registry.h"
#include "kelto_update_download.h"
#include "kelto_update_script.h"
#include "platform/atomic_file.h"
#include "platform/config.h"
#include "platform/lifecycle.h"
#include "platform/preferences.h"
#include "platform/processes.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "platform/timeouts.h"
#include "widgets/notice_host.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTimeZone>
#include <qcoro/qcorotimer.h>

namespace {

using namespace std::chrono_literals;

const QString kReadyKey = QStringLiteral("kelto.update.ready");
const QString kTriedKey = QStringLiteral("kelto.update.tried");
constexpr std::chrono::milliseconds kPendingPause = 1500ms;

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

QCoro::Task<> applyOnExit(QString archive, qint64 build)
{
    // The app exits whatever happens here: a script that cannot start leaves the old build.
    kelto_update::applyWindows(archive, build, false);
    co_return;
}

} // namespace

std::optional<KeltoUpdate> keltoOffer(const KeltoApp &app, qint64 currentBuild)
{
    if (!app.desktopOffer) {
        return std::nullopt;
    }
    const QJsonObject &offer = *app.desktopOffer;
    const qint64 build = reply::numberInteger(offer.value(QStringLiteral("build"))).value_or(0);
    if (currentBuild >= build) {
        return std::nullopt;
    }
    const QJsonValue zip = offer.value(QStringLiteral("zip"));
    if (!zip.isString() || zip.toString().isEmpty()) {
        return std::nullopt;
    }
    KeltoUpdate update;
    update.app = app;
    update.build = build;
    update.size =
        std::max<qint64>(0, reply::numberInteger(offer.value(QStringLiteral("size"))).value_or(0));
    update.url = zip.toString();
    update.sha256 = reply::optionalText(offer, QStringLiteral("sha256")).trimmed();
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

QCoro::Task<> keltoCheckForUpdates(QPointer<QWidget> context)
{
    if (state().checked) {
        co_return;
    }
    state().checked = true;
    if (!context) {
        co_return;
    }
    if (co_await kelto_update::pendingWindows(context)) {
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
    services::prefs().setText(kReadyKey,
                              reply::compact(QJsonObject{{"build", build}, {"path", archive}}));
    kelto_update::installOnExit(archive, build);

    if (context) {
        // Persistent: it stays until dismissed or "Restart now" is pressed.
        showPersistentNotice(
            context, rt(QStringLiteral("Update downloaded — it installs when you close the app.")),
            rt(QStringLiteral("Restart now")),
            [archive, build] { kelto_update::applyWindows(archive, build, true); });
    }
}

CounterNotifier &keltoUpdateCount()
{
    static CounterNotifier count;
    return count;
}

QString keltoBuildDate(qint64 build)
{
    // Build numbers count minutes from 2026-01-01 00:00 UTC; the date is read in UTC+05:30.
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime india = start.addSecs((build + 330) * 60);
    return india.date().toString(QStringLiteral("dd-MM-yyyy"));
}

namespace kelto_update {

QCoro::Task<bool> pendingWindows(QPointer<QWidget> context)
{
    PreferencesStore &prefs = services::prefs();
    const QJsonObject record = reply::objectOrEmpty(
        reply::readJson(prefs.text(kReadyKey).value_or("{}").toUtf8()).value_or(QJsonValue()));
    const qint64 build = reply::integer(record.value(QStringLiteral("build"))).value_or(0);
    const QString archive = reply::optionalText(record, QStringLiteral("path"));

    if (build <= ownBuild() || archive.isEmpty() || !QFileInfo(archive).isFile()) {
        // Installed (the running build caught up) or gone: the record no longer applies.
        prefs.remove(kReadyKey);
        co_return false;
    }
    if (prefs.integer(kTriedKey) == build) {
        // Its script already ran once and the build is still old: never loop at start.
        co_return false;
    }
    if (context) {
        showNotice(context, rt(QStringLiteral("Updating to the new version…")));
    }
    // Shrunk in tests through the one time-out seam.
    co_await QCoro::sleepFor(std::chrono::milliseconds(timeouts::scaled(kPendingPause)));
    co_return applyWindows(archive, build, true);
}

bool applyWindows(const QString &archive, qint64 build, bool restart)
{
    const ApplyPlan plan = applyPlan(archive, restart);
    const bool written = writeFileAtomically(plan.scriptPath, plan.scriptBytes);
    // Recorded even when the script could not be written: the next start must not retry.
    services::prefs().setInteger(kTriedKey, build);
    if (!written) {
        return false; // an older script must never run in its place
    }
    Processes &processes = services::processes();
    if (!processes.startDetached(plan.program, plan.arguments)) {
        return false;
    }
    if (restart) {
        processes.exit(0);
    }
    return true;
}

void installOnExit(const QString &archive, qint64 build)
{
    delete state().hookOwner;
    state().hookOwner = new QObject;
    lifecycle::addExitHook([archive, build] { return applyOnExit(archive, build); },
                           state().hookOwner);
}

void resetForTest()
{
    delete state().hookOwner;
    state() = UpdateState{};
    keltoUpdateCount().set(0);
}

} // namespace kelto_update
