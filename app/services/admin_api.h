#pragma once

#include "services/client_io.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class HttpClient;

// A failed admin call: `statusCode` (0 when no reply came) and the English `message` to show.
class AdminError final : public ServiceError
{
public:
    using ServiceError::ServiceError;
};

// The result of a sign-in step: none when the person is signed in; a text that begins with
// "mfa:" when a two-step code is needed (the rest is the two-step token to send with it); any
// other text is the reason to show (English).
using SignInResult = std::optional<QString>;

// The admin console's connection to the platform server. It signs the owner in (login, an
// optional two-step code, then the owner check), holds that session in memory for the rest of
// the run and sends the console's reads and actions below "/api/v1/admin". Requests may
// overlap; each takes the session headers at the moment it is sent, so one started after
// signOut() carries no cookie. A refused read or action does not end the session: only
// signOut() and a failed owner check do.
class AdminApi final
{
public:
    AdminApi(std::unique_ptr<HttpClient> client, QString base);
    ~AdminApi();

    AdminApi(const AdminApi &) = delete;
    AdminApi &operator=(const AdminApi &) = delete;

    // Login with the user name (already trimmed) and the password exactly as typed. No error
    // escapes a sign-in step: every failure is its text result.
    QCoro::Task<SignInResult> signIn(QString username, QString password);
    // The two-step code (trimmed) with the token of the "mfa:" result.
    QCoro::Task<SignInResult> mfa(QString mfaToken, QString code);

    // GET "/api/v1/admin" + path (which begins with "/" and may carry a query). Gives the
    // reply object (empty for a 2xx reply without an object) or throws AdminError.
    QCoro::Task<QJsonObject> get(QString path);
    // POST "/api/v1/admin" + path with `body` as JSON; likewise. An action's reply may hold a
    // "message" to show.
    QCoro::Task<QJsonObject> post(QString path, QJsonObject body);

    // Ends the session at once: the logout request (with the ending session's cookie) goes
    // out unawaited and its outcome is ignored.
    void signOut();

    // The session token while signed in (a console shows itself rather than its sign-in).
    const std::optional<QString> &token() const { return m_token; }
    // The signed-in owner's user name, shown beside the sign-out button.
    const std::optional<QString> &username() const { return m_username; }

private:
    QCoro::Task<QJsonObject> send(QString path, QByteArray method, QByteArray body);
    QCoro::Task<SignInResult> auth(clientio::SignInStep step);
    // The owner check with the session `token` of an accepted sign-in step.
    QCoro::Task<SignInResult> finish(QString token);

    std::unique_ptr<HttpClient> m_client;
    QString m_base;
    std::optional<QString> m_token;
    std::optional<QString> m_username;
};

// The one admin client of the run, made on first use with makeClient() and platformBaseUrl().
// Its session lasts until signOut() or the end of the process, so leaving the console and
// coming back keeps the owner signed in; nothing of it is ever stored.
AdminApi &adminApi();
