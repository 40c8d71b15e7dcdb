#pragma once

#include "scripted_server.h"

#include <QTimer>

class QTcpSocket;

// HTTP details shared by the server and its connections.
namespace scripted_http {

QByteArray reasonPhrase(int status);
// The first header of that name (case-insensitive), or empty.
QByteArray headerValue(const QList<ScriptedServer::Header> &headers, const QByteArray &name);
bool hasHeaderNamed(const QList<ScriptedServer::Header> &headers, const QByteArray &name);
// Whether a comma-separated header value lists token (case-insensitive).
bool containsToken(const QByteArray &value, const QByteArray &token);

} // namespace scripted_http

class ScriptedServer::Connection final : public QObject
{
public:
    Connection(ScriptedServer *server, QTcpSocket *socket, int id);
    ~Connection() override;

    // Stops everything at once; the object is deleted by its owner.
    void shutDown();
    bool isGone() const { return m_state == State::Gone; }

private:
    enum class State { Head, Body, ChunkedBody, Answering, Closing, Gone };

    void onReadyRead();
    void parse();
    bool parseHead(const QByteArray &head);
    bool readChunkedBody();
    void completeRequest();
    void startAnswer(const Answer &answer);
    void applyRange();
    void sendHead();
    void sendPiece(qsizetype index);
    void writeBody(const QByteArray &bytes);
    void pumpStream();
    void finishAnswer();
    void closeAfterWriting();
    void fail(int status);
    void after(int ms, std::function<void()> action);
    qint64 pendingOutput() const;
    void gone();

    ScriptedServer *m_server;
    QTcpSocket *m_socket;
    int m_id;
    State m_state = State::Head;
    QByteArray m_in;
    Request m_request;
    qint64 m_bodyLeft = 0;
    qint64 m_chunkLeft = -1; // -1: a chunk-size line comes next
    bool m_inTrailer = false;
    bool m_clientWantsClose = false;

    Answer m_answer;
    bool m_sendBody = true;
    bool m_chunkFraming = false;
    bool m_closeAfter = false;
    QList<Chunk> m_pieces;
    bool m_streaming = false;
    qint64 m_streamOffset = 0;
    bool m_pumping = false;   // pumpStream() is running (a flush can call it again)
    qint64 m_streamStart = 0; // the slice of a streamed body this answer sends
    qint64 m_streamEnd = 0;

    QTimer m_timer;
    std::function<void()> m_timerAction;
};
