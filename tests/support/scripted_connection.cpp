/*
 * Serves one client connection of the scripted HTTP/1.1 server: it buffers incoming bytes, parses
 * a request head and its body (length-delimited or chunked), records the request with the server,
 * asks the server for an Answer and writes it back. States run Head, then Body or ChunkedBody,
 * then Answering, and back to Head for keep-alive, or to Closing or Gone. One single-shot timer
 * with one pending action drives every delay and pause. Streamed bodies are produced piece by
 * piece only while the socket's unsent output stays under a cap, and resume from bytesWritten.
 */
#include "scripted_connection_p.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>

using namespace scripted_http;

namespace {

// Streamed bodies are produced only while less than this is waiting in the socket.
constexpr qint64 kMaxPendingOutput = 1024 * 1024;
// A head that grows past this without its ending blank line is answered with 431.
constexpr qsizetype kMaxHeadSize = 64 * 1024;

struct Phrase
{
    int status;
    const char *text;
};

constexpr Phrase kPhrases[] = {
    {100, "Continue"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {204, "No Content"},
    {206, "Partial Content"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {413, "Content Too Large"},
    {422, "Unprocessable Content"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
};

} // namespace

namespace scripted_http {

// Linear search of kPhrases; a status not listed, such as 418, gets the word "Status".
QByteArray reasonPhrase(int status)
{
    for (const Phrase &phrase : kPhrases) {
        if (phrase.status == status) {
            return phrase.text;
        }
    }
    return "Status";
}

// Case-insensitive and the first match wins; an absent header and one with an empty value both
// give an empty array.
QByteArray headerValue(const QList<ScriptedServer::Header> &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return header.second;
        }
    }
    return {};
}

bool hasHeaderNamed(const QList<ScriptedServer::Header> &headers, const QByteArray &name)
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto &header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Splits a comma list and compares trimmed parts case-insensitively: "Upgrade, Close" contains
// "close".
bool containsToken(const QByteArray &value, const QByteArray &token)
{
    const QList<QByteArray> parts = value.split(',');
    return std::any_of(parts.begin(), parts.end(), [&](const QByteArray &part) {
        return part.trimmed().compare(token, Qt::CaseInsensitive) == 0;
    });
}

} // namespace scripted_http

// The connection is a child of the server and the socket a child of the connection, so each goes
// with its owner.
ScriptedServer::Connection::Connection(ScriptedServer *server, QTcpSocket *socket, int id)
    : QObject(server), m_server(server), m_socket(socket), m_id(id)
{
    m_socket->setParent(this);
    m_timer.setSingleShot(true);
    // The action is moved out before it runs, so an action that schedules the next step through
    // after() is not wiped afterwards.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        auto action = std::move(m_timerAction);
        m_timerAction = nullptr;
        if (action) {
            action();
        }
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
    // Queued: the socket may report its end from inside our own write or flush, and must not
    // be aborted while it is still in that call.
    connect(m_socket, &QTcpSocket::disconnected, this, &Connection::gone, Qt::QueuedConnection);
    connect(
        m_socket, &QTcpSocket::errorOccurred, this,
        [this] {
            if (m_socket->state() == QAbstractSocket::UnconnectedState) {
                gone();
            }
        },
        Qt::QueuedConnection);
    // Refills a streamed body as the socket drains; with TLS the encrypted buffer also counts in
    // pendingOutput, so its progress triggers a refill too.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &Connection::pumpStream);
    if (auto *ssl = qobject_cast<QSslSocket *>(m_socket)) {
        connect(ssl, &QSslSocket::encryptedBytesWritten, this, &Connection::pumpStream);
    }
}

ScriptedServer::Connection::~Connection()
{
    shutDown();
    m_server->m_connections.removeOne(this);
}

void ScriptedServer::Connection::shutDown()
{
    m_state = State::Gone;
    m_streaming = false;
    m_timer.stop();
    m_timerAction = nullptr;
    // Signals are cut before abort, so the abort's own disconnected or error signals never reach
    // gone.
    m_socket->disconnect(this);
    m_socket->abort();
}

void ScriptedServer::Connection::gone()
{
    // Both disconnected and errorOccurred can arrive; only the first one shuts down and tells the
    // server.
    if (m_state == State::Gone) {
        return;
    }
    shutDown();
    m_server->connectionGone(this);
}

void ScriptedServer::Connection::onReadyRead()
{
    m_in += m_socket->readAll();
    parse();
}

void ScriptedServer::Connection::parse()
{
    if (m_state == State::Head) {
        // The head ends at the first empty line; bare LF line ends are tolerated.
        const qsizetype lf = m_in.indexOf("\n\n");
        const qsizetype crlf = m_in.indexOf("\n\r\n");
        const bool crlfFirst = crlf >= 0 && (lf < 0 || crlf < lf);
        const qsizetype end = crlfFirst ? crlf : lf;
        if (end < 0) {
            if (m_in.size() > kMaxHeadSize) {
                fail(431);
            }
            return;
        }
        const QByteArray head = m_in.left(end);
        m_in.remove(0, end + (crlfFirst ? 3 : 2));
        if (!parseHead(head)) {
            fail(400);
            return;
        }
    }
    // Runs in the same call as the head, so body bytes that came with the head are taken at once.
    if (m_state == State::Body) {
        const qint64 take = std::min<qint64>(m_bodyLeft, m_in.size());
        m_request.body += m_in.left(take);
        m_in.remove(0, take);
        m_bodyLeft -= take;
        if (m_bodyLeft > 0) {
            return;
        }
        completeRequest();
    } else if (m_state == State::ChunkedBody) {
        if (readChunkedBody()) {
            completeRequest();
        }
    }
}

bool ScriptedServer::Connection::parseHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    // Trimming removes the "\r" left from the CRLF line end.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        return false;
    }
    m_request = Request{};
    m_request.connection = m_id;
    m_request.method = requestLine[0];
    m_request.target = requestLine[1];

    QByteArray target = m_request.target;
    if (!target.startsWith('/')) {
        // Absolute form, as sent to proxies.
        const QUrl url = QUrl::fromEncoded(target);
        target = url.path(QUrl::FullyEncoded).toLatin1();
        if (url.hasQuery()) {
            target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
        }
    }
    const qsizetype question = target.indexOf('?');
    m_request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
    if (question >= 0) {
        m_request.query = QUrlQuery(QString::fromLatin1(target.mid(question + 1)));
    }

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            return false;
        }
        m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    const QByteArray connection = m_request.header("Connection");
    // HTTP/1.0 closes unless the client asks for keep-alive; 1.1 keeps the connection unless it
    // says close.
    m_clientWantsClose = requestLine[2] == "HTTP/1.0" ? !containsToken(connection, "keep-alive")
                                                      : containsToken(connection, "close");

    if (containsToken(m_request.header("Expect"), "100-continue")) {
        // Answered at once so a client waiting for permission sends its body.
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    if (containsToken(m_request.header("Transfer-Encoding"), "chunked")) {
        m_state = State::ChunkedBody;
        // -1 means a chunk-size line is expected next.
        m_chunkLeft = -1;
        m_inTrailer = false;
        return true;
    }
    bool ok = true;
    const QByteArray length = m_request.header("Content-Length");
    // No Content-Length means an empty body; a non-numeric or negative value makes the head
    // invalid, giving 400.
    m_bodyLeft = length.isEmpty() ? 0 : length.toLongLong(&ok);
    m_state = State::Body;
    return ok && m_bodyLeft >= 0;
}

