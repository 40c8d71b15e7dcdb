/*
 * Keeps the home screen's data: the details form's texts by profile key, the family apps
 * installed, the apps last given the details, and a busy flag for sharing. loadData waits for the
 * installed apps, then reads the stored connected ids and, only with fill, the shared profile. It
 * stores these at once and marks the state ready; load asks for fill only until a filling load has
 * finished. connectAll shares the trimmed form, records the apps that count as receivers and
 * reports through connectedNotice. Static helpers read and label dates of birth and give the
 * facing and language labels.
 */
#include "pages/home/screen_state.h"

#include "platform/i18n.h"
#include "platform/link_text.h"
#include "platform/pref_keys.h"
#include "platform/preferences.h"
#include "platform/services.h"
#include "services/link.h"

#include <QDateTime>
#include <QPointer>

using namespace Qt::StringLiterals;

HubScreenState::HubScreenState(QObject *parent) : PageState(parent)
{
    // Every profile key starts with an empty text, so m_fields holds exactly these keys; setField
    // and loadData ignore any other key.
    for (const QString &key : profileFields()) {
        m_fields.insert(key, QString());
    }
}

void HubScreenState::setField(const QString &key, const QString &text)
{
    // An unknown key or an unchanged text emits nothing, so echoing a field's own text back causes
    // no extra render.
    if (!m_fields.contains(key) || m_fields.value(key) == text) {
        return;
    }
    m_fields.insert(key, text);
    emit changed();
}

QList<KeltoApp> HubScreenState::mine() const
{
    QList<KeltoApp> apps;
    // Before the first load has finished, no app counts as installed.
    if (!m_installed) {
        return apps;
    }
    for (const KeltoApp &app : keltoApps()) {
        if (app.id != u"hub" && m_installed->contains(app.id)) {
            apps.append(app);
        }
    }
    return apps;
}

// Example: catalogue hub, a, b, c with only b installed gives b, a, c; the hub never appears.
QList<KeltoApp> HubScreenState::appList() const
{
    QList<KeltoApp> apps = mine();
    QSet<QString> taken;
    for (const KeltoApp &app : apps) {
        taken.insert(app.id);
    }
    for (const KeltoApp &app : keltoApps()) {
        if (app.id != u"hub" && !taken.contains(app.id)) {
            taken.insert(app.id);
            apps.append(app);
        }
    }
    return apps;
}

QCoro::Task<> HubScreenState::load()
{
    // Only the first load fills the form; a reload keeps what the user typed.
    co_await loadData(!m_filled);
}

QCoro::Task<> HubScreenState::loadData(bool fill)
{
    // Guards against the state being destroyed while it waits; everything after the await uses
    // members.
    QPointer<HubScreenState> self(this);
    const QSet<QString> installed = co_await installedKeltoApps();
    if (!self) {
        co_return;
    }
    const QStringList stored =
        services::prefs().texts(prefkeys::hubConnected).value_or(QStringList());
    // Reading the profile is a small local file: read at once, like the other apps do.
    const QMap<QString, QString> profile = fill ? loadKeltoProfile() : QMap<QString, QString>();
    // All results are stored together after the await, so a render never sees only half of a load.
    m_installed = installed;
    m_connected = QSet<QString>(stored.cbegin(), stored.cend());
    // Profile keys that are not form fields are dropped.
    for (auto it = profile.cbegin(); it != profile.cend(); ++it) {
        if (m_fields.contains(it.key())) {
            m_fields.insert(it.key(), it.value());
        }
    }
    // A load without fill leaves m_filled as it is, so the form is filled only once.
    if (fill) {
        m_filled = true;
    }
    setReady();
}

QCoro::Task<> HubScreenState::connectAll()
{
    // A second call while one runs returns at once.
    if (m_busy) {
        co_return;
    }
    m_busy = true;
    emit changed();
    QMap<QString, QString> values;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        values.insert(it.key(), it.value().trimmed());
    }
    const QList<KeltoApp> apps = mine();
    // Any app of `mine` counts among the receivers, so none received means the file was not
    // written: nothing was shared and nothing is recorded as connected.
    const bool failed = shareKeltoProfile(values) < 1 && !apps.isEmpty();
    m_busy = false;
    if (failed) {
        emit changed();
        emit connectedNotice(
            t(QStringLiteral("Could not save your details — no NUVORA app received them.")));
        co_return;
    }
    QStringList ids;
    for (const KeltoApp &app : apps) {
        ids.append(app.id);
    }
    // Replaces the stored list; with no apps an empty list is stored.
    services::prefs().setTexts(prefkeys::hubConnected, ids);
    m_connected = QSet<QString>(ids.cbegin(), ids.cend());
    emit changed();
    emit connectedNotice(
        apps.isEmpty()
            ? rt(QStringLiteral("No other NUVORA app to connect yet."))
            : t(QStringLiteral("Saved — every NUVORA app on this device has your details.")));
}

QDate HubScreenState::dobDate(const QString &dob)
{
    const QString text = dob.trimmed();
    // "1985-03-07" parses here; "1985-03-07T10:00:00.000" fails and falls back to the
    // date-and-time parse; an empty text is invalid both ways.
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        date = QDateTime::fromString(text, Qt::ISODateWithMs).date();
    }
    return date;
}

QString HubScreenState::dobLabel(const QString &dob)
{
    const QString label = rt(QStringLiteral("Date of birth"));
    const QDate date = dobDate(dob);
    if (!date.isValid()) {
        return label;
    }
    // Example: "1985-03-07" gives the translated label followed by ": 07-03-1985".
    return label + QStringLiteral(": ") + date.toString(QStringLiteral("dd-MM-yyyy"));
}

QDate HubScreenState::pickerStart(const QString &dob)
{
    const QDate date = dobDate(dob);
    return date.isValid() ? date : QDate(1990, 1, 1);
}

const QStringList &HubScreenState::facingEntries()
{
    // The empty first entry means no facing; the other eight are compass points.
    static const QStringList entries{QString(),
                                     QStringLiteral("N"),
                                     QStringLiteral("NE"),
                                     QStringLiteral("E"),
                                     QStringLiteral("SE"),
                                     QStringLiteral("S"),
                                     QStringLiteral("SW"),
                                     QStringLiteral("W"),
                                     QStringLiteral("NW")};
    return entries;
}

QString HubScreenState::shortLanguageLabel(const QString &code)
{
    static const QHash<QString, QString> labels{
        {u"en"_s, u"EN"_s},  {u"hi"_s, u"हिं"_s},  {u"mr"_s, u"मरा"_s}, {u"bn"_s, u"বাং"_s},
        {u"te"_s, u"తెలు"_s}, {u"ta"_s, u"தமி"_s}, {u"gu"_s, u"ગુજ"_s},  {u"kn"_s, u"ಕನ್"_s},
        {u"ml"_s, u"മല"_s},  {u"pa"_s, u"ਪੰ"_s},   {u"or"_s, u"ଓଡ଼ି"_s},  {u"as"_s, u"অস"_s},
        {u"ne"_s, u"ने"_s},   {u"sa"_s, u"सं"_s},   {u"mai"_s, u"मै"_s},  {u"kok"_s, u"कों"_s},
        {u"doi"_s, u"डो"_s}};
    return labels.value(code, QStringLiteral("EN"));
}
