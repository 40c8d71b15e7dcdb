/*
 * Keeps the apps page's state. The first load reads which family apps are present and merges the
 * stored profile with the embedding app's details. It then marks the state ready and checks for
 * the hub's own update. Update checks run again when the application returns to the foreground,
 * and a catalogue change re-emits changed so the view redraws. Connect writes the details out on
 * this thread, setting the connecting flag around the write so the view can show it busy.
 */
#include "pages/apps/page_state.h"

#include "services/link.h"
#include "services/registry.h"

#include <QGuiApplication>
#include <QPointer>

KeltoProfileHook &keltoProfileOf()
{
    // Function-local static: one hook for the whole program, which an embedding app assigns
    // through the returned reference; load calls whatever it holds at that moment.
    static KeltoProfileHook hook = [] {
        return QMap<QString, QString>();
    };
    return hook;
}

KeltoAppsPageState::KeltoAppsPageState(QObject *parent) : PageState(parent)
{
    // A new catalogue changes the lists; the view draws them again.
    connect(&keltoRegistryVersion(), &NotifierBase::changed, this, &PageState::changed);
    // Only a GUI application reports foreground changes; under a plain core application the cast
    // yields null and no re-check is wired.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &KeltoAppsPageState::onApplicationStateChanged);
    }
}

KeltoAppsPageState::~KeltoAppsPageState() = default;

QStringList KeltoAppsPageState::filledFields() const
{
    QStringList filled;
    for (const QString &key : profileFields()) {
        if (!m_details.value(key).isEmpty()) {
            filled.append(key);
        }
    }
    return filled;
}

QList<QPair<KeltoSection, QList<KeltoApp>>> KeltoAppsPageState::otherAppsBySection()
{
    QList<KeltoApp> others;
    for (const KeltoApp &app : keltoApps()) {
        if (app.id != u"hub") {
            others.append(app);
        }
    }
    return keltoBySection(others);
}

QCoro::Task<> KeltoAppsPageState::load()
{
    QPointer<KeltoAppsPageState> self(this);
    const QSet<QString> installed = co_await installedKeltoApps();
    // The state may be destroyed while the await is suspended; the guard keeps the rest from
    // touching its members.
    if (!self) {
        co_return;
    }
    QMap<QString, QString> details = loadKeltoProfile();
    // The embedding app's own details win over the file, but a blank one never hides a value.
    const QMap<QString, QString> extra =
        keltoProfileOf() ? keltoProfileOf()() : QMap<QString, QString>();
    // Example: file {city: "Pune"} with extra {city: "  "} keeps "Pune"; extra {city: "Delhi"}
    // replaces it.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        if (!it.value().trimmed().isEmpty()) {
            details.insert(it.key(), it.value());
        }
    }
    // m_installed is set before setReady, so the checkForUpdates below passes its guard.
    m_installed = installed;
    m_details = std::move(details);
    setReady();
    co_await checkForUpdates();
}

QCoro::Task<> KeltoAppsPageState::checkForUpdates()
{
    // An empty m_installed means load has not finished; m_checking keeps two checks from
    // overlapping.
    if (m_checking || !m_installed) {
        co_return;
    }
    QPointer<KeltoAppsPageState> self(this);
    m_checking = true;
    emit changed();
    const std::optional<KeltoUpdate> offer = co_await keltoSelfUpdate(true);
    const QSet<QString> installed = co_await installedKeltoApps();
    if (!self) {
        co_return;
    }
    // A pending offer counts as 1, none as 0.
    keltoUpdateCount().set(offer ? 1 : 0);
    m_ownOffer = offer;
    m_installed = installed;
    m_checking = false;
    emit changed();
}

std::optional<QString> KeltoAppsPageState::connectApps()
{
    if (!canConnect()) {
        return std::nullopt;
    }
    m_connecting = true;
    emit changed();
    // The profile file is small and written in place on this thread.
    const int received = shareKeltoProfile(m_details);
    m_connecting = false;
    emit changed();
    return received < 1
               ? QStringLiteral("No other NUVORA app to connect yet.")
               : QStringLiteral("Connected — your other NUVORA apps now have these details.");
}

void KeltoAppsPageState::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Back in the foreground: the offer may have changed while the app was away.
    if (state == Qt::ApplicationActive && !m_checking) {
        // The task is not awaited; it starts now and resumes by itself after each await.
        checkForUpdates();
    }
}
