// Serves https in front of plain-http test servers, for tests run under Wine: Wine's Schannel has
// no server side (it cannot accept a TLS connection), while its client side is what the Windows
// program uses and is what the tests check.
//
//   tls_relay [--port N]     control port on 127.0.0.1 (default 8788; 0: a free one), printed
//
// A test server connects to the control port and sends the port it listens on in plain http
// ("PORT\n"); the relay answers with the port of a new https front ("PORT\n") that serves the
// test certificate and relays each connection, byte for byte, to a connection of its own to the
// test server. The front closes when the control connection does.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

namespace {

// Flow control: a side is read only while the other has less than this waiting to be sent, so a
// test of bounded buffering sees the client's pace through the relay.
constexpr qint64 kWindow = 64 * 1024;

QByteArray readCertFile(const char *name)
{
    QFile file(QStringLiteral(TLS_RELAY_CERT_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("tls_relay: cannot read %s", qPrintable(file.fileName()));
    }
    return file.readAll();
}

// One client connection and its twin to the test server; each side's close closes the other
// once what it sent has been passed on.
class Pipe : public QObject
{
public:
    Pipe(QSslSocket *client, quint16 backendPort, QObject *parent)
        : QObject(parent), m_client(client), m_backend(new QTcpSocket(this))
    {
        m_client->setParent(this);
        m_client->setReadBufferSize(kWindow);
        m_backend->setReadBufferSize(kWindow);
        connect(m_client, &QSslSocket::encrypted, this, [this, backendPort] {
            m_backend->connectToHost(QHostAddress::LocalHost, backendPort);
        });
        connect(m_backend, &QTcpSocket::connected, this, &Pipe::pump);
        connect(m_client, &QSslSocket::readyRead, this, &Pipe::pump);
        connect(m_backend, &QTcpSocket::readyRead, this, &Pipe::pump);
        connect(m_client, &QSslSocket::encryptedBytesWritten, this, &Pipe::pump);
        connect(m_backend, &QTcpSocket::bytesWritten, this, &Pipe::pump);
        connect(m_client, &QSslSocket::disconnected, this, &Pipe::pump);
        connect(m_backend, &QTcpSocket::disconnected, this, &Pipe::pump);
        connect(m_client, &QSslSocket::errorOccurred, this, &Pipe::pump);
        connect(m_backend, &QTcpSocket::errorOccurred, this, &Pipe::pump);
    }

private:
    static qint64 waiting(QTcpSocket *socket)
    {
        auto *ssl = qobject_cast<QSslSocket *>(socket);
        return socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0);
    }

    static void move(QTcpSocket *from, QTcpSocket *to)
    {
        while (from->bytesAvailable() > 0 && waiting(to) < kWindow) {
            to->write(from->read(kWindow - waiting(to)));
        }
    }

    void pump()
    {
        const bool backendUp = m_backend->state() == QAbstractSocket::ConnectedState;
        if (backendUp) {
            move(m_client, m_backend);
            move(m_backend, m_client);
        }
        const bool clientGone = m_client->state() == QAbstractSocket::UnconnectedState;
        const bool backendGone =
            m_backend->state() == QAbstractSocket::UnconnectedState &&
            (m_backendSeen || m_backend->error() != QAbstractSocket::UnknownSocketError);
        m_backendSeen = m_backendSeen || backendUp;
        if (clientGone && m_client->bytesAvailable() == 0) {
            if (m_backend->state() != QAbstractSocket::UnconnectedState) {
                m_backend->disconnectFromHost();
            }
            deleteLater();
        } else if (backendGone && m_backend->bytesAvailable() == 0) {
            m_client->disconnectFromHost();
        }
    }

    QSslSocket *m_client;
    QTcpSocket *m_backend;
    bool m_backendSeen = false;
};

// The https front of one test server, alive while its control connection is.
class Front : public QTcpServer
{
public:
    Front(QTcpSocket *control, quint16 backendPort)
        : QTcpServer(control), m_backendPort(backendPort)
    {
        m_configuration = QSslConfiguration::defaultConfiguration();
        m_configuration.setLocalCertificate(QSslCertificate(readCertFile("server.crt")));
        m_configuration.setPrivateKey(QSslKey(readCertFile("server.key"), QSsl::Ec));
        m_configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *client = new QSslSocket;
        client->setSslConfiguration(m_configuration);
        if (!client->setSocketDescriptor(descriptor)) {
            delete client;
            return;
        }
        new Pipe(client, m_backendPort, this);
        client->startServerEncryption();
    }

private:
    quint16 m_backendPort;
    QSslConfiguration m_configuration;
};

void serveControl(QTcpSocket *control)
{
    QObject::connect(control, &QTcpSocket::disconnected, control, &QObject::deleteLater);
    QObject::connect(control, &QTcpSocket::readyRead, control, [control] {
        if (!control->canReadLine()) {
            return;
        }
        bool ok = false;
        const uint port = control->readLine().trimmed().toUInt(&ok);
        auto *front = ok && port > 0 && port < 65536 ? new Front(control, quint16(port)) : nullptr;
        if (!front || !front->listen(QHostAddress::LocalHost, 0)) {
            control->write("0\n");
            control->disconnectFromHost();
            return;
        }
        control->write(QByteArray::number(front->serverPort()) + '\n');
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Control port."),
                                        QStringLiteral("port"), QStringLiteral("8788"));
    parser.addOption(portOption);
    parser.process(app);

    QTcpServer control;
    QObject::connect(&control, &QTcpServer::newConnection, &control, [&control] {
        while (QTcpSocket *socket = control.nextPendingConnection()) {
            serveControl(socket);
        }
    });
    if (!control.listen(QHostAddress::LocalHost, quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "tls_relay: cannot listen: %s\n", qPrintable(control.errorString()));
        return 1;
    }
    std::printf("%u\n", unsigned(control.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
