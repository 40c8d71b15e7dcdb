#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

constexpr int kConnectMs = 500;
constexpr int kRetryMs = 100;

QString serverNameFor(const QString &folder)
{
#ifdef Q_OS_WIN
    // Pipe names are machine-wide: the per-user folder makes this one the user's own.
    const QByteArray key = QCryptographicHash::hash(QDir::cleanPath(folder).toLower().toUtf8(),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(24);
    return QStringLiteral("nuvora-hub-") + QString::fromLatin1(key);
#else
    // A full path: the socket lives in the user's own folder, not in the shared /tmp.
    return folder + QStringLiteral("/nuvora-hub.socket");
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(folder), m_lockPath(folder + QStringLiteral("/nuvora-hub.lock")),
      m_serverName(serverNameFor(folder)), m_lock(m_lockPath)
{
    QDir().mkpath(folder);
}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        m_server->close();
    }
}

QString SingleInstance::defaultFolder()
{
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

SingleInstance::Claim SingleInstance::claim(int patienceMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (m_lock.tryLock(0)) {
            listen();
            return Claim::First;
        }
        // Only a lock that someone holds is worth waiting for.
        if (m_lock.error() != QLockFile::LockFailedError) {
            return Claim::Unwritable;
        }
        if (forward()) {
            return Claim::Forwarded;
        }
        // The holder may be a hub between taking the lock and listening, or one that is just
        // ending: look again for a moment before giving up.
        if (waited.elapsed() >= patienceMs) {
            return Claim::Busy;
        }
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket left behind belongs to a hub that is gone.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        return false; // still the one hub; later starts then end as "busy"
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            emit activationRequested();
        }
    });
    return true;
}

bool SingleInstance::forward()
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kConnectMs)) {
        return false;
    }
    socket.write("show\n");
    socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return true;
}
