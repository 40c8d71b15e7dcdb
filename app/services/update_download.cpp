#include "services/update_download.h"

#include "platform/atomic_file.h"
#include "platform/http_client.h"
#include "platform/platform_dirs.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "platform/shared_task.h"
#include "platform/timeouts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QLockFile>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace kelto_update {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kHeadLimit = 30s;  // to the response head
constexpr std::chrono::milliseconds kChunkLimit = 60s; // between chunks
// What the network layer may hold before we take it: the archive never sits in memory.
constexpr qint64 kReadBuffer = 256 << 10;
constexpr qint64 kReadStep = 256 << 10;
// Hashing an archive on disk, one step per turn of the event loop.
constexpr qint64 kHashStep = 2 << 20;
constexpr qint64 kResumeInfoLimit = 4 << 10;

Download failed(const QString &why)
{
    return Download{{}, why, 0};
}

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

// One download under way in this process; every caller of its archive awaits the same result
// and hears its progress.
struct Flight
{
    QFuture<Download> result;
    QList<Progress> listeners;

    void report(double fraction) const
    {
        const QList<Progress> now = listeners;
        for (const Progress &listener : now) {
            listener(fraction);
        }
    }
};

qint64 &unsizedCap()
{
    static qint64 bytes = kMaxUnsizedArchive;
    return bytes;
}

QHash<QString, std::shared_ptr<Flight>> &flights()
{
    static QHash<QString, std::shared_ptr<Flight>> byArchive;
    return byArchive;
}

// Deletes earlier downloads of the app (archives, their ".part", resume and ".log" files)
// except the names in `keep` and the apply scripts.
bool clean(const QString &folder, const QString &prefix, const QStringList &keep)
{
    QDir directory(folder);
    const QStringList names =
        directory.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (!name.startsWith(prefix) || keep.contains(name) || name.endsWith(u".ps1") ||
            name.endsWith(u".sh")) {
            continue;
        }
        if (!directory.remove(name)) {
            return false;
        }
    }
    return true;
}

// Kept beside an unfinished ".part": the address it came from and the validator the server
// gave for it, which a range request must repeat in If-Range.
struct ResumeInfo
{
    QString url;
    QByteArray validator;
};

std::optional<ResumeInfo> readResume(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonObject object =
        reply::objectOrEmpty(reply::readJson(file.read(kResumeInfoLimit)).value_or(QJsonValue()));
    ResumeInfo info{reply::optionalText(object, QStringLiteral("url")),
                    reply::optionalText(object, QStringLiteral("validator")).toLatin1()};
    if (info.url.isEmpty() || info.validator.isEmpty()) {
        return std::nullopt;
    }
    return info;
}

bool writeResume(const QString &path, const ResumeInfo &info)
{
    const QJsonObject object{{u"url"_s, info.url},
                             {u"validator"_s, QString::fromLatin1(info.validator)}};
    return writeFileAtomically(path, reply::compact(object).toUtf8());
}

// The validator If-Range may carry: a strong ETag, else Last-Modified (a weak ETag may not
// guard a range).
QByteArray validatorOf(const QNetworkReply &reply)
{
    const QByteArray etag = reply.rawHeader("ETag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/")) {
        return etag;
    }
    return reply.rawHeader("Last-Modified").trimmed();
}

struct ContentRange
{
    qint64 start = 0;
    qint64 total = -1; // -1 when the server does not say ("*")
};

// "bytes START-END/TOTAL".
std::optional<ContentRange> parseContentRange(const QByteArray &value)
{
    const QByteArray text = value.trimmed();
    if (!text.startsWith("bytes ")) {
        return std::nullopt;
    }
    const QList<QByteArray> parts = text.mid(6).split('/');
    const QList<QByteArray> span = parts.value(0).split('-');
    if (parts.size() != 2 || span.size() != 2) {
        return std::nullopt;
    }
    bool startOk = false;
    bool endOk = false;
    ContentRange range;
    range.start = span[0].toLongLong(&startOk);
    const qint64 end = span[1].toLongLong(&endOk);
    if (!startOk || !endOk || range.start < 0 || end < range.start) {
        return std::nullopt;
    }
    if (parts[1] != "*") {
        bool totalOk = false;
        range.total = parts[1].toLongLong(&totalOk);
        if (!totalOk || range.total <= end) {
            return std::nullopt;
        }
    }
    return range;
}

// A resumed response that belongs to another version of the archive.
const QString kChangedOnServer = QStringLiteral("the archive changed on the server");
const QString kChecksumMismatch = QStringLiteral("checksum mismatch");

// Disconnects and releases the reply on every way out of the download.
struct ReplyGuard
{
    QPointer<QNetworkReply> reply;
    ~ReplyGuard()
    {
        if (reply) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
    }
};

