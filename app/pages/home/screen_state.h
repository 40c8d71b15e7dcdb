#pragma once

#include "kit/page_state.h"
#include "services/apps.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <optional>

// What the home screen shows and does: the details form's texts, the family apps on this
// device, the apps the details were last handed to, and "Save & connect all".
class HubScreenState final : public PageState
{
    Q_OBJECT
public:
    explicit HubScreenState(QObject *parent = nullptr);

    // The form: every profile field key → its text, in the order of the profile fields.
    const QMap<QString, QString> &fields() const { return m_fields; }
    QString field(const QString &key) const { return m_fields.value(key); }
    void setField(const QString &key, const QString &text);

    // Family apps present on this device; none until the first load has finished.
    const std::optional<QSet<QString>> &installed() const { return m_installed; }
    const QSet<QString> &connected() const { return m_connected; }
    bool busy() const { return m_busy; }

    // The installed apps other than the hub, in catalogue order.
    QList<KeltoApp> mine() const;
    // `mine`, then every other app but the hub, in catalogue order.
    QList<KeltoApp> appList() const;

    // Reads the screen's data again; with `fill` the form takes the shared profile's values.
    // Loads may overlap; the last to finish wins. A state gone by then drops the result.
    QCoro::Task<> loadData(bool fill);
    // "Save & connect all": writes the trimmed form to the shared profile and remembers the
    // ids of `mine`. Does nothing while one runs.
    QCoro::Task<> connectAll();

    // The date-of-birth button's label for a "dob" text (English key and date, through rt).
    static QString dobLabel(const QString &dob);
    // The date a "dob" text names (ISO 8601 date or date and time); invalid otherwise.
    static QDate dobDate(const QString &dob);
    // The date the picker starts at: the field's date or 1990-01-01.
    static QDate pickerStart(const QString &dob);
    // The facing drop-down's entries, "" first (shown as "—").
    static const QStringList &facingEntries();
    // The short label of a language on the language button ("EN" for an unknown code).
    static QString shortLanguageLabel(const QString &code);

signals:
    // A "Save & connect all" finished while the state was alive: the notice to show (shown
    // text, already translated).
    void connectedNotice(const QString &text);

protected:
    QCoro::Task<> load() override;

private:
    QMap<QString, QString> m_fields;
    std::optional<QSet<QString>> m_installed;
    QSet<QString> m_connected;
    bool m_busy = false;
    bool m_filled = false;
};
