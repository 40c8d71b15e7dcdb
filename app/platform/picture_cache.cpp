#include "platform/picture_cache.h"

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/fetch.h"
#include "platform/module_state.h"
#include "platform/on_pool.h"
#include "platform/platform_dirs.h"
#include "platform/services.h"
#include "platform/shared_task.h"

#include <QBuffer>
#include <QCache>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QThread>
#include <atomic>
#include <chrono>
#include <qcoro/qcorofuture.h>

namespace pictures {
namespace {

constexpr std::chrono::seconds kFetchTimeout{20};
constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
// Longest side a picture is decoded at: plenty for a 520-wide panel at 4x zoom.
constexpr int kMaxSide = 2048;
// Decoding is paid for by the pixels declared in the header, not by the bytes sent: a small
// file can declare a picture that takes seconds to decode even scaled. Larger ones are refused.
constexpr qint64 kMaxPixels = 40'000'000;
constexpr qint64 kFreshSeconds = 24 * 3600;
constexpr int kMaxFiles = 300;
constexpr int kMemoryBytes = 48 * 1024 * 1024;

struct CacheState
{
    QCache<QString, QImage> memory{kMemoryBytes};
    QHash<QString, QFuture<QImage>> inFlight;
    // Addresses that gave no picture this run: asked again only at the next start, so a
    // rebuilt view does not fetch a broken picture over and over.
    QSet<QString> failed;
    bool pruned = false;
};

CacheState &state()
{
    static CacheState instance;
    return instance;
}

int g_generation = 0;
std::atomic<QThread *> g_lastDecodeThread{nullptr};

QCoro::Task<QImage> decodeAway(QByteArray bytes)
{
    return imageOnPool([bytes = std::move(bytes)] { return decode(bytes); });
}

// The cached copy, read and decoded away from the window; a null image when it is unreadable.
QCoro::Task<QImage> readAway(QString path)
{
    return imageOnPool([path = std::move(path)] {
        QFile file(path);
        const QByteArray bytes =
            file.open(QIODevice::ReadOnly) ? file.read(kMaxBytes) : QByteArray();
        return bytes.isEmpty() ? QImage() : decode(bytes);
    });
}

QString keyOf(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

void remember(const QString &key, const QImage &image)
{
    const auto cost = std::max<qsizetype>(1, image.sizeInBytes());
    state().memory.insert(key, new QImage(image), std::min<qsizetype>(cost, kMemoryBytes));
}

bool isFresh(const QFileInfo &info)
{
    // A clock that went back counts as fresh; the next day's start fetches again.
    return info.lastModified().secsTo(services::clock().now()) < kFreshSeconds;
}

// Keeps the newest files; run once per process, when the cache grows.
void prune()
{
    if (state().pruned) {
        return;
    }
    state().pruned = true;
    const QFileInfoList files =
        QDir(cacheFolder()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time);
    for (qsizetype i = kMaxFiles; i < files.size(); ++i) {
        QFile::remove(files.at(i).absoluteFilePath());
    }
}

QCoro::Task<QImage> fetchOrRead(QUrl url)
{
    const int generation = g_generation;
    const QString key = keyOf(url);
    const QString path = cacheFile(url);
    const QFileInfo info(path);
    QImage stale;
    if (info.isFile()) {
        const QImage image = co_await readAway(path);
        if (image.isNull()) {
            QFile::remove(path); // whatever it is, it is not a picture any more
        } else if (isFresh(info)) {
            remember(key, image);
            state().inFlight.remove(key);
            co_return image;
        } else {
            stale = image;
        }
    }

    fetch::Request request;
    request.url = url;
    request.timeout = kFetchTimeout;
    request.maxBodyBytes = kMaxBytes;
    request.expect = fetch::Expect::Bytes;
    const fetch::Result reply = co_await fetch::send(request);
    QImage image;
    if (reply.ok()) {
        image = co_await decodeAway(reply.body);
    }
    if (!image.isNull()) {
        // Only bytes that decoded are kept, so a broken reply never replaces a good copy.
        if (writeFileAtomically(path, reply.body)) {
            prune();
        }
    } else {
        image = stale;
    }
    if (generation == g_generation) {
        if (image.isNull()) {
            state().failed.insert(key);
        } else {
            remember(key, image);
        }
        state().inFlight.remove(key);
    }
    co_return image;
}

} // namespace

QImage decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return {};
    }
    g_lastDecodeThread = QThread::currentThread();
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) {
        return {};
    }
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide)) {
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    }
    return reader.read();
}

std::optional<QImage> cached(const QUrl &url)
{
    if (const QImage *image = state().memory.object(keyOf(url))) {
        return *image;
    }
    return std::nullopt;
}

QCoro::Task<QImage> load(QUrl url)
{
    if (!isWebAddress(url)) {
        co_return QImage();
    }
    const QString key = keyOf(url);
    if (auto image = cached(url)) {
        co_return *image;
    }
    if (state().failed.contains(key)) {
        co_return QImage();
    }
    auto found = state().inFlight.constFind(key);
    QFuture<QImage> future;
    if (found != state().inFlight.constEnd()) {
        future = *found;
    } else {
        future = SharedTask<QImage>::launch([url] { return fetchOrRead(url); });
        // The work may already have finished (a fresh disk copy) and must not be re-listed.
        if (!future.isFinished()) {
            state().inFlight.insert(key, future);
        }
    }
    co_return co_await SharedTask<QImage>::awaitFuture(future);
}

QString cacheFolder()
{
    return services::dirs().applicationSupport() + QStringLiteral("/kelto_pictures");
}

QString cacheFile(const QUrl &url)
{
    const QByteArray digest =
        QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return cacheFolder() + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".img");
}

QThread *lastDecodeThreadForTest()
{
    return g_lastDecodeThread;
}

void resetForTest()
{
    state().memory.clear();
    state().inFlight.clear();
    state().failed.clear();
    state().pruned = false;
    ++g_generation;
}

namespace {
const moduleState::ResetRegistration kReset{&resetForTest};
}

} // namespace pictures