// Streams the archive into "<archive>.part" (continuing an earlier one when the server allows)
// and renames it once complete. A failure that leaves good bytes keeps the ".part" for the next
// try; one that proves them wrong or too many deletes it.
QCoro::Task<Download> fetch(KeltoUpdate offer, QString archive, std::shared_ptr<Flight> flight)
{
    const QString partPath = archive + QStringLiteral(".part");
    const QString infoPath = partPath + QStringLiteral(".resume");
    const qint64 cap = offer.size > 0 ? offer.size : unsizedCap();

    qint64 offset = 0; // bytes of an earlier try that this response continues
    QByteArray validator;
    const QFileInfo partInfo(partPath);
    // Only a digest proves that kept bytes and new ones make one archive: without it, every
    // try starts over.
    if (!offer.sha256.isEmpty() && partInfo.isFile() && partInfo.size() > 0 &&
        partInfo.size() < cap) {
        const std::optional<ResumeInfo> info = readResume(infoPath);
        if (info && info->url == offer.url) {
            offset = partInfo.size();
            validator = info->validator;
        }
    }
    QFile part(partPath);
    const QIODevice::OpenMode mode = offset > 0 ? QIODevice::WriteOnly | QIODevice::Append
                                                : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!part.open(mode)) {
        co_return failed(QStringLiteral("cannot write ") + partPath);
    }
    if (offset == 0) {
        QFile::remove(infoPath);
    }

    HttpRequest request;
    request.url = QUrl(offer.url);
    // Ranges count bytes of the file as stored: no transparent decompression.
    request.headers = {{"Accept-Encoding", "identity"}};
    if (offset > 0) {
        request.headers.append({"Range", "bytes=" + QByteArray::number(offset) + '-'});
        request.headers.append({"If-Range", validator});
    }

    qint64 received = 0;  // bytes of this response
    qint64 expected = -1; // the whole archive, when known
    bool headTaken = false;
    QString failure;
    bool discard = false; // the ".part" is wrong or too long: never resume it
    QTimer limit;
    limit.setSingleShot(true);

    ReplyGuard guard{services::http().start(request)};
    QNetworkReply *reply = guard.reply;
    reply->setReadBufferSize(kReadBuffer);

    const auto stop = [&failure, &discard, &guard](const QString &why, bool drop) {
        if (failure.isEmpty()) {
            failure = why;
            discard = drop;
        }
        if (guard.reply) {
            guard.reply->abort();
        }
    };
    // Reads the status line and headers once: continue, start over, or fail.
    const auto takeHead = [&]() -> bool {
        if (headTaken) {
            return failure.isEmpty();
        }
        headTaken = true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (status == 206 && offset > 0) {
            const std::optional<ContentRange> range =
                parseContentRange(reply->rawHeader("Content-Range"));
            if (!range || range->start != offset) {
                stop(QStringLiteral("unexpected range"), true);
                return false;
            }
            // A server that ignores If-Range sends a slice of another file: the kept bytes
            // belong to the old one.
            if (validatorOf(*reply) != validator) {
                stop(kChangedOnServer, true);
                return false;
            }
            expected = range->total >= 0  ? range->total
                       : length.isValid() ? offset + length.toLongLong()
                                          : offer.size;
        } else if (status == 200) {
            if (offset > 0) {
                // The whole file came back (it changed, or ranges are not served): start over.
                offset = 0;
                if (!part.resize(0)) {
                    stop(QStringLiteral("cannot write ") + partPath, true);
                    return false;
                }
            }
            validator = validatorOf(*reply);
            if (validator.isEmpty() || !writeResume(infoPath, {offer.url, validator})) {
                QFile::remove(infoPath);
            }
            expected = length.isValid() ? length.toLongLong() : offer.size;
        } else {
            // 416: the ".part" reaches past the server's file; it can only start over.
            stop(QStringLiteral("HTTP %1").arg(status), status == 416);
            return false;
        }
        if (expected > cap) {
            stop(QStringLiteral("too large"), true);
            return false;
        }
        return true;
    };

    QObject::connect(&limit, &QTimer::timeout, reply,
                     [&stop] { stop(QStringLiteral("timed out"), false); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &limit,
                     [&limit] { limit.start(timeouts::scaled(kChunkLimit)); });
    QObject::connect(reply, &QNetworkReply::readyRead, &limit, [&] {
        limit.start(timeouts::scaled(kChunkLimit));
        if (!takeHead()) {
            return;
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(kReadStep);
            if (offset + received + chunk.size() > cap) {
                stop(QStringLiteral("too large"), true);
                return;
            }
            if (part.write(chunk) != chunk.size()) {
                stop(QStringLiteral("cannot write ") + partPath, false);
                return;
            }
            received += chunk.size();
        }
        if (expected > 0) {
            flight->report(std::min(1.0, double(offset + received) / double(expected)));
        }
    });
    limit.start(timeouts::scaled(kHeadLimit));

    co_await qCoro(reply).waitForFinished();
    limit.stop();
    const bool flushed = part.flush();
    part.close();

    if (failure.isEmpty() && guard.reply) {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            failure = reply->errorString();
        } else if (takeHead() && reply->error() != QNetworkReply::NoError) {
            failure = reply->errorString(); // the body was cut short: resumable
        } else if (failure.isEmpty() && !flushed) {
            failure = QStringLiteral("cannot write ") + partPath;
        }
    } else if (failure.isEmpty()) {
        failure = QStringLiteral("request gone");
    }
    if (!failure.isEmpty()) {
        if (discard) {
            QFile::remove(partPath);
            QFile::remove(infoPath);
        }
        co_return failed(failure);
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = offset + received;
    if ((length.isValid() && received != length.toLongLong()) ||
        (offer.size > 0 && total != offer.size) || (expected > 0 && total != expected)) {
        co_return failed(QStringLiteral("incomplete download"));
    }
    if (QFileInfo::exists(archive) && !QFile::remove(archive)) {
        co_return failed(QStringLiteral("cannot replace ") + archive);
    }
    if (!QFile::rename(partPath, archive)) {
        co_return failed(QStringLiteral("cannot rename ") + partPath);
    }
    QFile::remove(infoPath);
    co_return Download{archive, {}, total};
}

