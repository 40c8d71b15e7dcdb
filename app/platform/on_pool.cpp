/*
 * A non-template entry point that runs image-producing work on the pool.
 */
#include "platform/on_pool.h"

QCoro::Task<QImage> imageOnPool(std::function<QImage()> work)
{
    return onPool<QImage>(std::move(work));
}
