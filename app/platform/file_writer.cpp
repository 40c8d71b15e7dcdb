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
    QHash<QString, quint64> newest; // the newest write queued per path
    QSet<QString> failed;
    quint64 counter = 0;
};

Writer &writer()
{
    static Writer instance;
    return instance;
}

} // namespace

QFuture<bool> write(const QString &path, std::function<QByteArray()> bytes)
{
    Writer &all = writer();
    quint64 id = 0;
    {
        QMutexLocker lock(&all.mutex);
        id = ++all.counter;
        all.newest.insert(path, id);
    }
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    all.pool.start([promise, path, id, bytes = std::move(bytes)] {
        Writer &all = writer();
        bool overtaken = false;
        {
            QMutexLocker lock(&all.mutex);
            overtaken = all.newest.value(path) != id;
        }
        bool ok = true;
        if (!overtaken) {
            ok = writeFileAtomically(path, bytes());
            QMutexLocker lock(&all.mutex);
            if (ok) {
                all.failed.remove(path);
            } else {
                all.failed.insert(path);
            }
        }
        promise->addResult(ok);
        promise->finish();
    });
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
