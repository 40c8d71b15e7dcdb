#pragma once

#include <QFuture>
#include <QImage>
#include <QPromise>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

// Runs work that must not hold the window (decoding a picture, painting a large image, parsing
// a large cache) on a pool thread; the awaiting coroutine goes on in its own thread with the
// result.
template <typename T>
QCoro::Task<T> onPool(std::function<T()> work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    co_return co_await future;
}

QCoro::Task<QImage> imageOnPool(std::function<QImage()> work);
