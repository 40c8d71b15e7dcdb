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

// Which redirects a client follows. Nothing a request carries (cookie header, body) may reach
// another origin, so no client follows a redirect there.
enum class Redirects {
    SameOrigin, // same scheme, host and port only; any other redirect is a network failure
    None,       // a 3xx is the reply itself
};

// The most reply header bytes a client takes; a longer head ends the exchange as a network
// failure (the toolkit itself sets no bound).
inline constexpr qint64 kMaxHeaderBytes = 64 * 1024;

// One long-lived network manager per client. TLS is always verified; a client may trust extra
// roots through its own QSslConfiguration, and more roots still for loopback hosts only (a local
// platform server with its own certificate).
class HttpClient
{
public:
    explicit HttpClient(std::optional<QSslConfiguration> tls = std::nullopt,
                        std::optional<QSslConfiguration> loopbackTls = std::nullopt);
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

    void setRedirects(Redirects redirects) { m_redirects = redirects; }

    // Ends every request in flight as a failure; their callers resume from the event loop.
    void abortRequests();

    // abortRequests(), then lets the callers run on; called before the client goes, so no
    // caller is left waiting on a reply deleted with the manager. Every later send() fails at
    // once, so a caller that goes on to another request ends too. Once the application is
    // closing down it aborts nothing: no loop is left to resume anyone, and ending a reply then
    // posts to a queue the clean-up holds locked.
    void abortAll();

private:
    QNetworkAccessManager m_manager;
    std::optional<QSslConfiguration> m_tls;
    std::optional<QSslConfiguration> m_loopbackTls;
    Redirects m_redirects = Redirects::SameOrigin;
    std::chrono::milliseconds m_connectTimeout{0};
    bool m_closing = false; // abortAll() ran: the client is about to go
    int m_waiting = 0;      // send() calls whose caller waits for its reply to be resumed
};

// The roots in the PEM file named by NUVORA_EXTRA_CA_CERTS, for trying the app against a local
// platform server with its own certificate; none when the variable is unset or unreadable, and
// always none in a build meant for users.
QList<QSslCertificate> extraRootsFromEnvironment();

// `base` plus extraRootsFromEnvironment(), for loopback hosts; none when the variable names none.
std::optional<QSslConfiguration> loopbackTlsFromEnvironment(const QSslConfiguration &base);

// The app's own client: the system's roots, plus those of extraRootsFromEnvironment for
// loopback hosts only.
std::unique_ptr<HttpClient> makeAppClient();
