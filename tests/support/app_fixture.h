#pragma once

#include "platform/caches.h"
#include "platform/clock.h"
#include "platform/link_opener.h"
#include "platform/preferences.h"
#include "platform/processes.h"

#include <QTemporaryDir>
#include <QUrl>
#include <memory>

class ScriptedServer;

// A fresh app for one test: in-memory preferences and caches, folders under a temporary directory,
// a recording link opener and process starter, a fixed clock, the English language and the built-in
// catalogue. Everything it registered is dropped again when it goes.
class AppFixture
{
public:
    AppFixture();
    ~AppFixture();

    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    // Points every platform address at a test server.
    void useServer(const QUrl &baseUrl);

    // A scripted server on 127.0.0.1 (HTTPS with `tls`) that every platform address points at;
    // the fixture owns it and drops it first when it goes. Later calls give the same server.
    ScriptedServer &serve(bool tls = false);

    QString root() const { return m_dir.path(); }

    MemoryPreferences &prefs;
    MemoryCaches &caches;
    RecordingLinkOpener &links;
    RecordingProcesses &processes;
    FixedClock &clock;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedServer> m_server;
};
