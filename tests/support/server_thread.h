#pragma once

#include "scripted_server.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>
#include <functional>

// A local HTTPS server in its own thread, as a real one lives on another machine: its work
// does not count against the app's event loop. `setup` scripts its answers.
class ServerThread final : public QThread
{
public:
    explicit ServerThread(std::function<void(ScriptedServer &)> setup) : m_setup(std::move(setup))
    {
    }

    // The server's base address, once it listens.
    QUrl waitForUrl()
    {
        QMutexLocker lock(&m_mutex);
        while (m_url.isEmpty()) {
            m_ready.wait(&m_mutex);
        }
        return m_url;
    }

protected:
    void run() override
    {
        ScriptedServer server;
        server.listen(true);
        m_setup(server);
        {
            QMutexLocker lock(&m_mutex);
            m_url = server.url(QStringLiteral("/"));
            m_ready.wakeAll();
        }
        exec();
    }

private:
    std::function<void(ScriptedServer &)> m_setup;
    QMutex m_mutex;
    QWaitCondition m_ready;
    QUrl m_url;
};
