#pragma once

#include "platform/clock.h"
#include "platform/link_opener.h"
#include "platform/preferences.h"
#include "platform/processes.h"

#include <QTemporaryDir>
#include <QUrl>

// A fresh app for one test: in-memory preferences, folders under a temporary directory, a
// recording link opener and process starter, a fixed clock, the English language and the
// built-in catalogue. Everything it registered is dropped again when it goes.
class AppFixture
{
public:
    AppFixture();
    ~AppFixture();

    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    // Points every platform address at a test server.
    void useServer(const QUrl &baseUrl);

    QString root() const { return m_dir.path(); }

    MemoryPreferences &prefs;
    RecordingLinkOpener &links;
    RecordingProcesses &processes;
    FixedClock &clock;

private:
    QTemporaryDir m_dir;
};
