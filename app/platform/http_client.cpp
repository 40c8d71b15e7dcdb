#include "platform/http_client.h"

#include "platform/lifecycle.h"
#include "platform/timeouts.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>
#include <utility>

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

namespace {
// Failures of the connection itself come below 200 in QNetworkReply's numbering; an HTTP
// error status (404, 500) comes above and is an answer. A body cut short after the head is a
// connection failure, never a reply.
bool connectionFailed(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

bool isLoopbackHost(const QString &host)
{
    return host.compare(u"localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}
} // namespace

namespace {
// A jar that keeps nothing: a Set-Cookie on one reply must not ride along on the next request.
// Clients with a session send their cookie as an explicit header.
class NoCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};
} // namespace

HttpClient::HttpClient(std::optional<QSslConfiguration> tls,
                       std::optional<QSslConfiguration> loopbackTls)
    : m_tls(std::move(tls)), m_loopbackTls(std::move(loopbackTls))
{
    m_manager.setCookieJar(new NoCookieJar(&m_manager));
}

HttpClient::~HttpClient() = default;

void HttpClient::abortRequests()
{
    for (QNetworkReply *reply : m_manager.findChildren<QNetworkReply *>()) {
        if (reply->isRunning()) {
            reply->abort();
        }
    }
}

void HttpClient::abortAll()
{
    // From here on a request fails at once: a caller that resumes and goes on to its next
    // request must not leave a reply behind that the manager deletes unfinished, which would
    // leave that caller's coroutine waiting for ever.
    m_closing = true;
    if (QCoreApplication::closingDown() || !QCoreApplication::instance()) {
        return;
    }
    // The awaiting callers resume from the event loop (also those whose reply has already
    // finished: their turn is queued); give them that turn now, ending what still runs.
    constexpr int kMaxRounds = 20;
    for (int round = 0; m_waiting > 0 && round < kMaxRounds; ++round) {
        abortRequests();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

namespace {
// Ends a reply whose head grows past kMaxHeaderBytes.
void capHeaders(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        qint64 size = 0;
        for (const auto &[name, value] : reply->rawHeaderPairs()) {
            size += name.size() + value.size() + 4; // ": " and the line end
        }
        if (size > kMaxHeaderBytes) {
            reply->abort();
        }
    });
}
} // namespace

QNetworkReply *HttpClient::start(const HttpRequest &request)
{
    QNetworkRequest req(request.url);
    if (m_loopbackTls && isLoopbackHost(request.url.host())) {
        req.setSslConfiguration(*m_loopbackTls);
    } else if (m_tls) {
        req.setSslConfiguration(*m_tls);
    }
    // Same origin keeps the scheme too, so a redirect never drops https, and the loopback
    // roots never vouch for another host.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     m_redirects == Redirects::None ? QNetworkRequest::ManualRedirectPolicy
                                                    : QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto &[name, value] : request.headers) {
        req.setRawHeader(name, value);
    }
    QNetworkReply *reply = nullptr;
    if (request.method == "GET") {
        reply = m_manager.get(req);
    } else if (request.method == "POST") {
        reply = m_manager.post(req, request.body);
    } else {
        reply = m_manager.sendCustomRequest(req, request.method, request.body);
    }
    capHeaders(reply);
    return reply;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    if (std::optional<QFuture<void>> firstFrame = lifecycle::firstFrameWait()) {
        const QPointer<QNetworkAccessManager> alive(&m_manager);
        co_await *firstFrame;
        if (!alive) {
            HttpResponse gone;
            gone.errorText = QStringLiteral("the client closed before the request was sent");
            co_return gone;
        }
    }
    if (m_closing) {
        HttpResponse closing;
        closing.errorText = QStringLiteral("the client is closing");
        co_return closing;
    }
    QPointer<QNetworkReply> reply = start(request);
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        if (reply) {
            reply->abort();
        }
    });
    timer.start(timeouts::scaled(request.timeout));
    // The connection limit ends once the request is on the wire; the total time still runs.
    QTimer connectTimer;
    if (m_connectTimeout.count() > 0) {
        connectTimer.setSingleShot(true);
        QObject::connect(&connectTimer, &QTimer::timeout, reply, [reply] {
            if (reply) {
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
        connectTimer.start(timeouts::scaled(m_connectTimeout));
    }
    bool tooLarge = false;
    if (request.maxBodyBytes > 0) {
        const qint64 limit = request.maxBodyBytes;
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [&tooLarge, reply, limit](qint64 received, qint64 total) {
                             if ((received > limit || total > limit) && reply) {
                                 tooLarge = true;
                                 reply->abort();
                             }
                         });
    }

    const QPointer<QNetworkAccessManager> alive(&m_manager);
    ++m_waiting;
    co_await qCoro(reply.get()).waitForFinished();
    if (alive) {
        --m_waiting;
    }
    timer.stop();
    connectTimer.stop();

    HttpResponse response;
    if (!reply) {
        response.errorText = QStringLiteral("request gone");
        co_return response;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        response.failure = HttpFailure::Timeout;
        response.errorText = QStringLiteral("timed out");
    } else if (tooLarge) {
        response.errorText = QStringLiteral("reply too large");
    } else if (status.isValid() && !connectionFailed(reply->error())) {
        response.failure = HttpFailure::None;
        response.status = status.toInt();
        response.body = reply->readAll();
        response.headers = reply->rawHeaderPairs();
    } else {
        response.errorText = reply->errorString();
    }
    reply->deleteLater();
    co_return response;
}

QList<QSslCertificate> extraRootsFromEnvironment()
{
#ifdef NUVORA_DEVELOPMENT_BUILD
    const QString path = qEnvironmentVariable("NUVORA_EXTRA_CA_CERTS");
    if (path.isEmpty()) {
        return {};
    }
    return QSslCertificate::fromPath(path, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
#else
    // A build meant for users trusts the system's roots only: an environment variable must
    // not let another program vouch for the platform server.
    return {};
#endif
}

std::optional<QSslConfiguration> loopbackTlsFromEnvironment(const QSslConfiguration &base)
{
    const QList<QSslCertificate> extra = extraRootsFromEnvironment();
    if (extra.isEmpty()) {
        return std::nullopt;
    }
    QSslConfiguration tls = base;
    tls.addCaCertificates(extra);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return tls;
}

std::unique_ptr<HttpClient> makeAppClient()
{
    // The extra roots vouch for the local platform server only.
    return std::make_unique<HttpClient>(
        std::nullopt, loopbackTlsFromEnvironment(QSslConfiguration::defaultConfiguration()));
}
