#pragma once

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Runs a coroutine to completion from a plain test function by spinning the event loop.
// QCoro::waitFor has no time limit, so a hung task would hang the whole test run; these
// give up after timeoutMs, record a test failure and return a default value.
//
// Call them qualified (coro_test::waitFor): unqualified, argument-dependent lookup also
// finds QCoro::waitFor and the call is ambiguous.
namespace coro_test {

namespace detail {

template <typename T>
struct WaitState
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template <>
struct WaitState<void>
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
};

// Owns the task and shares the state, so a task that finishes after the wait gave up
// writes into live memory rather than into the waiter's old stack frame.
template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<WaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            state->value.emplace(co_await task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

template <typename T>
std::shared_ptr<WaitState<T>> run(QCoro::Task<T> &&task, int timeoutMs)
{
    auto state = std::make_shared<WaitState<T>>();
    drive<T>(std::move(task), state);
    if (!state->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &state->loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        state->loop.exec();
    }
    if (!state->done) {
        QTest::qFail(
            qPrintable(QStringLiteral("coroutine did not finish within %1 ms").arg(timeoutMs)),
            __FILE__, __LINE__);
    }
    if (state->error) {
        std::rethrow_exception(state->error);
    }
    return state;
}

} // namespace detail

// The task's result; on time-out a test failure is recorded and T{} is returned.
template <typename T>
T waitFor(QCoro::Task<T> &&task, int timeoutMs = 10000)
{
    auto state = detail::run(std::move(task), timeoutMs);
    return state->value ? std::move(*state->value) : T{};
}

// True when the task finished in time (a failure is recorded otherwise).
inline bool waitFor(QCoro::Task<void> &&task, int timeoutMs = 10000)
{
    return detail::run(std::move(task), timeoutMs)->done;
}

} // namespace coro_test
