#pragma once

#include "platform/caches.h"
#include "platform/config.h"
#include "platform/i18n.h"
#include "platform/preferences.h"
#include "platform/services.h"

#include <memory>

// Sets the app up to draw the same thing on every run: nothing remembered, no server (so the
// built-in catalogue and no placements), English. For the gallery and the repaint benchmark.
inline void useOfflineApp()
{
    services::setPrefs(std::make_unique<MemoryPreferences>());
    services::setCaches(std::make_unique<MemoryCaches>());
    setPlatformBaseUrlForTest(QStringLiteral("http://127.0.0.1:9"));
    initI18n();
}
