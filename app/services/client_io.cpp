#include "services/client_io.h"

#include "platform/fetch.h"
#include "platform/http_client.h"
#include "platform/i18n.h"
#include "platform/module_state.h"
#include "platform/readable_text.h"
#include "platform/reply_reader.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSslConfiguration>

using namespace Qt::StringLiterals;

namespace {

// The longest reply a service call reads; console lists stay far below it.
constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;
// Server text shown under a form or in a note.
constexpr qsizetype kMaxErrorChars = 300;

// Copied from the system's certificate package into the resources when the app is built.
const char *const kRootFiles[] = {":/certs/isrg-root-x1.pem", ":/certs/isrg-root-x2.pem"};

QList<QSslCertificate> &extraRoots()
{
    static QList<QSslCertificate> roots;
    return roots;
}

const moduleState::ResetRegistration kReset([] { extraRoots().clear(); });

// A service call as the clients send it: at most kWait and kMaxReplyBytes, any 2xx accepted.
fetch::Request serviceRequest(QUrl url, QByteArray method, QList<clientio::Header> headers,
                              QByteArray body)
{
    fetch::Request request;
    request.url = std::move(url);
    request.method = std::move(method);
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.timeout = clientio::kWait;
    request.maxBodyBytes = kMaxReplyBytes;
    request.expect = fetch::Expect::Json;
    request.anySuccess = true;
    return request;
}

QCoro::Task<> forget(HttpClient &client, fetch::Request request)
{
    co_await fetch::send(std::move(request), client);
}

} // namespace

std::unique_ptr<HttpClient> makeClient()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Adding a root turns off the on-demand loading of the system's roots, so they are named.
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates());
    for (const char *path : kRootFiles) {
        // Each root on its own: one that cannot be read leaves the other in place.
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QSslCertificate> certs = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        if (certs.size() == 1 && !certs.first().isNull()) {
            tls.addCaCertificate(certs.first());
        }
    }
    tls.addCaCertificates(extraRoots());
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // A development build may name a local server's own root, for loopback hosts only; a build
    // for users never does.
    auto client = std::make_unique<HttpClient>(tls, loopbackTlsFromEnvironment(tls));
    client->setConnectTimeout(std::chrono::seconds(20));
    // A session cookie or a password must never follow a redirect, and a 3xx is a refusal.
    client->setRedirects(Redirects::None);
    return client;
}

namespace clientio {

QString unreachableText()
{
    return QStringLiteral("Could not reach the server. Check your internet connection.");
}

QString unreadableText()
{
    return QStringLiteral("The server's reply could not be read. Try again later.");
}

QString signInFailedText()
{
    return QStringLiteral("Could not sign in.");
}

QString statusText(int status)
{
    return QStringLiteral("Something went wrong (%1).").arg(status);
}

QList<Header> sessionHeaders(const std::optional<QString> &token)
{
    QList<Header> headers{{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    if (token) {
        headers.append({"Cookie", "kelto_session=" + token->toLatin1()});
    }
    return headers;
}

QList<Header> signInHeaders()
{
    return {{"Content-Type", "application/json"}};
}

bool isCookieSafe(const QString &token)
{
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        if (u < 0x21 || u > 0x7E || u == '"' || u == ',' || u == ';' || u == '\\') {
            return false;
        }
    }
    return true;
}

QCoro::Task<fetch::Result> exchange(HttpClient &client, QUrl url, QByteArray method,
                                    QList<Header> headers, QByteArray body)
{
    return fetch::send(
        serviceRequest(std::move(url), std::move(method), std::move(headers), std::move(body)),
        client);
}

std::optional<QString> errorOf(const QJsonObject &object)
{
    const QJsonValue error = object.value(QStringLiteral("error"));
    if (error.isUndefined() || error.isNull()) {
        return std::nullopt;
    }
    return readableText(reply::textForm(error), kMaxErrorChars);
}

SignInReply readSignInReply(const QJsonObject &reply)
{
    if (reply::isTrue(reply.value(QStringLiteral("mfa_required")))) {
        return {std::nullopt,
                QStringLiteral("mfa:") + reply::textForm(reply.value(QStringLiteral("mfa_token")))};
    }
    // A token that is not text (null, a number) or is empty is no token.
    const QJsonValue value = reply.value(QStringLiteral("token"));
    if (!value.isString() || value.toString().isEmpty()) {
        return {std::nullopt, errorOf(reply).value_or(signInFailedText())};
    }
    const QString token = value.toString();
    if (!isCookieSafe(token)) {
        return {std::nullopt, signInFailedText()};
    }
    return {token, {}};
}

SignInStep loginStep(const QString &username, const QString &password)
{
    return {u"/api/v1/auth/login"_s,
            QJsonObject{{u"username"_s, username}, {u"password"_s, password}}};
}

SignInStep codeStep(const QString &mfaToken, const QString &code)
{
    return {u"/api/v1/auth/mfa"_s, QJsonObject{{u"mfa_token"_s, mfaToken}, {u"code"_s, code}}};
}

QCoro::Task<SignInReply> sendSignInStep(HttpClient &client, QString base, SignInStep step,
                                        ReplyJudge judge)
{
    const QByteArray body = jsonBody(step.body);
    const fetch::Result reply =
        co_await exchange(client, QUrl(base + step.path), "POST", signInHeaders(), body);
    SignInReply read;
    try {
        read = readSignInReply(judge(reply));
    } catch (const ServiceError &error) {
        read.ending = error.message;
    }
    co_return read;
}

QString shownText(const QString &englishMessage)
{
    static const QRegularExpression status(
        QStringLiteral("^Something went wrong \\((\\d{3})\\)\\.$"));
    const QRegularExpressionMatch match = status.match(englishMessage);
    if (match.hasMatch()) {
        return t(QStringLiteral("Something went wrong (%1).")).arg(match.captured(1));
    }
    return t(englishMessage);
}

QByteArray jsonBody(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void sendAndForget(HttpClient &client, QUrl url, QList<Header> headers)
{
    // Not awaited: nobody reads the reply.
    forget(client, serviceRequest(std::move(url), "POST", std::move(headers), {}));
}

void setExtraRootsForTest(const QList<QSslCertificate> &roots)
{
    extraRoots() = roots;
}

} // namespace clientio
