#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

// One hub per user. The first start holds a lock file in a per-user folder and listens on a
// per-user local socket; a later start finds the lock held, asks the running hub through the
// socket to bring its window forward, and ends. The update's installer takes the same lock
// while it swaps the install folder, so no hub starts (or runs) meanwhile.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        First,      // this process is the hub; later starts are reported by activationRequested
        Forwarded,  // another hub runs and was asked to come forward
        Busy,       // the lock is held but nobody answers: a hub starting, or an update installing
        Unwritable, // the lock cannot be made: the folder is missing, read-only or not ours
    };

    // `folder` holds the lock and (on Unix) the socket: defaultFolder() in the program.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Tries to become the one hub; waits at most about `patienceMs` for a hub that holds the
    // lock but is not yet listening.
    Claim claim(int patienceMs = 2000);

    QString lockPath() const { return m_lockPath; }
    QString folder() const { return m_folder; }
    QString serverName() const { return m_serverName; }

    // The per-user folder: the runtime folder on Unix ($XDG_RUNTIME_DIR), the temporary
    // folder on Windows.
    static QString defaultFolder();

signals:
    // A later start asked this hub to bring its window forward.
    void activationRequested();

private:
    bool listen();
    bool forward();

    QString m_folder;
    QString m_lockPath;
    QString m_serverName;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
};
