#pragma once

#include <QFuture>
#include <QPromise>
#include <functional>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

// Runs a coroutine once and lets any number of callers await its one result. Callers that
// arrive after it finished get the kept result at once; nobody restarts the work.
template <typename T>
class SharedTask
{
public:
    using Work = std::function<QCoro::Task<T>()>;

    bool started() const { return m_future.has_value(); }
    bool finished() const { return m_future && m_future->isFinished(); }

    // Starts the work unless it already started; always returns the one shared future.
    QFuture<T> start(Work work)
    {
        if (!m_future) {
            // Kept before the work runs: work that finishes a step at once may reach a caller
            // that asks again, which must join this run rather than start another.
            auto promise = std::make_shared<QPromise<T>>();
            m_future = promise->future();
            promise->start();
            drive(std::move(work), promise);
        }
        return *m_future;
    }

    // A template, so callers never build a std::function inside their co_await expression:
    // GCC 12 destroys such temporaries twice.
    template <typename F>
    QCoro::Task<T> await(F &&work)
    {
        return awaitFuture(start(Work(std::forward<F>(work))));
    }

    void reset() { m_future.reset(); }

    static QCoro::Task<T> awaitFuture(QFuture<T> future)
    {
        if constexpr (std::is_void_v<T>) {
            co_await future;
        } else {
            co_return co_await future;
        }
    }

    // Starts the work and hands out its future, without keeping it.
    static QFuture<T> launch(Work work)
    {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        drive(std::move(work), promise);
        return future;
    }

private:
    // Parameters, not captures: they live in the coroutine frame for the whole run.
    static QCoro::Task<> drive(Work work, std::shared_ptr<QPromise<T>> promise)
    {
        if constexpr (std::is_void_v<T>) {
            co_await work();
        } else {
            promise->addResult(co_await work());
        }
        promise->finish();
    }

    std::optional<QFuture<T>> m_future;
};