// Returns true once the whole chunked body (and its trailer) has arrived.
bool ScriptedServer::Connection::readChunkedBody()
{
    // m_chunkLeft above 0 is data still owed, -2 the CRLF after data, -1 a size line; after the
    // zero chunk, trailer lines are skipped up to an empty one. "4\r\nWiki\r\n0\r\n\r\n" gives
    // body "Wiki" and true.
    for (;;) {
        if (m_chunkLeft > 0) {
            const qint64 take = std::min<qint64>(m_chunkLeft, m_in.size());
            m_request.body += m_in.left(take);
            m_in.remove(0, take);
            m_chunkLeft -= take;
            if (m_chunkLeft > 0) {
                return false;
            }
            m_chunkLeft = -2; // the CRLF after the data
        }
        const qsizetype eol = m_in.indexOf("\r\n");
        if (eol < 0) {
            return false;
        }
        const QByteArray line = m_in.left(eol);
        m_in.remove(0, eol + 2);
        if (m_inTrailer) {
            if (line.isEmpty()) {
                return true;
            }
        } else if (m_chunkLeft == -2) {
            m_chunkLeft = -1;
        } else {
            bool ok = false;
            // Chunk extensions after ';' are dropped and the size is read as hexadecimal.
            const qint64 size = line.split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail(400);
                return false;
            }
            if (size == 0) {
                m_inTrailer = true;
            } else {
                m_chunkLeft = size;
            }
        }
    }
}

void ScriptedServer::Connection::completeRequest()
{
    m_state = State::Answering;
    // record and answerFor reach server code that may delete or close this connection; the
    // QPointer and the state check stop the answer in either case.
    QPointer<Connection> self(this);
    m_server->record(m_request);
    if (!self || m_state == State::Gone) {
        return;
    }
    const Answer answer = m_server->answerFor(m_request);
    if (!self || m_state == State::Gone) {
        return;
    }
    startAnswer(answer);
}

