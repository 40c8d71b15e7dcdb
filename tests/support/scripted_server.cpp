/*
 * Builds Answer values from a few builders and copy-and-modify helpers, keeps the per-path scripts
 * and the request log, and runs the listening side of the server. The Listener passes each
 * accepted descriptor to accept(), which wraps it in a QSslSocket or QTcpSocket and a numbered
 * Connection kept in m_connections. Connections call answerFor() and record() for each request,
 * and connectionGone() when they end. listen() must come before port(), baseUrl() or url() mean
 * anything. Under Wine with TLS, listen() also registers the plain port with an external relay
 * over a control socket, and port() then reports the relay's port.
 */
#include "scripted_connection_p.h"
#include "under_wine.h"

#include <QFile>
#include <QHostAddress>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <utility>

using namespace scripted_http;

namespace {

// Each pattern() generator call yields this many bytes from the asked offset, whatever the total
// size.
constexpr qint64 kPatternPiece = 64 * 1024;

QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // qFatal ends the test run, so a missing resource never turns into an empty certificate or
        // key.
        qFatal("ScriptedServer: missing resource %s", qPrintable(path));
    }
    return file.readAll();
}

// Loaded on each use: a static certificate would outlive the TLS backend at exit.
QSslCertificate serverCertificate()
{
    return QSslCertificate(readResource(QStringLiteral(":/test_support/certs/server.crt")));
}

