#pragma once

#include "platform/notifier.h"

#include <QString>
#include <qcoro/qcorotask.h>

// Raised by one each time a registry is applied.
CounterNotifier &keltoRegistryVersion();

// Applies a registry text to the catalogue; false leaves the catalogue untouched.
bool applyKeltoRegistry(const QString &text);

// One fetch of the registry from the server; applies and caches it on success.
QCoro::Task<bool> fetchKeltoRegistry();

// Fetches at most once per run unless forced; concurrent callers share one request.
QCoro::Task<bool> refreshKeltoRegistry(bool force = false);

// Applies the cached registry once per run, then starts the background refreshes.
QCoro::Task<> ensureKeltoRegistry();

// Test seam: forget everything this run learned (catalogue, cache flag, fetch results).
void resetKeltoRegistryForTest();