void ScriptedServer::Connection::startAnswer(const Answer &answer)
{
    m_answer = answer;
    m_streamStart = 0;
    // A negative streamSize means the answer is not streamed, which leaves an empty stream range.
    m_streamEnd = std::max<qint64>(0, answer.streamSize);
    if (answer.acceptRanges) {
        applyRange();
    }
    // Such an answer is never sent: the connection stays open and silent.
    if (answer.never) {
        return;
    }
    after(answer.delayMs, [this] {
        // A dropped answer closes the connection without writing any status.
        if (m_answer.drop) {
            m_state = State::Closing;
            m_socket->disconnectFromHost();
        } else {
            sendHead();
        }
    });
}

void ScriptedServer::Connection::applyRange()
{
    Answer &a = m_answer;
    a.headers.append(Header("Accept-Ranges", "bytes"));
    const QByteArray range = m_request.header("Range").trimmed();
    // Only a single range on a 200 answer is honoured; anything else sends the whole body.
    if (a.status != 200 || !range.startsWith("bytes=") || range.contains(',')) {
        return;
    }
    const QByteArray ifRange = m_request.header("If-Range");
    // An If-Range matching neither the ETag nor the Last-Modified header sends the whole body.
    if (!ifRange.isEmpty() && ifRange != headerValue(a.headers, "ETag") &&
        ifRange != headerValue(a.headers, "Last-Modified")) {
        return; // the file changed since: the whole of it
    }
    const bool streamed = a.streamSize >= 0;
    QByteArray whole;
    if (!streamed) {
        for (const Chunk &chunk : std::as_const(a.chunks)) {
            whole += chunk.bytes;
        }
        if (a.chunks.isEmpty()) {
            whole = a.body;
        }
    }
    const qint64 total = streamed ? a.streamSize : whole.size();
    const QList<QByteArray> span = range.mid(6).split('-');
    bool startOk = false;
    const qint64 start = span.value(0).toLongLong(&startOk);
    // An open end means up to the last byte: "bytes=500-" of 1000 bytes is 500-999. A suffix form
    // such as "bytes=-500" has no start and is ignored.
    bool endOk = span.value(1).isEmpty();
    qint64 end = endOk ? total - 1 : span.value(1).toLongLong(&endOk);
    if (span.size() != 2 || !startOk || !endOk || start < 0 || (end < start && start < total)) {
        return;
    }
    if (start >= total) {
        a.status = 416;
        a.headers.append(Header("Content-Range", "bytes */" + QByteArray::number(total)));
        a.body.clear();
        a.chunks.clear();
        a.streamSize = -1;
        return;
    }
    // The end is clamped: "bytes=900-5000" of 1000 bytes becomes 206 with "bytes 900-999/1000" and
    // 100 body bytes.
    end = std::min(end, total - 1);
    a.status = 206;
    a.headers.append(Header("Content-Range", "bytes " + QByteArray::number(start) + '-' +
                                                 QByteArray::number(end) + '/' +
                                                 QByteArray::number(total)));
    if (streamed) {
        m_streamStart = start;
        m_streamEnd = end + 1;
    } else {
        a.body = whole.mid(start, end - start + 1);
        a.chunks.clear();
    }
}

