#pragma once

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The app's answer when the window is asked to close: every registered exit hook runs (the
// update's install-on-exit among them), then the answer is "exit".
namespace lifecycle {

using ExitHook = std::function<QCoro::Task<>()>;

// Registers a hook for this run; it is dropped when `owner` goes (none: kept for the run).
void addExitHook(ExitHook hook, QObject *owner = nullptr);

// Runs the hooks in the order they were added, each awaited; a hook that throws is skipped.
// Always ends in "exit" (true). Concurrent requests share one run.
QCoro::Task<bool> requestExit();

// Work that can wait for the app's first frame on the screen. From holdUntilFirstFrame() until
// firstFrameShown() it waits, then runs from the event loop, in the order given, unless its
// `owner` went meanwhile; with no hold on (tests, a frame already shown) it runs at once.
void holdUntilFirstFrame();
void afterFirstFrame(std::function<void()> work, QObject *owner);
void firstFrameShown();

// While the hold is on, what finishes when it ends (network requests wait on it); none
// otherwise.
std::optional<QFuture<void>> firstFrameWait();

// Test seam: forget every hook and any finished run.
void resetForTest();

} // namespace lifecycle