// One download of one archive: the cross-process lock, the clean-up, reuse, fetch and the
// check of the file on disk.
QCoro::Task<Download> run(KeltoUpdate offer, QString folder, QString name,
                          std::shared_ptr<Flight> flight)
{
    const QString archive = folder + u'/' + name;
    const auto finish = [&archive, &flight](Download result) {
        if (flights().value(archive) == flight) {
            flights().remove(archive);
        }
        return result;
    };
    // Held until the archive is checked: another program never writes into our ".part".
    QLockFile lock(folder + u'/' + offer.app.id + QStringLiteral("_download.lock"));
    lock.setStaleLockTime(0); // stale only when its program is gone
    if (!lock.tryLock(0)) {
        co_return finish(failed(QStringLiteral("another program is downloading the update")));
    }
    const QStringList keep = {name, name + QStringLiteral(".part"),
                              name + QStringLiteral(".part.resume")};
    if (!clean(folder, offer.app.id + u'-', keep)) {
        co_return finish(failed(QStringLiteral("cannot clean ") + folder));
    }
    const QFileInfo existing(archive);
    // Named, never a temporary inside the co_await: GCC 12 destroys those twice.
    const ArchiveCheck reuse{offer.sha256, existing.size()};
    if (existing.isFile() && (offer.size == 0 || existing.size() == offer.size)) {
        if (co_await verifyArchive(archive, reuse)) {
            co_return finish(Download{archive, {}, existing.size()});
        }
        // A damaged or different file under that name: fetch the archive again.
    }
    Download got = co_await fetch(offer, archive, flight);
    if (got.error == kChangedOnServer) {
        got = co_await fetch(offer, archive, flight); // the ".part" is gone: from the start
    }
    if (got.ok()) {
        const ArchiveCheck fetched{offer.sha256, got.size};
        if (!co_await verifyArchive(got.file, fetched)) {
            QFile::remove(got.file); // known bad: nothing of it is ever installed
            got = failed(kChecksumMismatch);
        }
    }
    co_return finish(got);
}

} // namespace

bool Download::damaged() const
{
    return error == kChecksumMismatch;
}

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

QCoro::Task<bool> verifyArchive(QString path, ArchiveCheck check)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 ||
        (check.size > 0 && file.size() != check.size)) {
        co_return false;
    }
    if (check.sha256.isEmpty()) {
        co_return check.size > 0;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray step = file.read(kHashStep);
        if (step.isEmpty()) {
            co_return false;
        }
        hash.addData(step);
        co_await QCoro::sleepFor(0ms); // lets the UI breathe between steps
    }
    co_return hash.result().toHex() == check.sha256.toLower().toLatin1();
}

QCoro::Task<Download> download(KeltoUpdate offer, Progress progress)
{
    // Checked before any file is touched: an archive only ever comes over https, under a
    // plain name inside the downloads folder.
    const std::optional<QString> name = archiveName(offer.url);
    if (!name || !isPlainFileName(offer.app.id)) {
        co_return failed(QStringLiteral("not a plain https archive address"));
    }
    const std::optional<QString> folder = dir();
    if (!folder) {
        co_return failed(QStringLiteral("no downloads folder"));
    }
    const QString archive = *folder + u'/' + *name;
    std::shared_ptr<Flight> flight = flights().value(archive);
    if (!flight) {
        flight = std::make_shared<Flight>();
        flights().insert(archive, flight);
        flight->result =
            SharedTask<Download>::launch([offer, folder = *folder, name = *name, flight] {
                return run(offer, folder, name, flight);
            });
    }
    if (progress) {
        flight->listeners.append(std::move(progress));
    }
    const QFuture<Download> result = flight->result;
    co_return co_await result;
}

void resetDownloadsForTest()
{
    flights().clear();
    unsizedCap() = kMaxUnsizedArchive;
}

void setUnsizedCapForTest(qint64 bytes)
{
    unsizedCap() = bytes;
}

} // namespace kelto_update
