/*
 * Handles sign-in against in-memory accounts held in one Accounts object that every route
 * captures. A password login for the user account creates a session at once. The owner account
 * first gets a waiting token kept in codeWaiting, which the mfa route trades for a session only
 * with the right code. Sessions map a random token to a user name; later requests find their user
 * through the kelto_session cookie, logout drops that token, and admin/me admits only the owner.
 */
#include "accounts.h"
#include "replies.h"
#include "routes.h"

#include <QHttpServer>
#include <QJsonDocument>
#include <QRandomGenerator>

// Scans the Cookie header's ';'-separated pairs and returns what follows "kelto_session=" (14
// characters) in the first match, or an empty string when no such cookie is sent.
QString Accounts::tokenOf(const QHttpServerRequest &request)
{
    const QList<QByteArray> cookies = request.value("Cookie").split(';');
    for (const QByteArray &cookie : cookies) {
        const QByteArray trimmed = cookie.trimmed();
        if (trimmed.startsWith("kelto_session=")) {
            return QString::fromLatin1(trimmed.mid(14));
        }
    }
    return {};
}

QString Accounts::userOf(const QHttpServerRequest &request) const
{
    // A token not in sessions, including one from an absent cookie, yields an empty name, which
    // the routes treat as signed out.
    return sessions.value(tokenOf(request));
}

QString Accounts::newToken()
{
    // 24 random bytes are filled as six 32-bit words; base64url without padding turns them into a
    // 32-character token using only letters, digits, '-' and '_'.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / 4);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

namespace {

QJsonObject bodyOf(const QHttpServerRequest &request)
{
    // A body that is not a JSON object gives an empty object, so every field read from it comes
    // out as an empty string.
    return QJsonDocument::fromJson(request.body()).object();
}

QHttpServerResponse refused(const QString &error, QHttpServerResponse::StatusCode status)
{
    return jsonReply({{QStringLiteral("error"), error}}, status);
}

QHttpServerResponse session(Accounts &accounts, const QString &user)
{
    const QString token = Accounts::newToken();
    // Each call makes a fresh token, so one user can hold several sessions at once.
    accounts.sessions.insert(token, user);
    return jsonReply({{QStringLiteral("token"), token}});
}

} // namespace

void addAuthRoutes(QHttpServer &server, std::shared_ptr<Accounts> accounts)
{
    using Status = QHttpServerResponse::StatusCode;
    server.route(QStringLiteral("/api/v1/auth/login"), QHttpServerRequest::Method::Post,
                 [accounts](const QHttpServerRequest &request) {
                     const QJsonObject body = bodyOf(request);
                     const QString name = body.value(QStringLiteral("username")).toString();
                     const QString password = body.value(QStringLiteral("password")).toString();
                     // Owner credentials are checked first, so they always go through the code
                     // step rather than getting a session here.
                     if (name == accounts->ownerName && password == accounts->ownerPassword) {
                         const QString waiting = Accounts::newToken();
                         accounts->codeWaiting.insert(waiting, name);
                         return jsonReply({{QStringLiteral("mfa_required"), true},
                                           {QStringLiteral("mfa_token"), waiting}});
                     }
                     if (name == accounts->userName && password == accounts->userPassword) {
                         return session(*accounts, name);
                     }
                     return refused(QStringLiteral("Wrong user name or password."),
                                    Status::Unauthorized);
                 });
    server.route(QStringLiteral("/api/v1/auth/mfa"), QHttpServerRequest::Method::Post,
                 [accounts](const QHttpServerRequest &request) {
                     const QJsonObject body = bodyOf(request);
                     const QString waiting = body.value(QStringLiteral("mfa_token")).toString();
                     // An unknown or already-used waiting token is refused before the code is
                     // checked.
                     if (!accounts->codeWaiting.contains(waiting)) {
                         return refused(QStringLiteral("The sign-in has expired. Start again."),
                                        Status::Unauthorized);
                     }
                     // A wrong code leaves the waiting token in place, so the client can retry
                     // with the same token.
                     if (body.value(QStringLiteral("code")).toString() != accounts->ownerCode) {
                         return refused(QStringLiteral("Wrong code. Try again."),
                                        Status::Unauthorized);
                     }
                     // take removes the waiting token as the session is created, so each waiting
                     // token yields at most one session.
                     return session(*accounts, accounts->codeWaiting.take(waiting));
                 });
    server.route(QStringLiteral("/api/v1/auth/logout"), QHttpServerRequest::Method::Post,
                 [accounts](const QHttpServerRequest &request) {
                     // Answers ok whether or not the cookie named a live session.
                     accounts->sessions.remove(Accounts::tokenOf(request));
                     return jsonReply({{QStringLiteral("ok"), true}});
                 });
    server.route(QStringLiteral("/api/v1/admin/me"), QHttpServerRequest::Method::Get,
                 [accounts](const QHttpServerRequest &request) {
                     const QString user = accounts->userOf(request);
                     // No session gives 401, and a signed-in user who is not the owner gets 403.
                     if (user.isEmpty()) {
                         return refused(QStringLiteral("Please sign in."), Status::Unauthorized);
                     }
                     if (user != accounts->ownerName) {
                         return refused(QStringLiteral("Admins only."), Status::Forbidden);
                     }
                     return jsonReply({{QStringLiteral("user"),
                                        QJsonObject{{QStringLiteral("username"), user}}}});
                 });
}
