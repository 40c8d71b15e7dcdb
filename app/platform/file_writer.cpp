/*
 * Queues whole-file writes on a single-thread pool and keeps at most one not-yet-started write per
 * path in a mutex-guarded table. A new write of a path that is already queued swaps in its byte
 * producer and returns the same future. Otherwise it enqueues a task that later takes the entry
 * out, runs the producer, writes atomically, records success or failure for that path and then
 * fulfils the promise.
 */
#include "platform/file_writer.h"

#include "platform/atomic_file.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QSet>
#include <QThreadPool>
#include <memory>

namespace fileWriter {
namespace {

// A write of one path that has not started yet; newer writes replace its bytes.
struct Pending
{
    std::function<QByteArray()> bytes;
    // Held by pointer, so the entry taken out in writeNext keeps the one promise that every
    // coalesced caller waits on.
    std::shared_ptr<QPromise<bool>> promise;
    QFuture<bool> future;
};

struct Writer
{
    Writer()
    {
        // One thread: writes run in the order they were queued.
        pool.setMaxThreadCount(1);
    }
    ~Writer() { pool.waitForDone(); }

    QThreadPool pool;
    QMutex mutex;
    QHash<QString, Pending> pending;
    QSet<QString> failed;
};

Writer &writer()
{
    static Writer instance;
    return instance;
}

void writeNext(const QString &path)
{
    Writer &all = writer();
    Pending next;
    {
        QMutexLocker lock(&all.mutex);
        // Taking the entry out before writing means a write that arrives during this write queues
        // a new task instead of joining this one.
        next = all.pending.take(path);
    }
    const bool ok = writeFileAtomically(path, next.bytes());
    {
        QMutexLocker lock(&all.mutex);
        if (ok) {
            all.failed.remove(path);
        } else {
            all.failed.insert(path);
        }
    }
    next.promise->addResult(ok);
    next.promise->finish();
}

} // namespace

QFuture<bool> write(const QString &path, std::function<QByteArray()> bytes)
{
    Writer &all = writer();
    QMutexLocker lock(&all.mutex);
    if (const auto queued = all.pending.find(path); queued != all.pending.end()) {
        queued->bytes = std::move(bytes); // one write of the newest bytes serves both
        return queued->future;
    }
    Pending pending{std::move(bytes), std::make_shared<QPromise<bool>>(), {}};
    pending.future = pending.promise->future();
    pending.promise->start();
    QFuture<bool> future = pending.future;
    all.pending.emplace(path, std::move(pending));
    all.pool.start([path] { writeNext(path); });
    return future;
}

void waitForWrites()
{
    writer().pool.waitForDone();
}

bool lastWriteFailed(const QString &path)
{
    Writer &all = writer();
    QMutexLocker lock(&all.mutex);
    return all.failed.contains(path);
}

} // namespace fileWriter
