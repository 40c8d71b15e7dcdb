#include "platform/lifecycle.h"

#include "platform/module_state.h"

#include "platform/shared_task.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QPromise>
#include <memory>
#include <utility>

namespace lifecycle {
namespace {

struct Hook
{
    ExitHook run;
    QPointer<QObject> owner;
    bool owned = false;
};

struct Waiting
{
    std::function<void()> work;
    QPointer<QObject> owner;
};

struct State
{
    QList<Hook> hooks;
    SharedTask<bool> exit;
    // The hold on work and requests: none, or the promise whose end releases them.
    std::shared_ptr<QPromise<void>> firstFrameHold;
    QList<Waiting> afterFirstFrame;
};

State &state()
{
    static State instance;
    return instance;
}

QCoro::Task<bool> runHooks()
{
    const QList<Hook> hooks = state().hooks;
    for (const Hook &hook : hooks) {
        if (hook.owned && !hook.owner) {
            continue;
        }
        try {
            co_await hook.run();
        } catch (...) {
            // One failing hook must not keep the window open.
        }
    }
    co_return true;
}

} // namespace

void addExitHook(ExitHook hook, QObject *owner)
{
    state().hooks.append({std::move(hook), owner, owner != nullptr});
}

QCoro::Task<bool> requestExit()
{
    co_return co_await state().exit.await(runHooks);
}

void holdUntilFirstFrame()
{
    if (!state().firstFrameHold) {
        state().firstFrameHold = std::make_shared<QPromise<void>>();
        state().firstFrameHold->start();
    }
}

void afterFirstFrame(std::function<void()> work, QObject *owner)
{
    if (!state().firstFrameHold) {
        work();
        return;
    }
    state().afterFirstFrame.append({std::move(work), owner});
}

std::optional<QFuture<void>> firstFrameWait()
{
    if (!state().firstFrameHold) {
        return std::nullopt;
    }
    return state().firstFrameHold->future();
}

void firstFrameShown()
{
    State &current = state();
    const QList<Waiting> waiting = std::exchange(current.afterFirstFrame, {});
    if (const std::shared_ptr<QPromise<void>> hold = std::exchange(current.firstFrameHold, {})) {
        hold->finish();
    }
    if (waiting.isEmpty()) {
        return;
    }
    // From the event loop: the frame is reported on the screen before this work starts.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [waiting] {
            for (const Waiting &entry : waiting) {
                if (entry.owner) {
                    entry.work();
                }
            }
        },
        Qt::QueuedConnection);
}

void resetForTest()
{
    // Requests still held go on (their client decides whether they may); queued work is dropped.
    if (const std::shared_ptr<QPromise<void>> hold = state().firstFrameHold) {
        hold->finish();
    }
    state() = State{};
}

namespace {
const moduleState::ResetRegistration kReset{&resetForTest};
}

} // namespace lifecycle
