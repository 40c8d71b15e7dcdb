/*
 * Downloads an update archive over https into one folder under the temporary directory, and never
 * gives the archive its final name before its size and optional SHA-256 are checked. download
 * takes the local name from archiveName and the folder from dir. It removes older files of the
 * same app, then reuses an archive already on disk when its size and digest match. Otherwise fetch
 * streams the reply into "<archive>.part" and hashes each chunk as it is written, under one timer
 * that limits first the wait for the response head and then each gap between chunks. Every failure
 * comes back as a Download with an empty file and a short reason.
 */
#include "kelto_update_download.h"

#include "platform/http_client.h"
#include "platform/platform_dirs.h"
#include "platform/services.h"
#include "platform/timeouts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

namespace kelto_update {
namespace {

using namespace std::chrono_literals;

// Both limits pass through timeouts::scaled when armed: the head limit once at the start, then the
// chunk limit on every metadata change and every readyRead, all on the same single-shot timer.
constexpr std::chrono::milliseconds kHeadLimit = 30s;  // to the response head
constexpr std::chrono::milliseconds kChunkLimit = 60s; // between chunks
// What the network layer may hold before we take it: the archive never sits in memory.
constexpr qint64 kReadBuffer = 256 << 10;
// readyRead reads in slices of this size until bytesAvailable is zero, and each slice is written
// and hashed before the next is read.
constexpr qint64 kReadStep = 256 << 10;
// Hashing an archive already on disk, one step per turn of the event loop.
constexpr qint64 kHashStep = 2 << 20;

// The file field stays empty, so ok() is false and `why` becomes the error.
Download failed(const QString &why)
{
    return Download{{}, why};
}

// Accepts only names that cannot leave the downloads folder once appended after a slash:
// "hub-2.zip" passes, while "../x" fails on its slash and ".." is refused outright.
bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..") {
        return false;
    }
    // Separators, drive or stream colons and control characters never make a plain name.
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
}

// Deletes earlier downloads of the app (archives, their ".part" and ".log" files) except the
// archive itself and the apply scripts.
bool clean(const QString &folder, const QString &prefix, const QString &keep)
{
    // Only files are listed (hidden and system files included), so subfolders such as the script's
    // work folder are never removed here. With prefix "hub-" and keep "hub-3.zip", the files
    // "hub-2.zip", "hub-2.zip.part" and "hub-3.zip.log" go, and "hub-3.zip" stays.
    QDir directory(folder);
    const QStringList names =
        directory.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (!name.startsWith(prefix) || name == keep || name.endsWith(u".ps1") ||
            name.endsWith(u".sh")) {
            continue;
        }
        // The first file that cannot be removed fails the whole clean, and files removed before it
        // stay removed.
        if (!directory.remove(name)) {
            return false;
        }
    }
    return true;
}

// The path is taken by value, so the coroutine frame keeps its own copy across suspensions. It
// returns lowercase hex, which is the form callers compare against the lowered offer digest, or
// nullopt when the file cannot be opened or read.
QCoro::Task<std::optional<QByteArray>> fileDigest(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        co_return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray step = file.read(kHashStep);
        // An empty read before the end of the file is a read error; without this return the loop
        // would never end.
        if (step.isEmpty()) {
            co_return std::nullopt;
        }
        hash.addData(step);
        co_await QCoro::sleepFor(0ms); // lets the UI breathe between steps
    }
    co_return hash.result().toHex();
}

// Disconnects and releases the reply on every way out of the download.
struct ReplyGuard
{
    // A QPointer becomes null when the reply is deleted elsewhere, so neither the destructor nor
    // stop touches a deleted object.
    QPointer<QNetworkReply> reply;
    ~ReplyGuard()
    {
        if (reply) {
            // Disconnecting comes first: the lambdas in fetch capture its locals by reference, and
            // abort would otherwise call them while the frame unwinds.
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
    }
};

// The part file is opened before any request, so a folder that cannot be written fails without
// network traffic.
QCoro::Task<Download> fetch(KeltoUpdate offer, QString archive, Progress progress)
{
    const QString partPath = archive + QStringLiteral(".part");
    QFile part(partPath);
    // Truncate ensures that bytes left from an earlier attempt never come before the new data.
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        co_return failed(QStringLiteral("cannot write ") + partPath);
    }

    HttpRequest request;
    request.url = QUrl(offer.url);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    // Used only for progress. If neither Content-Length nor offer.size gives a positive number, no
    // progress is reported.
    qint64 expected = -1; // known once the head is in
    QString failure;
    // A single single-shot timer serves both limits, and when it fires, stop aborts the reply.
    QTimer limit;
    limit.setSingleShot(true);

    ReplyGuard guard{services::http().start(request)};
    QNetworkReply *reply = guard.reply;
    reply->setReadBufferSize(kReadBuffer);

