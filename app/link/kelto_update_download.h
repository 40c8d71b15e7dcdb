#pragma once

#include "kelto_update.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace kelto_update {

// The outcome of a download: the archive's path, or why there is none.
struct Download
{
    QString file;  // the complete archive; empty on failure
    QString error; // "HTTP 404", "incomplete download", "timed out", ...

    bool ok() const { return !file.isEmpty(); }
};

using Progress = std::function<void(double fraction)>;

// The downloads folder ("kelto_updates" in the temporary folder), created when missing.
std::optional<QString> dir();

// The archive's local name: the last segment of an https address, percent-decoded, when it
// is a plain file name; nothing otherwise.
std::optional<QString> archiveName(const QString &url);

// Fetches the offer's archive into the downloads folder, streaming it to "<name>.part" and
// renaming it once complete (and, with a digest, matching). A complete archive already there
// is reused without a request. `progress` gets received / expected after each chunk, when
// the expected size is known.
QCoro::Task<Download> download(KeltoUpdate offer, Progress progress = {});

} // namespace kelto_update
