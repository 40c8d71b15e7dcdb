#include "services/myself_api.h"

#include "platform/config.h"
#include "platform/i18n.h"
#include "platform/secret_store.h"
#include "platform/services.h"

#include <QUrlQuery>

namespace {

QString notOwnAccountText()
{
    return QStringLiteral("Myself opens for your own NUVORA account — sign in with it.");
}

// The insights reading of a reply: an empty object counts as a refusal; a body that is there
// but cannot be read (cut short, a captive portal's page) says so; a refusal gives its "error"
// or the status, with no owner text for 403.
QJsonObject judged(const fetch::Result &reply)
{
    if (!reply.answered()) {
        throw MyselfError(0, clientio::unreachableText());
    }
    if (reply.status < 300) {
        if (!reply.json.isObject() && !reply.body.trimmed().isEmpty()) {
            throw MyselfError(reply.status, clientio::unreadableText());
        }
        if (reply.object().isEmpty()) {
            throw MyselfError(403, notOwnAccountText());
        }
        return reply.object();
    }
    throw MyselfError(
        reply.status,
        clientio::errorOf(reply.object()).value_or(clientio::statusText(reply.status)));
}

} // namespace

MyselfApi::MyselfApi() : MyselfApi(makeClient(), platformBaseUrl()) {}

MyselfApi::MyselfApi(std::unique_ptr<HttpClient> client, QString base)
    : m_client(std::move(client)), m_base(std::move(base))
{
}

MyselfApi::~MyselfApi()
{
    m_client->abortAll();
}

void MyselfApi::abortRequests()
{
    m_client->abortRequests();
}

QCoro::Task<std::optional<QString>> MyselfApi::load()
{
    std::optional<QString> stored = co_await services::secrets().read(kMyselfTokenName);
    if (stored && !clientio::isCookieSafe(*stored)) {
        stored.reset();
    }
    m_token = stored;
    co_return stored; // never the member itself: GCC 12 moves from a member named in co_return
}

QCoro::Task<SignInResult> MyselfApi::signIn(QString username, QString password)
{
    return auth(clientio::loginStep(username, password));
}

QCoro::Task<SignInResult> MyselfApi::mfa(QString mfaToken, QString code)
{
    return auth(clientio::codeStep(mfaToken, code));
}

QCoro::Task<QJsonObject> MyselfApi::me(int days)
{
    QUrl url(m_base + QStringLiteral("/api/v1/insights/me"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("days"), QString::number(days));
    query.addQueryItem(QStringLiteral("lang"), appLang().value());
    url.setQuery(query);
    return send(url, "GET", clientio::sessionHeaders(m_token), {});
}

QCoro::Task<QJsonObject> MyselfApi::act(QString key, QString action, int days)
{
    const QJsonObject body{{QStringLiteral("key"), key},
                           {QStringLiteral("action"), action},
                           {QStringLiteral("days"), days}};
    return send(QUrl(m_base + QStringLiteral("/api/v1/insights/me/act")), "POST",
                clientio::sessionHeaders(m_token), clientio::jsonBody(body));
}

QCoro::Task<> MyselfApi::signOut()
{
    clientio::sendAndForget(*m_client, QUrl(m_base + QStringLiteral("/api/v1/auth/logout")),
                            clientio::sessionHeaders(m_token));
    m_token.reset();
    services::secrets().remove(kMyselfTokenName); // not awaited: the removal runs on
    co_return;
}

QCoro::Task<QJsonObject> MyselfApi::send(QUrl url, QByteArray method,
                                         QList<clientio::Header> headers, QByteArray body)
{
    co_return judged(co_await clientio::exchange(*m_client, url, method, headers, body));
}

QCoro::Task<SignInResult> MyselfApi::auth(clientio::SignInStep step)
{
    const clientio::SignInReply read =
        co_await clientio::sendSignInStep(*m_client, m_base, step, judged);
    if (!read.token) {
        co_return read.ending;
    }
    const QString token = *read.token;
    m_token = token;
    // Not awaited: a store that fails leaves the session held for this opening.
    services::secrets().write(kMyselfTokenName, token);
    co_return std::nullopt;
}
