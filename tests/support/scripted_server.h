#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

// An HTTP/1.1 (or HTTPS) server on 127.0.0.1 that answers each path the way a test scripted
// it, byte for byte and pause for pause, and records every request it received.
// It runs in the test's own thread and event loop; destroying it drops every open connection
// and every pending timer.
class ScriptedServer final : public QObject
{
    Q_OBJECT
public:
    using Header = QPair<QByteArray, QByteArray>;

    // One piece of a body, sent after waiting pauseMs.
    struct Chunk
    {
        QByteArray bytes;
        int pauseMs = 0;
    };

    // Makes the body bytes from `offset` on; any length is fine (the server cuts the last
    // piece to the total). Returning nothing ends the body early and closes the connection.
    using Generator = std::function<QByteArray(qint64 offset)>;

    // How one request is answered. An aggregate, so `Answer{.status = 500}` works; the
    // builders below cover the usual cases.
    struct Answer
    {
        int status = 200;
        QByteArray reason; // empty: the standard phrase for the status
        // Sent as given, in order. A Content-Length here replaces the computed one, which
        // (with contentLength = false) gives a body shorter than announced.
        QList<Header> headers;
        QByteArray body;
        // false: no Content-Length; the connection closes after the body to mark its end.
        // A closing connection can make QNetworkAccessManager re-send an idempotent request
        // now and then, so count requests only on answers with a length.
        bool contentLength = true;
        // Non-empty: the body is these pieces (`body` is ignored).
        QList<Chunk> chunks;
        int delayMs = 0;          // before the head is sent
        int pauseAfterHeadMs = 0; // between the head and the first body byte
        bool never = false;       // read the request, never answer (the connection stays)
        // Read the request, close the connection without a reply. QNetworkAccessManager
        // re-sends an idempotent request once before it reports the error.
        bool drop = false;
        // Frame the body with Transfer-Encoding: chunked (then there is no Content-Length
        // and the connection can stay open).
        bool chunkedEncoding = false;
        // A streamed body of streamSize bytes (>= 0) made by `generator` as the socket drains,
        // never holding more than about a MiB; `body` and `chunks` are ignored.
        qint64 streamSize = -1;
        Generator generator;
        // Serve byte ranges as a server with ranges does: "Accept-Ranges: bytes"; a request
        // with "Range: bytes=S-" or "bytes=S-E" gets 206 with that slice and Content-Range,
        // unless its If-Range differs from this answer's ETag and Last-Modified (then the
        // whole answer); a start past the end gets 416. Only 200 answers are sliced.
        bool acceptRanges = false;

        static Answer json(const QByteArray &body, int status = 200);
        static Answer text(const QByteArray &body, int status = 200);
        static Answer bytes(const QByteArray &body,
                            const QByteArray &contentType = "application/octet-stream",
                            int status = 200);
        static Answer withStatus(int status, const QByteArray &body = {});
        static Answer redirect(const QByteArray &location, int status = 302);
        static Answer inChunks(const QList<Chunk> &chunks, bool contentLength = true);
        static Answer stream(qint64 size, Generator generator);
        // size bytes of patternBytes(): large, cheap and checkable downloads.
        static Answer pattern(qint64 size);
        // Promises declaredLength bytes, sends `body`, then closes.
        static Answer truncated(const QByteArray &body, qint64 declaredLength);
        static Answer noAnswer();
        static Answer dropConnection();

        Answer withHeader(const QByteArray &name, const QByteArray &value) const;
        Answer withDelay(int ms) const;
        Answer withRanges() const;
    };

    struct Request
    {
        QByteArray method;
        QString path;    // as sent, still percent-encoded, without the query
        QUrlQuery query; // from the raw query string
        QList<Header> headers;
        QByteArray body;    // de-chunked when it came with Transfer-Encoding: chunked
        QByteArray target;  // the request target exactly as sent
        int connection = 0; // which TCP connection (1, 2, ...) carried it

        // The first header of that name (case-insensitive), or empty.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    using Handler = std::function<Answer(const Request &)>;

    explicit ScriptedServer(QObject *parent = nullptr);
    ~ScriptedServer() override;

    // Listens on 127.0.0.1 on a free port; with tls, every connection is HTTPS with the test
    // certificate (valid for localhost, 127.0.0.1 and ::1).
    bool listen(bool tls = false);
    // Stops listening and drops every open connection (later requests are refused).
    void close();
    // Listens again after close(), on the same port and scheme, so clients that kept the
    // address reach it again (a server that comes back). False when the port was taken.
    bool reopen();
    bool isListening() const;
    bool isTls() const { return m_tls; }
    quint16 port() const;
    // "http://127.0.0.1:PORT" or "https://localhost:PORT", no trailing slash.
    QUrl baseUrl() const;
    // baseUrl() with this path and query, e.g. url("/api/x?y=1").
    QUrl url(const QString &pathAndQuery) const;

    // Scripts a path (no query). A path is matched as sent and, failing that, decoded.
    void on(const QString &path, const Answer &answer);
    // Successive requests get successive answers; the last one repeats.
    void onSequence(const QString &path, const QList<Answer> &answers);
    void onHandler(const QString &path, Handler handler);
    // Answers paths that have no script (default: 404 with a short text).
    void setFallback(Handler handler);
    // Forgets every script (the log stays).
    void clearScripts();

    QList<Request> requests() const { return m_log; }
    QList<Request> requests(const QString &path) const;
    int requestCount(const QString &path) const;
    int requestCount() const { return int(m_log.size()); }
    void clearLog() { m_log.clear(); }
    // Connections currently open (a client that gave up has closed its connection).
    int openConnections() const;

    // The test CA; a client trusts the server once this is among its CA certificates.
    static QSslCertificate testCaCertificate();
    // The default configuration plus the test CA.
    static QSslConfiguration clientSslConfiguration();
    // The byte at offset i of a pattern() body is i % 251.
    static QByteArray patternBytes(qint64 offset, qint64 length);

signals:
    void requestReceived(const ScriptedServer::Request &request);

private:
    class Listener;
    class Connection;

    struct Script
    {
        QList<Answer> answers;
        qsizetype next = 0;
        Handler handler;
    };

    Answer answerFor(const Request &request);
    void record(const Request &request);
    void connectionGone(Connection *connection);
    void accept(qintptr socketDescriptor);
    bool listenThroughRelay();

    std::unique_ptr<Listener> m_listener;
    bool m_tls = false;
    // Under Wine: the relay's control connection and the port of its https front.
    std::unique_ptr<QTcpSocket> m_relayControl;
    quint16 m_relayPort = 0;
    quint16 m_port = 0; // the last port listened on
    int m_connectionCount = 0;
    QList<Connection *> m_connections;
    QHash<QString, Script> m_scripts;
    Handler m_fallback;
    QList<Request> m_log;
};

Q_DECLARE_METATYPE(ScriptedServer::Request)
Q_DECLARE_METATYPE(ScriptedServer::Answer)
