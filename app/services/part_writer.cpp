/*
 * Writes a file's bytes on a single worker thread, in the order they were queued. It counts the
 * queued bytes as a backlog: full() tells the caller to pause once the backlog reaches the limit.
 * When the backlog then falls below half the limit, `drained` runs on the context's thread. After
 * the first failed step, later steps are skipped. finish flushes, closes and reports whether every
 * step succeeded.
 */
#include "services/part_writer.h"

#include <QPromise>
#include <memory>

PartWriter::PartWriter(const QString &path, qint64 limit, QObject *context,
                       std::function<void()> drained)
    : m_file(path), m_limit(limit), m_context(context), m_drained(std::move(drained))
{
    m_thread.setMaxThreadCount(1); // one thread: the bytes land in the order they came
}

PartWriter::~PartWriter()
{
    m_thread.waitForDone();
}

bool PartWriter::open(QIODevice::OpenMode mode)
{
    return m_file.open(mode);
}

bool PartWriter::full()
{
    if (m_backlog < m_limit) {
        return false;
    }
    // Said before the second look, so a drain that lands in between is never missed.
    m_waiting = true;
    if (m_backlog < m_limit) {
        m_waiting = false;
        return false;
    }
    return true;
}

void PartWriter::queue(std::function<bool()> step, qint64 bytes)
{
    m_backlog += bytes;
    m_thread.start([this, step = std::move(step), bytes] {
        if (!m_failed && !step()) {
            m_failed = true;
        }
        // For example, with a limit of 1000 and a backlog of 1200, full() is true; `drained` runs
        // once the backlog falls below 500.
        if ((m_backlog -= bytes) < m_limit / 2 && m_waiting.exchange(false)) {
            QMetaObject::invokeMethod(m_context, m_drained, Qt::QueuedConnection);
        }
    });
}

void PartWriter::append(QByteArray bytes)
{
    const qint64 size = bytes.size();
    queue([this, bytes = std::move(bytes)] { return m_file.write(bytes) == bytes.size(); }, size);
}

void PartWriter::truncate()
{
    queue([this] { return m_file.resize(0); }, 0);
}

QFuture<bool> PartWriter::finish()
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    // This queues behind every pending write on the one thread, so it runs last.
    m_thread.start([this, promise] {
        const bool flushed = m_file.isOpen() && m_file.flush();
        m_file.close();
        promise->addResult(flushed && !m_failed);
        promise->finish();
    });
    return future;
}