void ScriptedServer::Connection::sendHead()
{
    const Answer &a = m_answer;
    // HEAD, 1xx, 204 and 304 answers carry no body.
    m_sendBody =
        m_request.method != "HEAD" && a.status >= 200 && a.status != 204 && a.status != 304;
    m_streaming = false;
    m_streamOffset = m_streamStart;
    m_pieces.clear();
    qint64 length = 0;
    // A streamed answer's length is only its range; Content-Length for a 206 stream is the slice,
    // not the whole.
    if (a.streamSize >= 0) {
        length = m_streamEnd - m_streamStart;
    } else if (!a.chunks.isEmpty()) {
        m_pieces = a.chunks;
    } else if (!a.body.isEmpty()) {
        m_pieces = {Chunk{a.body, 0}};
    }
    for (const Chunk &piece : std::as_const(m_pieces)) {
        length += piece.bytes.size();
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' +
                      (a.reason.isEmpty() ? reasonPhrase(a.status) : a.reason) + "\r\n";
    for (const Header &header : a.headers) {
        head += header.first + ": " + header.second + "\r\n";
    }
    const bool bodyCanFollow = a.status >= 200 && a.status != 204 && a.status != 304;
    // Chunk framing applies only when a body is actually sent.
    m_chunkFraming = a.chunkedEncoding && m_sendBody;
    if (m_chunkFraming) {
        if (!hasHeaderNamed(a.headers, "Transfer-Encoding")) {
            head += "Transfer-Encoding: chunked\r\n";
        }
    } else if (a.contentLength && bodyCanFollow && !hasHeaderNamed(a.headers, "Content-Length")) {
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    // Without chunking or Content-Length the end of the body can only be signalled by closing, so
    // the connection closes after it.
    const bool lengthKnown = m_chunkFraming || a.contentLength || !m_sendBody;
    m_closeAfter = m_clientWantsClose || !lengthKnown ||
                   containsToken(headerValue(a.headers, "Connection"), "close");
    // A Connection header the answer set itself is left as it is.
    if (m_closeAfter && !hasHeaderNamed(a.headers, "Connection")) {
        head += "Connection: close\r\n";
    }
    head += "\r\n";
    m_socket->write(head);
    m_socket->flush();

    if (!m_sendBody) {
        finishAnswer();
        return;
    }
    // pauseAfterHeadMs puts a gap between the head and the first body bytes.
    after(a.pauseAfterHeadMs, [this] {
        if (m_answer.streamSize >= 0) {
            m_streaming = true;
            pumpStream();
        } else {
            sendPiece(0);
        }
    });
}

void ScriptedServer::Connection::sendPiece(qsizetype index)
{
    if (index >= m_pieces.size()) {
        finishAnswer();
        return;
    }
    // Each piece waits its own pauseMs before being written, and the next is scheduled only after
    // it.
    after(m_pieces[index].pauseMs, [this, index] {
        writeBody(m_pieces[index].bytes);
        sendPiece(index + 1);
    });
}

void ScriptedServer::Connection::writeBody(const QByteArray &bytes)
{
    // Once the client hung up, writes are skipped but sendPiece still steps on to finishAnswer.
    if (bytes.isEmpty() || m_socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    if (m_chunkFraming) {
        // The chunk size goes out in hexadecimal: 26 bytes gives "1a\r\n".
        m_socket->write(QByteArray::number(bytes.size(), 16) + "\r\n");
        m_socket->write(bytes);
        m_socket->write("\r\n");
    } else {
        m_socket->write(bytes);
    }
    m_socket->flush();
}

qint64 ScriptedServer::Connection::pendingOutput() const
{
    qint64 pending = m_socket->bytesToWrite();
    if (auto *ssl = qobject_cast<QSslSocket *>(m_socket)) {
        pending += ssl->encryptedBytesToWrite();
    }
    return pending;
}

void ScriptedServer::Connection::pumpStream()
{
    // A flush inside the loop can report written bytes and land here again: the running
    // loop goes on by itself, a nested one would write into the socket mid-flush.
    if (m_pumping) {
        return;
    }
    m_pumping = true;
    const auto done = qScopeGuard([this] { m_pumping = false; });
    const qint64 size = m_streamEnd;
    while (m_streaming && m_streamOffset < size && pendingOutput() < kMaxPendingOutput &&
           m_socket->state() == QAbstractSocket::ConnectedState) {
        // The generator gets the absolute offset and may return any length; at offset 900 with end
        // 1000 a 256-byte piece is cut to 100.
        QByteArray piece = m_answer.generator ? m_answer.generator(m_streamOffset) : QByteArray();
        if (piece.isEmpty()) {
            // The generator ran dry: end the body short, which only a close can say.
            m_streaming = false;
            closeAfterWriting();
            return;
        }
        piece.truncate(std::min<qint64>(piece.size(), size - m_streamOffset));
        m_streamOffset += piece.size();
        writeBody(piece);
    }
    // The loop may also stop for back-pressure; a later bytesWritten resumes it, and only reaching
    // the end finishes the answer.
    if (m_streaming && m_streamOffset >= size) {
        m_streaming = false;
        finishAnswer();
    }
}

void ScriptedServer::Connection::finishAnswer()
{
    if (m_chunkFraming) {
        // The zero-size chunk and the empty trailer end a chunked body.
        m_socket->write("0\r\n\r\n");
        m_socket->flush();
    }
    if (m_closeAfter) {
        closeAfterWriting();
        return;
    }
    // Ready for a pipelined next request on the same connection; its bytes already in m_in are
    // parsed by the queued call.
    m_state = State::Head;
    m_answer = Answer{};
    // Queued, so a pipelined next request never nests inside this one's call chain.
    QMetaObject::invokeMethod(this, &Connection::parse, Qt::QueuedConnection);
}

void ScriptedServer::Connection::closeAfterWriting()
{
    m_state = State::Closing;
    // Sends what is buffered, then closes.
    m_socket->disconnectFromHost();
}

void ScriptedServer::Connection::fail(int status)
{
    m_state = State::Closing;
    // A minimal answer with no body that tells the client the connection closes.
    m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    closeAfterWriting();
}

void ScriptedServer::Connection::after(int ms, std::function<void()> action)
{
    // A delay of zero or less runs the action now, inside this call; otherwise it replaces any
    // pending action and restarts the one timer.
    if (ms <= 0) {
        action();
        return;
    }
    m_timerAction = std::move(action);
    m_timer.start(ms);
}
