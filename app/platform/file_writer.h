#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <functional>

// Whole-file writes off the UI thread. Files are replaced atomically (writeFileAtomically) by
// one worker thread in the order asked. Writes of a path that arrive before its queued write
// starts are coalesced into it with the newest bytes, so the last write wins, an older snapshot
// never lands after a newer one, and a burst of writes costs one. The bytes are made on the
// worker too, so serialising a large value costs the caller nothing.
namespace fileWriter {

// Queues the write; the future tells whether the file now holds these bytes or newer ones
// given before the write started.
QFuture<bool> write(const QString &path, std::function<QByteArray()> bytes);

// Blocks until every queued write is on disk (the end of the run, a reader of a file that may
// still be queued).
void waitForWrites();

// Whether the newest finished write of `path` failed (a full disk, a folder turned read-only).
bool lastWriteFailed(const QString &path);

} // namespace fileWriter
