#pragma once

#include <QByteArray>
#include <QFile>
#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>

// Appends a download's bytes to its file on a thread of its own, in order, so a disk that
// stalls (the kernel holding writers back near the end of a large download) never holds the
// window. What is queued is bounded by the caller, which asks `backlog()` before reading more
// and hears `drained` once the backlog has fallen below half of `limit`.
class PartWriter
{
public:
    // `drained` runs on `context`'s thread, queued, when a caller that found the backlog at
    // `limit` may read again.
    PartWriter(const QString &path, qint64 limit, QObject *context, std::function<void()> drained);
    ~PartWriter();

    PartWriter(const PartWriter &) = delete;
    PartWriter &operator=(const PartWriter &) = delete;

    bool open(QIODevice::OpenMode mode);
    void append(QByteArray bytes);
    void truncate();

    qint64 backlog() const { return m_backlog; }
    // True when the caller should stop reading until `drained`.
    bool full();
    bool failed() const { return m_failed; }

    // Flushes and closes the file after everything queued; true when every byte reached it.
    QFuture<bool> finish();

private:
    void queue(std::function<bool()> step, qint64 bytes);

    QFile m_file;
    QThreadPool m_thread;
    const qint64 m_limit;
    QObject *m_context;
    std::function<void()> m_drained;
    std::atomic<qint64> m_backlog{0};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_waiting{false}; // the caller stopped reading at the limit
};