QSslKey serverKey()
{
    // The key is read as an elliptic-curve key; a PEM of another algorithm would give a null
    // QSslKey.
    return QSslKey(readResource(QStringLiteral(":/test_support/certs/server.key")), QSsl::Ec);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Answer and Request

ScriptedServer::Answer ScriptedServer::Answer::json(const QByteArray &body, int status)
{
    return bytes(body, "application/json; charset=utf-8", status);
}

ScriptedServer::Answer ScriptedServer::Answer::text(const QByteArray &body, int status)
{
    return bytes(body, "text/plain; charset=utf-8", status);
}

ScriptedServer::Answer ScriptedServer::Answer::bytes(const QByteArray &body,
                                                     const QByteArray &contentType, int status)
{
    Answer answer;
    answer.status = status;
    // The header list holds only Content-Type; withHeader() appends more later.
    answer.headers = {{"Content-Type", contentType}};
    answer.body = body;
    return answer;
}

ScriptedServer::Answer ScriptedServer::Answer::withStatus(int status, const QByteArray &body)
{
    // No Content-Type header is set, unlike bytes(), json() and text().
    Answer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

ScriptedServer::Answer ScriptedServer::Answer::redirect(const QByteArray &location, int status)
{
    // Only a Location header and no body.
    Answer answer;
    answer.status = status;
    answer.headers = {{"Location", location}};
    return answer;
}

ScriptedServer::Answer ScriptedServer::Answer::inChunks(const QList<Chunk> &chunks,
                                                        bool contentLength)
{
    Answer answer;
    answer.chunks = chunks;
    answer.contentLength = contentLength;
    return answer;
}

ScriptedServer::Answer ScriptedServer::Answer::stream(qint64 size, Generator generator)
{
    // Starting from bytes() gives the stream an application/octet-stream Content-Type; a
    // streamSize of 0 or more marks the body as streamed.
    Answer answer = bytes({});
    answer.streamSize = size;
    answer.generator = std::move(generator);
    return answer;
}

ScriptedServer::Answer ScriptedServer::Answer::pattern(qint64 size)
{
    // The generator ignores the total, so pattern(100000) is asked for offsets 0 and 65536, and
    // the second 64 KiB piece is cut to 34464 bytes.
    return stream(size, [](qint64 offset) { return patternBytes(offset, kPatternPiece); });
}

ScriptedServer::Answer ScriptedServer::Answer::truncated(const QByteArray &body,
                                                         qint64 declaredLength)
{
    Answer answer = bytes(body);
    // With contentLength false, this header is the only length sent: a 10-byte body with
    // declaredLength 100 announces 100 bytes and delivers 10.
    answer.headers.append({"Content-Length", QByteArray::number(declaredLength)});
    answer.contentLength = false;
    return answer;
}

ScriptedServer::Answer ScriptedServer::Answer::noAnswer()
{
    Answer answer;
    answer.never = true;
    return answer;
}

ScriptedServer::Answer ScriptedServer::Answer::dropConnection()
{
    Answer answer;
    answer.drop = true;
    return answer;
}

ScriptedServer::Answer ScriptedServer::Answer::withHeader(const QByteArray &name,
                                                          const QByteArray &value) const
{
    // Each with* helper returns a modified copy, so several variants can be derived from one base
    // answer.
    Answer answer = *this;
    answer.headers.append({name, value});
    return answer;
}

ScriptedServer::Answer ScriptedServer::Answer::withDelay(int ms) const
{
    Answer answer = *this;
    answer.delayMs = ms;
    return answer;
}

ScriptedServer::Answer ScriptedServer::Answer::withRanges() const
{
    Answer answer = *this;
    answer.acceptRanges = true;
    return answer;
}

QByteArray ScriptedServer::Request::header(const QByteArray &name) const
{
    return headerValue(headers, name);
}

bool ScriptedServer::Request::hasHeader(const QByteArray &name) const
{
    return hasHeaderNamed(headers, name);
}

// ---------------------------------------------------------------------------------------------
// Listener: hands every accepted socket descriptor to the server, so TLS can start at once.

class ScriptedServer::Listener final : public QTcpServer
{
public:
    explicit Listener(ScriptedServer *owner) : m_owner(owner) {}

protected:
    void incomingConnection(qintptr socketDescriptor) override
    {
        // Overriding incomingConnection keeps QTcpServer from wrapping the descriptor itself, so
        // accept() can choose the socket type.
        m_owner->accept(socketDescriptor);
    }

private:
    ScriptedServer *m_owner;
};

// ---------------------------------------------------------------------------------------------
// ScriptedServer

ScriptedServer::ScriptedServer(QObject *parent) : QObject(parent)
{
    // Registration lets Request travel through queued connections and be stored by QSignalSpy for
    // requestReceived.
    qRegisterMetaType<ScriptedServer::Request>();
}

ScriptedServer::~ScriptedServer()
{
    if (m_listener) {
        // The listener stops first, so no new connection arrives while the existing ones are
        // deleted.
        m_listener->close();
    }
    // Deleted here, while the server's members still exist, including those already
    // waiting for a deferred delete.
    qDeleteAll(std::exchange(m_connections, {}));
}

bool ScriptedServer::listen(bool tls)
{
    close();
    m_tls = tls;
    m_listener = std::make_unique<Listener>(this);
    // Port 0 lets the system pick a free port; it is kept in m_port for reopen().
    if (!m_listener->listen(QHostAddress::LocalHost, 0)) {
        return false;
    }
    m_port = m_listener->serverPort();
    // Plain http, or TLS outside Wine, succeeds here; under Wine with TLS the result is the
    // relay's.
    return !(tls && underWine()) || listenThroughRelay();
}

// Wine's Schannel cannot accept TLS connections (it has no server side), so under Wine the test
// https server is the relay (tools/tls_relay, NUVORA_TLS_RELAY=host:port) in front of this one
// serving plain http; the client side, the one the program uses, is still Wine's Schannel.
bool ScriptedServer::listenThroughRelay()
{
    const QByteArray relay = qgetenv("NUVORA_TLS_RELAY");
    const qsizetype colon = relay.lastIndexOf(':');
    if (colon < 0) {
        qWarning("ScriptedServer: https under Wine needs the relay (NUVORA_TLS_RELAY=host:port; "
                 "scripts/test-windows starts it)");
        return false;
    }
    m_relayControl = std::make_unique<QTcpSocket>();
    m_relayControl->connectToHost(QString::fromLatin1(relay.left(colon)),
                                  quint16(relay.mid(colon + 1).toUInt()));
    m_relayControl->write(QByteArray::number(m_listener->serverPort()) + '\n');
    // Waits until a whole reply line is buffered, or until a 10-second wait returns false; a
    // missing or non-numeric reply then reads as port 0.
    while (!m_relayControl->canReadLine() && m_relayControl->waitForReadyRead(10000)) {
    }
    m_relayPort = quint16(m_relayControl->readLine().trimmed().toUInt());
    if (m_relayPort == 0) {
        qWarning("ScriptedServer: the TLS relay at %s does not answer", relay.constData());
        return false;
    }
    return true;
}

bool ScriptedServer::reopen()
{
    // Already listening counts as success; m_port 0 means listen() never got a port.
    if (isListening()) {
        return true;
    }
    if (m_port == 0) {
        return false;
    }
    // m_tls keeps the value from the last listen().
    m_listener = std::make_unique<Listener>(this);
    return m_listener->listen(QHostAddress::LocalHost, m_port);
}

void ScriptedServer::close()
{
    if (m_listener) {
        m_listener->close();
    }
    m_relayControl.reset();
    m_relayPort = 0;
    // Deleted later: close() may be called from a handler inside one of them.
    for (Connection *connection : std::as_const(m_connections)) {
        // Connections already Gone went through connectionGone(), which schedules their deletion.
        if (!connection->isGone()) {
            connection->shutDown();
            connection->deleteLater();
        }
    }
}

bool ScriptedServer::isListening() const
{
    return m_listener && m_listener->isListening();
}

quint16 ScriptedServer::port() const
{
    if (m_relayPort != 0) {
        // Under Wine the relay's https port is the one clients must use.
        return m_relayPort;
    }
    return m_listener ? m_listener->serverPort() : 0;
}

QUrl ScriptedServer::baseUrl() const
{
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(m_tls ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

QUrl ScriptedServer::url(const QString &pathAndQuery) const
{
    // Plain concatenation keeps pathAndQuery exactly as written, so url("/api/x?y=1") becomes the
    // base URL followed by "/api/x?y=1".
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void ScriptedServer::on(const QString &path, const Answer &answer)
{
    onSequence(path, {answer});
}

void ScriptedServer::onSequence(const QString &path, const QList<Answer> &answers)
{
    Q_ASSERT(!answers.isEmpty());
    // Insertion replaces any earlier script for the path and restarts its sequence at the first
    // answer.
    m_scripts.insert(path, Script{answers, 0, {}});
}

void ScriptedServer::onHandler(const QString &path, Handler handler)
{
    m_scripts.insert(path, Script{{}, 0, std::move(handler)});
}

void ScriptedServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void ScriptedServer::clearScripts()
{
    m_scripts.clear();
    m_fallback = nullptr;
}

QList<ScriptedServer::Request> ScriptedServer::requests(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : m_log) {
        if (request.path == path) {
            matching.append(request);
        }
    }
    return matching;
}

int ScriptedServer::requestCount(const QString &path) const
{
    // Counts only exact matches of the path as sent, while answerFor() also tries the decoded
    // form.
    return int(std::count_if(m_log.begin(), m_log.end(),
                             [&](const Request &request) { return request.path == path; }));
}

int ScriptedServer::openConnections() const
{
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [](const Connection *connection) { return !connection->isGone(); }));
}

QSslCertificate ScriptedServer::testCaCertificate()
{
    return QSslCertificate(readResource(QStringLiteral(":/test_support/certs/ca.crt")));
}

QSslConfiguration ScriptedServer::clientSslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(testCaCertificate());
    return configuration;
}

QByteArray ScriptedServer::patternBytes(qint64 offset, qint64 length)
{
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    // The value starts at offset mod 251 and wraps: offset 500 yields 249, 250, 0, 1, ..., so any
    // slice matches its place in the whole body.
    int value = int(offset % 251);
    for (char &byte : bytes) {
        byte = char(value);
        if (++value == 251) {
            value = 0;
        }
    }
    return bytes;
}

ScriptedServer::Answer ScriptedServer::answerFor(const Request &request)
{
    auto it = m_scripts.find(request.path);
    if (it == m_scripts.end()) {
        // A request for "/a%20b" tries "/a%20b" first, then "/a b".
        it = m_scripts.find(QUrl::fromPercentEncoding(request.path.toLatin1()));
    }
    if (it == m_scripts.end()) {
        if (m_fallback) {
            const Handler fallback = m_fallback; // it may replace itself
            return fallback(request);
        }
        return Answer::text("no script for " + request.path.toUtf8() + '\n', 404);
    }
    if (it->handler) {
        // A copy, so the handler can replace or clear scripts without destroying the function that
        // is running.
        const Handler handler = it->handler;
        return handler(request);
    }
    // Clamped to the last answer: with answers {A, B}, requests get A, B, B, B; next keeps
    // counting past the end.
    const qsizetype index = std::min(it->next, it->answers.size() - 1);
    ++it->next;
    return it->answers[index];
}

void ScriptedServer::record(const Request &request)
{
    // The request is logged before the signal, so a slot already sees it in requests() and
    // requestCount().
    m_log.append(request);
    emit requestReceived(request);
}

void ScriptedServer::connectionGone(Connection *connection)
{
    // It leaves m_connections when it is destroyed.
    connection->deleteLater();
}

void ScriptedServer::accept(qintptr socketDescriptor)
{
    QTcpSocket *socket = nullptr;
    // Behind the relay, TLS ends at the relay, so this side gets plain sockets.
    if (m_tls && m_relayPort == 0) {
        auto *ssl = new QSslSocket;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(serverCertificate());
        configuration.setPrivateKey(serverKey());
        // The server asks no certificate from the client.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->setSslConfiguration(configuration);
        socket = ssl;
    } else {
        socket = new QTcpSocket;
    }
    // On failure the socket is deleted and the counter stays as it was.
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // Ids run 1, 2, ... and match Request::connection; the counter is never reset by close(), so
    // ids stay distinct across reopen().
    m_connections.append(new Connection(this, socket, ++m_connectionCount));
    if (auto *ssl = qobject_cast<QSslSocket *>(socket)) {
        ssl->startServerEncryption();
    }
}
