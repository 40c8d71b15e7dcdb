#pragma once

#include "kit/page_state.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class MyselfApi;

// The state of "Insights — Myself": whether the start has finished, the sign-in step (busy,
// the two-step token), the day range and the last insights read. Texts it holds are English
// keys (the server's and the client's messages too); the view looks them up when it shows
// them, so a language change needs no new read. The status is Loading until the start has
// finished and while a pull-to-refresh (reload) runs, Ready otherwise.
class MyselfScreenState final : public PageState
{
    Q_OBJECT
public:
    explicit MyselfScreenState(QObject *parent = nullptr);
    ~MyselfScreenState() override;

    // Loads the stored session and, when there is one, the insights quietly; then started.
    QCoro::Task<> start();
    // Reads the insights for `days`. A refusal (303, 401, 403) signs the screen out, with
    // its message unless `quiet`; any other failure keeps what is on show and sets the error.
    QCoro::Task<> loadInsights(bool quiet = false);
    // One sign-in step: the code step while a two-step token is held, else the login.
    QCoro::Task<> signIn(QString username, QString password, QString code);
    // Sets the day range (7, 30 or 90) and reads again.
    QCoro::Task<> chooseDays(int days);
    // "done" or "hide" on the finding with `key`; a note tells the outcome, then a new read.
    QCoro::Task<> act(QString key, QString action);
    QCoro::Task<> signOut();

    bool isStarted() const { return m_started; }
    bool isBusy() const { return m_busy; }
    bool isSignedIn() const { return m_signedIn; }
    int days() const { return m_days; }
    const std::optional<QJsonObject> &data() const { return m_data; }
    QString error() const { return m_error; }
    const std::optional<QString> &mfaToken() const { return m_mfaToken; }
    // The insights on show: signed in with data.
    bool showsInsights() const { return m_signedIn && m_data.has_value(); }

    MyselfApi &api();

signals:
    // A short message for the foot of the screen (English key).
    void note(const QString &englishText);
    // The sign-in succeeded: the view empties the password and code fields.
    void credentialsUsed();

protected:
    // Pull-to-refresh: a new read of the insights while signed in.
    QCoro::Task<> load() override;

private:
    // True while the state is being deleted.
    bool gone() const { return m_closing; }

    std::unique_ptr<MyselfApi> m_api;
    bool m_started = false;
    bool m_busy = false;
    bool m_signedIn = false;
    int m_days = 30;
    std::optional<QJsonObject> m_data;
    QString m_error;
    std::optional<QString> m_mfaToken;
    bool m_closing = false;
};
