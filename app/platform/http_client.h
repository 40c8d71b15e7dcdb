#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkReply;

struct HttpRequest
{
    QUrl url;
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Total time for the whole exchange; shrunk in tests through timeouts::scaled.
    std::chrono::milliseconds timeout{std::chrono::seconds(20)};
    // A body larger than this aborts the exchange as a network failure (0: no limit).
    qint64 maxBodyBytes = 0;
};

enum class HttpFailure {
    None,    // a reply came (any status)
    Timeout, // the total time ran out
    Network, // no reply: refused, DNS, TLS, aborted
};

struct HttpResponse
{
    int status = 0; // 0 when no reply came
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    HttpFailure failure = HttpFailure::Network;
    QString errorText;

    bool answered() const { return failure == HttpFailure::None; }
    bool isOk() const { return answered() && status == 200; }
    QByteArray header(const QByteArray &name) const;
};

// One long-lived network manager per client. TLS is always verified; a client may trust extra
// roots through its own QSslConfiguration.
class HttpClient
{
public:
    explicit HttpClient(std::optional<QSslConfiguration> tls = std::nullopt);
    virtual ~HttpClient();

    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Sends the request and collects the whole body. While the app holds work until its first
    // frame (lifecycle::holdUntilFirstFrame), it waits before it touches the network and its
    // time-out starts only when the hold ends, so nothing competes with that frame; a request
    // of a client that is gone by then ends as a network failure.
    virtual QCoro::Task<HttpResponse> send(HttpRequest request);

    // Starts the request and hands back the reply for streaming; the caller owns the reply.
    // No time-out is armed (streaming callers set their own limits) and no hold applies.
    QNetworkReply *start(const HttpRequest &request);

    QNetworkAccessManager &manager() { return m_manager; }

    // The client's own TLS configuration; none when it uses the process default.
    const std::optional<QSslConfiguration> &tlsConfiguration() const { return m_tls; }

    // Gives up on a request whose connection (TCP and TLS) is not up within this time, as a
    // network failure, apart from the request's total time (0: no separate limit).
    void setConnectTimeout(std::chrono::milliseconds limit) { m_connectTimeout = limit; }

    // The client's own TLS configuration then applies to loopback hosts only; every other host
    // gets the system's roots alone.
    void limitTlsToLoopback() { m_tlsLoopbackOnly = true; }

    // Ends every request in flight as a failure and lets their callers run on; called before
    // the client goes, so no caller is left waiting on a reply deleted with the manager.
    void abortAll();

private:
    QNetworkAccessManager m_manager;
    std::optional<QSslConfiguration> m_tls;
    bool m_tlsLoopbackOnly = false;
    std::chrono::milliseconds m_connectTimeout{0};
};

// Makes a client with its own TLS configuration (extra trusted roots on top of the system's).
std::unique_ptr<HttpClient> makeClient(const QList<QSslCertificate> &extraRoots);

// The roots in the PEM file named by NUVORA_EXTRA_CA_CERTS, for trying the app against a local
// platform server with its own certificate; none when the variable is unset or unreadable, and
// always none in a build meant for users.
QList<QSslCertificate> extraRootsFromEnvironment();

// The app's own client: the system's roots, plus those of extraRootsFromEnvironment for
// loopback hosts only.
std::unique_ptr<HttpClient> makeAppClient();
