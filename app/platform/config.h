#pragma once

#include <QString>

// The platform server's base address (scheme and host, no trailing slash).
QString platformBaseUrl();

// This build's number: minutes since 2026-01-01 00:00 UTC. A development build installed by
// the local update demo reads it from "development-build.txt" beside the program, which the
// demo's archive carries, so the restarted hub is the build that was offered.
qint64 ownBuild();

// Test seam: point the app at a test server.
void setPlatformBaseUrlForTest(const QString &url);