    // Only the first reason is kept, so a timeout after a write failure does not replace it. The
    // abort also makes the reply finish, which ends the co_await below.
    const auto stop = [&failure, &guard](const QString &why) {
        if (failure.isEmpty()) {
            failure = why;
        }
        if (guard.reply) {
            guard.reply->abort();
        }
    };
    QObject::connect(&limit, &QTimer::timeout, reply,
                     [&stop] { stop(QStringLiteral("timed out")); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &limit,
                     [&limit] { limit.start(timeouts::scaled(kChunkLimit)); });
    QObject::connect(reply, &QNetworkReply::readyRead, &limit, [&] {
        limit.start(timeouts::scaled(kChunkLimit));
        // Checked on every chunk, so an error page is aborted on its first chunk and never
        // written. A 404 fails as "HTTP 404".
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            stop(QStringLiteral("HTTP %1").arg(status));
            return;
        }
        if (expected < 0) {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            // Fixed on the first chunk: Content-Length when sent, else offer.size.
            expected = length.isValid() ? length.toLongLong() : offer.size;
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(kReadStep);
            // A short write ends the download at once, so no data is hashed that did not reach the
            // disk.
            if (part.write(chunk) != chunk.size()) {
                stop(QStringLiteral("cannot write ") + partPath);
                return;
            }
            hash.addData(chunk);
            received += chunk.size();
        }
        if (progress && expected > 0) {
            // For example, 3 MiB received of 12 MiB expected reports 0.25. If more arrives than
            // expected, the value stops at 1.0.
            progress(std::min(1.0, double(received) / double(expected)));
        }
    });
    // The timer is armed after every connection is made, with the head limit.
    limit.start(timeouts::scaled(kHeadLimit));

    // Resumes once the reply finishes: normally, with a network error, or through stop's abort.
    co_await qCoro(reply).waitForFinished();
    // The timer stops first so that a late timeout cannot fire on a finished reply. Closing
    // flushes the part file before it is renamed.
    limit.stop();
    part.close();

    // A reason recorded by stop takes precedence over the reply's error string, which after an
    // abort would only report the abort.
    if (!failure.isEmpty()) {
        co_return failed(failure);
    }
    if (!guard.reply) {
        co_return failed(QStringLiteral("request gone"));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP response arrived, so the network error is the only reason
    // available.
    if (!status.isValid()) {
        co_return failed(reply->errorString());
    }
    if (status.toInt() != 200) {
        co_return failed(QStringLiteral("HTTP %1").arg(status.toInt()));
    }
    if (reply->error() != QNetworkReply::NoError) {
        co_return failed(reply->errorString()); // the body was cut short
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // With offer.size 1000, receiving 998 fails. With offer.size 0, only a sent Content-Length is
    // checked, and with neither, any length passes.
    if ((offer.size > 0 && received != offer.size) ||
        (length.isValid() && received != length.toLongLong())) {
        co_return failed(QStringLiteral("incomplete download"));
    }
    // An empty offer digest skips this check. Otherwise the digest is compared as lowercase hex.
    if (!offer.sha256.isEmpty() && hash.result().toHex() != offer.sha256.toLower().toLatin1()) {
        QFile::remove(partPath); // known bad: nothing of it is ever installed
        co_return failed(QStringLiteral("checksum mismatch"));
    }
    // The old archive is removed first because QFile::rename does not overwrite an existing
    // target.
    if (QFileInfo::exists(archive) && !QFile::remove(archive)) {
        co_return failed(QStringLiteral("cannot replace ") + archive);
    }
    if (!QFile::rename(partPath, archive)) {
        co_return failed(QStringLiteral("cannot rename ") + partPath);
    }
    co_return Download{archive, {}};
}

} // namespace

// mkpath also succeeds when the folder already exists, so each call returns the same path.
std::optional<QString> dir()
{
    const QString path = services::dirs().temporary() + QStringLiteral("/kelto_updates");
    if (!QDir().mkpath(path)) {
        return std::nullopt;
    }
    return path;
}

std::optional<QString> archiveName(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.scheme() != u"https" || parsed.host().isEmpty()) {
        return std::nullopt;
    }
    const QString path = parsed.path(QUrl::FullyEncoded);
    const QString segment = path.mid(path.lastIndexOf(u'/') + 1);
    const QString name = QUrl::fromPercentEncoding(segment.toUtf8());
    if (!isPlainFileName(name)) {
        return std::nullopt;
    }
    return name;
}

QCoro::Task<Download> download(KeltoUpdate offer, Progress progress)
{
    // Checked before any file is touched: an archive only ever comes over https, under a
    // plain name inside the downloads folder.
    const std::optional<QString> name = archiveName(offer.url);
    if (!name) {
        co_return failed(QStringLiteral("not a plain https archive address"));
    }
    const std::optional<QString> folder = dir();
    if (!folder) {
        co_return failed(QStringLiteral("no downloads folder"));
    }
    // The prefix is the app id plus "-", and the target name is kept so that an archive already
    // downloaded can be reused below.
    if (!clean(*folder, offer.app.id + u'-', *name)) {
        co_return failed(QStringLiteral("cannot clean ") + *folder);
    }
    const QString archive = *folder + u'/' + *name;
    const QFileInfo existing(archive);
    // Reuse needs a matching size, or an offer without one. With no digest, that size test (or
    // mere existence) is the only check. A failed digest falls through to fetch, which replaces
    // the file.
    if (existing.isFile() && (offer.size == 0 || existing.size() == offer.size)) {
        if (offer.sha256.isEmpty()) {
            co_return Download{archive, {}};
        }
        const auto digest = co_await fileDigest(archive);
        if (digest && *digest == offer.sha256.toLower().toLatin1()) {
            co_return Download{archive, {}};
        }
        // A damaged or different file under that name: fetch the archive again.
    }
    co_return co_await fetch(std::move(offer), archive, std::move(progress));
}

} // namespace kelto_update
