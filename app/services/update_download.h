#pragma once

#include "services/update.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace kelto_update {

// The outcome of a download: the archive's path and length, or why there is none.
struct Download
{
    QString file;  // the complete, checked archive; empty on failure
    QString error; // "HTTP 404", "incomplete download", "timed out", ...
    qint64 size = 0;

    bool ok() const { return !file.isEmpty(); }
};

using Progress = std::function<void(double fraction)>;

// The longest archive fetched for an offer that does not give its size.
inline constexpr qint64 kMaxUnsizedArchive = qint64(1) << 30;

// The downloads folder ("kelto_updates" in the temporary folder), created when missing.
std::optional<QString> dir();

// The archive's local name: the last segment of an https address, percent-decoded, when it
// is a plain file name; nothing otherwise.
std::optional<QString> archiveName(const QString &url);

// True when the file on disk has the digest, or (without one) the length, of `check`. Hashes
// in steps so the UI keeps breathing.
QCoro::Task<bool> verifyArchive(QString path, ArchiveCheck check);

// Fetches the offer's archive into the downloads folder, streaming it to "<name>.part",
// renaming it once complete and checking the file on disk. A complete archive already there
// is reused without a request; an interrupted ".part" is resumed with a range request when the
// server gave a validator for it. In one process, callers of the same archive share one
// download; across processes a lock file keeps a second program out of the ".part". `progress`
// gets received / expected after each chunk, when the expected size is known.
QCoro::Task<Download> download(KeltoUpdate offer, Progress progress = {});

// Test seam: forget downloads under way (their work runs on, unshared) and restore the cap.
void resetDownloadsForTest();
// Test seam: the cap of downloads without a size, instead of kMaxUnsizedArchive.
void setUnsizedCapForTest(qint64 bytes);

} // namespace kelto_update
