#pragma once

#include "services/admin_api.h"
#include "services/client_io.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class HttpClient;

// A failed insights call: `statusCode` (0 when no reply came) and the English `message`.
class MyselfError final : public ServiceError
{
public:
    using ServiceError::ServiceError;
};

// The insights screen's connection to the platform server: the person's own sign-in (any
// account, no owner check), the insights for a number of days, the actions on a finding, and
// sign-out. The session token is kept in the system's credential store (through the secret
// store, under kMyselfTokenName), never in the preferences file, so the screen opens signed
// in next time; without a credential store it lasts for this run. One per opening of the
// screen; each request takes the session headers at the moment it is sent.
class MyselfApi final
{
public:
    // The name of the stored session token in the secret store.
    static inline const QString kMyselfTokenName = QStringLiteral("hub.myself.token");

    MyselfApi(); // makeClient() and platformBaseUrl()
    MyselfApi(std::unique_ptr<HttpClient> client, QString base);
    ~MyselfApi();

    MyselfApi(const MyselfApi &) = delete;
    MyselfApi &operator=(const MyselfApi &) = delete;

    // Reads the stored token into the client and gives it (none when nothing is stored).
    QCoro::Task<std::optional<QString>> load();

    // Sign-in steps, with the result rules of the admin client (SignInResult). A session
    // from them is held and its storing started.
    QCoro::Task<SignInResult> signIn(QString username, QString password);
    QCoro::Task<SignInResult> mfa(QString mfaToken, QString code);

    // The insights for the last `days` days in the app's language; throws MyselfError.
    QCoro::Task<QJsonObject> me(int days);
    // Marks a finding "done" or hides it ("hide"); throws MyselfError.
    QCoro::Task<QJsonObject> act(QString key, QString action, int days);

    // Sends the logout (unawaited, with the ending session's cookie), forgets the token and
    // starts removing the stored one.
    QCoro::Task<> signOut();

    const std::optional<QString> &token() const { return m_token; }

    // Ends every request in flight as a failure; the callers resume from the event loop.
    void abortRequests();

private:
    QCoro::Task<QJsonObject> send(QUrl url, QByteArray method, QList<clientio::Header> headers,
                                  QByteArray body);
    QCoro::Task<SignInResult> auth(clientio::SignInStep step);

    std::unique_ptr<HttpClient> m_client;
    QString m_base;
    std::optional<QString> m_token;
};
