#pragma once

#include "kit/page_state.h"
#include "services/apps.h"
#include "services/update.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// Extra details of the app that embeds the apps page, by profile field key. The hub itself
// adds none: the default gives an empty map. An embedding app replaces it.
using KeltoProfileHook = std::function<QMap<QString, QString>()>;
KeltoProfileHook &keltoProfileOf();

// What the apps page shows: the family apps present, the details to share, the hub's own
// update offer, and whether a hand-off or an update check is under way. The status is Loading
// until the first load has read the present apps and the profile, then Ready.
class KeltoAppsPageState final : public PageState
{
    Q_OBJECT
public:
    explicit KeltoAppsPageState(QObject *parent = nullptr);
    ~KeltoAppsPageState() override;

    // Absent until the first load.
    const std::optional<QSet<QString>> &installed() const { return m_installed; }
    const QMap<QString, QString> &details() const { return m_details; }
    bool connecting() const { return m_connecting; }
    const std::optional<KeltoUpdate> &ownOffer() const { return m_ownOffer; }
    bool checking() const { return m_checking; }

    // The profile fields that have a value, in field order: what the connect card shows and
    // what Connect hands over.
    QStringList filledFields() const;
    // Connect is possible: nothing is being handed over and there is something to hand over.
    bool canConnect() const { return !m_connecting && !filledFields().isEmpty(); }

    // The catalogue by section, without the hub's own row; sections left empty are dropped.
    static QList<QPair<KeltoSection, QList<KeltoApp>>> otherAppsBySection();

    // Asks the registry again (forced) for the hub's own offer and sets the update count.
    // Does nothing while a check runs or before the first load.
    QCoro::Task<> checkForUpdates();

    // Hands the details to every family app. The English notice to show, or none when
    // nothing was handed over (busy or nothing to share).
    std::optional<QString> connectApps();

protected:
    QCoro::Task<> load() override;

private:
    void onApplicationStateChanged(Qt::ApplicationState state);

    std::optional<QSet<QString>> m_installed;
    QMap<QString, QString> m_details;
    bool m_connecting = false;
    std::optional<KeltoUpdate> m_ownOffer;
    bool m_checking = false;
};
