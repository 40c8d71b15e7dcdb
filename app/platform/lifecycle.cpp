#include "lifecycle.h"

#include "platform/module_state.h"

#include "shared_task.h"

#include <QList>
#include <QPointer>

namespace lifecycle {
namespace {

struct Hook
{
    ExitHook run;
    QPointer<QObject> owner;
    bool owned = false;
};

struct State
{
    QList<Hook> hooks;
    SharedTask<bool> exit;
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

void resetForTest()
{
    state() = State{};
}

namespace {
const moduleState::ResetRegistration kReset{&resetForTest};
}

} // namespace lifecycle
