#include "services/admin_api.h"

#include "platform/config.h"
#include "platform/module_state.h"
#include "platform/reply_reader.h"

#include <QUrl>

namespace {

const QString kAdminPath = QStringLiteral("/api/v1/admin");

QString ownerOnlyText()
{
    return QStringLiteral("This is for the platform owner only.");
}

std::unique_ptr<AdminApi> &instance()
{
    static std::unique_ptr<AdminApi> api;
    return api;
}

// A test's restart of the app: the session is gone with the process.
const moduleState::ResetRegistration kReset([] { instance().reset(); });

// The admin reading of a reply: a 2xx object as it is (an empty one too), else its "error",
// the owner text for 403, or the status.
QJsonObject judged(const fetch::Result &reply)
{
    if (!reply.answered()) {
        throw AdminError(0, clientio::unreachableText());
    }
    if (reply.status < 300) {
        return reply.object();
    }
    const std::optional<QString> error = clientio::errorOf(reply.object());
    throw AdminError(reply.status, error                 ? *error
                                   : reply.status == 403 ? ownerOnlyText()
                                                         : clientio::statusText(reply.status));
}

} // namespace

AdminApi::AdminApi(std::unique_ptr<HttpClient> client, QString base)
    : m_client(std::move(client)), m_base(std::move(base))
{
}

AdminApi::~AdminApi()
{
    // Callers still waiting resume now, with a failure, while this client is whole.
    m_client->abortAll();
}

QCoro::Task<SignInResult> AdminApi::signIn(QString username, QString password)
{
    return auth(clientio::loginStep(username, password));
}

QCoro::Task<SignInResult> AdminApi::mfa(QString mfaToken, QString code)
{
    return auth(clientio::codeStep(mfaToken, code));
}

QCoro::Task<QJsonObject> AdminApi::get(QString path)
{
    return send(path, "GET", {});
}

QCoro::Task<QJsonObject> AdminApi::post(QString path, QJsonObject body)
{
    return send(path, "POST", clientio::jsonBody(body));
}

QCoro::Task<QJsonObject> AdminApi::send(QString path, QByteArray method, QByteArray body)
{
    // The path is appended as it is: callers percent-encode the ids they put into it.
    const fetch::Result reply =
        co_await clientio::exchange(*m_client, QUrl(m_base + kAdminPath + path), method,
                                    clientio::sessionHeaders(m_token), body);
    co_return judged(reply);
}

QCoro::Task<SignInResult> AdminApi::auth(clientio::SignInStep step)
{
    const clientio::SignInReply read =
        co_await clientio::sendSignInStep(*m_client, m_base, step, judged);
    if (!read.token) {
        co_return read.ending;
    }
    co_return co_await finish(*read.token);
}

QCoro::Task<SignInResult> AdminApi::finish(QString token)
{
    m_token = token;
    m_username.reset();
    QJsonObject me;
    try {
        me = co_await get(QStringLiteral("/me"));
    } catch (const AdminError &error) {
        m_token.reset();
        m_username.reset();
        // Whatever a 403 says, it means the account is not the owner's.
        co_return error.statusCode == 403 ? ownerOnlyText() : error.message;
    }
    const QJsonValue user = me.value(QStringLiteral("user"));
    if (!user.isObject()) {
        // Without the owner's record the check did not pass: no session is kept.
        m_token.reset();
        co_return clientio::signInFailedText();
    }
    // A name that is not text is no name: "null" is nobody's.
    const QJsonValue name = user.toObject().value(QStringLiteral("username"));
    if (name.isString()) {
        m_username = name.toString();
    }
    co_return std::nullopt;
}

void AdminApi::signOut()
{
    clientio::sendAndForget(*m_client, QUrl(m_base + QStringLiteral("/api/v1/auth/logout")),
                            clientio::sessionHeaders(m_token));
    m_token.reset();
    m_username.reset();
}

AdminApi &adminApi()
{
    std::unique_ptr<AdminApi> &api = instance();
    if (!api) {
        api = std::make_unique<AdminApi>(makeClient(), platformBaseUrl());
    }
    return *api;
}
