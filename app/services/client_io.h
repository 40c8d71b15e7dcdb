#pragma once

#include "platform/fetch.h"
#include "platform/http_client.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// What the two service clients (the admin console's and the insights') share: their HTTPS
// client, the headers of the account session, and the one way they read a reply.

// The HTTPS client of a service client: the platform's trusted roots plus the two ISRG roots
// the app carries, with a 20-second connection limit. Each call makes a new TLS configuration;
// nothing else in the process trusts the added roots.
std::unique_ptr<HttpClient> makeClient();

// A failed service call: the reply's status (0 when no reply came) and the English text to
// show (the page that shows it translates it).
class ServiceError : public std::exception
{
public:
    ServiceError(int statusCode, QString message)
        : statusCode(statusCode), message(std::move(message))
    {
    }
    // Never the message: it may hold server text, and what() ends up in logs.
    const char *what() const noexcept override { return "service call failed"; }

    int statusCode = 0;
    QString message;
};

namespace clientio {

using Header = QPair<QByteArray, QByteArray>;

// How long a service call may take in all.
inline constexpr std::chrono::seconds kWait{40};

// The text of every call that got no reply.
QString unreachableText();
// The text of a reply that came but cannot be read (not JSON, cut short).
QString unreadableText();
// The text of a sign-in step that ended without a session, a code demand or a reason.
QString signInFailedText();
// "Something went wrong (" + status + ")."
QString statusText(int status);

// Requests of a held session: "Accept" and "Content-Type" JSON, and the session cookie while
// `token` is held.
QList<Header> sessionHeaders(const std::optional<QString> &token);
// Login and two-step requests: "Content-Type" JSON only.
QList<Header> signInHeaders();

// A session token fit to travel in a cookie header: printable ASCII without separators.
// Anything else is refused rather than sent, so a reply cannot add headers of its own.
bool isCookieSafe(const QString &token);

// Sends one request through `client` and reads the reply; waits at most kWait. Any 2xx status
// is accepted; the reply's object() is empty when it was not strict UTF-8 JSON or not an object,
// and its status 0 when no reply came in time.
QCoro::Task<fetch::Result> exchange(HttpClient &client, QUrl url, QByteArray method,
                                    QList<Header> headers, QByteArray body = {});

// The "error" of a refused reply as text fit to show; none when the reply has none.
std::optional<QString> errorOf(const QJsonObject &object);

// An accepted login or two-step reply as both clients read it: the session token it carries,
// or else the text the step ends with: "mfa:" and the two-step token when a code is asked
// for, the reply's "error", or signInFailedText() (also for a token unfit for a cookie).
struct SignInReply
{
    std::optional<QString> token;
    QString ending; // when there is no token
};
SignInReply readSignInReply(const QJsonObject &reply);

// One of the two sign-in steps both clients send: the login, or the two-step code with the
// token of an "mfa:" ending.
struct SignInStep
{
    QString path;
    QJsonObject body;
};
SignInStep loginStep(const QString &username, const QString &password);
SignInStep codeStep(const QString &mfaToken, const QString &code);

// How a client reads a raw reply: the reply's object, or its ServiceError thrown.
using ReplyJudge = QJsonObject (*)(const fetch::Result &reply);

// Sends `step` to `base` with the sign-in headers and reads it the client's way (`judge`);
// a refusal's message ends the step. No error escapes.
QCoro::Task<SignInReply> sendSignInStep(HttpClient &client, QString base, SignInStep step,
                                        ReplyJudge judge);

// A message of a service call as a page shows it: looked up through `t`, the status text with
// its number put into the translated form. The clients themselves translate nothing.
QString shownText(const QString &englishMessage);

// JSON text (UTF-8) of a request body.
QByteArray jsonBody(const QJsonObject &object);

// Sends `request` without waiting for it; its reply and any failure are ignored. The client
// must outlive it or end it with abortAll().
void sendAndForget(HttpClient &client, QUrl url, QList<Header> headers);

// Test seam: roots that clients made from now on trust too (a test CA); empty to stop.
void setExtraRootsForTest(const QList<QSslCertificate> &roots);

} // namespace clientio
