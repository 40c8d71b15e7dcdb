#pragma once

#include <QImage>
#include <functional>
#include <qcoro/qcorotask.h>

// Runs work that must not hold the window (decoding a picture, painting a large image) on a
// pool thread; the awaiting coroutine goes on in its own thread with the result.
QCoro::Task<QImage> imageOnPool(std::function<QImage()> work);
