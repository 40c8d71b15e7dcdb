#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

class QThread;

// Pictures from the network, kept on disk so the next start shows them without waiting.
// Addresses are outside input: anything that is not an http(s) picture gives a null image,
// never an error.
namespace pictures {

// The picture at `url`: from memory, else from the disk cache while it is fresh (a day),
// else fetched, decoded and cached. A stale copy is used when the fetch fails. Concurrent
// callers of one address share one fetch.
QCoro::Task<QImage> load(QUrl url);

// The picture when this run already has it in memory; shows without a frame's delay.
std::optional<QImage> cached(const QUrl &url);

// Decodes picture bytes by their content (not by any declared type); null when they are not
// a picture or their header declares more than 40 megapixels, or more than 16 for a format
// that can only decode at full size (refused before decoding). Large pictures are scaled down
// so one cannot exhaust memory, and decodes running at once share a memory budget (a decode
// waits for its share). Safe on any thread; load() runs it on a pool thread.
QImage decode(const QByteArray &bytes);

// The folder of the disk cache, under the application-support directory.
QString cacheFolder();
// The file that holds the cached bytes of `url`.
QString cacheFile(const QUrl &url);

// Test seam: the thread the last decode ran on.
QThread *lastDecodeThreadForTest();

// Test seam: forget what this run holds in memory and in flight (the disk stays).
void resetForTest();

} // namespace pictures
