#include "services/resumable_download.h"

#include "platform/atomic_file.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "platform/timeouts.h"
#include "services/part_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <qcoro/qcorofuture.h>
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
// Bytes handed to the writer and not yet on disk; at this much, reading waits for the disk.
constexpr qint64 kWriteBacklog = 4 << 20;
constexpr qint64 kResumeInfoLimit = 4 << 10;

// A resumed response that belongs to another version of the archive.
const QString kChangedOnServer = u"the archive changed on the server"_s;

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
    QByteArray etag = reply.rawHeader("ETag").trimmed();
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

Download failed(const QString &why)
{
    return Download{{}, why, 0};
}

} // namespace

std::optional<ResumeInfo> parseResumeInfo(const QByteArray &bytes)
{
    const QJsonObject object = reply::objectOrEmpty(reply::readJson(bytes).value_or(QJsonValue()));
    ResumeInfo info{reply::optionalText(object, u"url"_s),
                    reply::optionalText(object, u"validator"_s).toLatin1()};
    if (info.url.isEmpty() || info.validator.isEmpty()) {
        return std::nullopt;
    }
    return info;
}

ResumableDownload::ResumableDownload(KeltoUpdate offer, QString archive, qint64 cap,
                                     Progress progress)
    : m_offer(std::move(offer)), m_archive(std::move(archive)), m_partPath(m_archive + u".part"_s),
      m_infoPath(m_partPath + u".resume"_s), m_cap(cap), m_progress(std::move(progress))
{
}

ResumableDownload::~ResumableDownload()
{
    // Disconnected and released on every way out of the download.
    if (m_reply) {
        m_reply->disconnect();
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool ResumableDownload::changedOnServer(const Download &result)
{
    return result.error == kChangedOnServer;
}

// The kept bytes count only with a digest that proves old and new bytes make one archive, a
// resume file naming this address, and a ".part" shorter than the archive.
void ResumableDownload::readResumeFile()
{
    const QFileInfo partInfo(m_partPath);
    if (m_offer.sha256.isEmpty() || !partInfo.isFile() || partInfo.size() <= 0 ||
        partInfo.size() >= m_cap) {
        return;
    }
    QFile file(m_infoPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const std::optional<ResumeInfo> info = parseResumeInfo(file.read(kResumeInfoLimit));
    if (info && info->url == m_offer.url) {
        m_offset = partInfo.size();
        m_validator = info->validator;
    }
}

bool ResumableDownload::openPart()
{
    m_writer = std::make_unique<PartWriter>(m_partPath, kWriteBacklog, &m_context,
                                            [this] { streamToDisk(); });
    const QIODevice::OpenMode mode = m_offset > 0 ? QIODevice::WriteOnly | QIODevice::Append
                                                  : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!m_writer->open(mode)) {
        return false;
    }
    if (m_offset == 0) {
        QFile::remove(m_infoPath);
    }
    return true;
}

HttpRequest ResumableDownload::request() const
{
    HttpRequest request;
    request.url = QUrl(m_offer.url);
    // Ranges count bytes of the file as stored: no transparent decompression.
    request.headers = {{"Accept-Encoding", "identity"}};
    if (m_offset > 0) {
        request.headers.append({"Range", "bytes=" + QByteArray::number(m_offset) + '-'});
        request.headers.append({"If-Range", m_validator});
    }
    return request;
}

void ResumableDownload::stop(const QString &why, bool discard)
{
    if (m_failure.isEmpty()) {
        m_failure = why;
        m_discard = discard;
    }
    if (m_reply) {
        m_reply->abort();
    }
}

// Reads the status line and headers once: continue, start over, or fail.
bool ResumableDownload::checkHead()
{
    if (m_headTaken) {
        return m_failure.isEmpty();
    }
    m_headTaken = true;
    QNetworkReply &reply = *m_reply;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (status == 206 && m_offset > 0) {
        const std::optional<ContentRange> range =
            parseContentRange(reply.rawHeader("Content-Range"));
        if (!range || range->start != m_offset) {
            stop(u"unexpected range"_s, true);
            return false;
        }
        // A server that ignores If-Range sends a slice of another file: the kept bytes belong
        // to the old one.
        if (validatorOf(reply) != m_validator) {
            stop(kChangedOnServer, true);
            return false;
        }
        m_expected = range->total >= 0  ? range->total
                     : length.isValid() ? m_offset + length.toLongLong()
                                        : m_offer.size;
    } else if (status == 200) {
        if (m_offset > 0) {
            // The whole file came back (it changed, or ranges are not served): start over.
            m_offset = 0;
            m_writer->truncate();
        }
        m_validator = validatorOf(reply);
        if (m_validator.isEmpty() || !writeResume(m_infoPath, {m_offer.url, m_validator})) {
            QFile::remove(m_infoPath);
        }
        m_expected = length.isValid() ? length.toLongLong() : m_offer.size;
    } else {
        // 416: the ".part" reaches past the server's file; it can only start over.
        stop(u"HTTP %1"_s.arg(status), status == 416);
        return false;
    }
    if (m_expected > m_cap) {
        stop(u"too large"_s, true);
        return false;
    }
    return true;
}

// Hands what the reply holds to the writer, a bounded step at a time, until the writer's
// backlog is full; the writer calls again when it has room.
void ResumableDownload::streamToDisk()
{
    if (!m_reply || !m_failure.isEmpty() || !checkHead()) {
        return;
    }
    while (m_reply->bytesAvailable() > 0 && !m_writer->full()) {
        if (m_writer->failed()) {
            stop(u"cannot write "_s + m_partPath, false);
            return;
        }
        QByteArray chunk = m_reply->read(kReadStep);
        if (m_offset + m_received + chunk.size() > m_cap) {
            stop(u"too large"_s, true);
            return;
        }
        m_received += chunk.size();
        m_writer->append(std::move(chunk));
    }
    if (m_expected > 0 && m_progress) {
        m_progress(std::min(1.0, double(m_offset + m_received) / double(m_expected)));
    }
}

// Why the finished reply gives no archive; empty when it does.
QString ResumableDownload::outcome(bool written)
{
    if (!m_failure.isEmpty()) {
        return m_failure;
    }
    if (!m_reply) {
        return u"request gone"_s;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return m_reply->errorString();
    }
    if (checkHead() && m_reply->error() != QNetworkReply::NoError) {
        return m_reply->errorString(); // the body was cut short: resumable
    }
    if (!m_failure.isEmpty()) {
        return m_failure;
    }
    return written ? QString() : u"cannot write "_s + m_partPath;
}

// The length check and the rename of the whole ".part" into place.
Download ResumableDownload::complete()
{
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = m_offset + m_received;
    if ((length.isValid() && m_received != length.toLongLong()) ||
        (m_offer.size > 0 && total != m_offer.size) || (m_expected > 0 && total != m_expected)) {
        return failed(u"incomplete download"_s);
    }
    if (QFileInfo::exists(m_archive) && !QFile::remove(m_archive)) {
        return failed(u"cannot replace "_s + m_archive);
    }
    if (!QFile::rename(m_partPath, m_archive)) {
        return failed(u"cannot rename "_s + m_partPath);
    }
    QFile::remove(m_infoPath);
    return Download{m_archive, {}, total};
}

QCoro::Task<Download> ResumableDownload::run()
{
    readResumeFile();
    if (!openPart()) {
        co_return failed(u"cannot write "_s + m_partPath);
    }
    QTimer limit;
    limit.setSingleShot(true);
    m_reply = services::http().start(request());
    QNetworkReply *reply = m_reply;
    reply->setReadBufferSize(kReadBuffer);
    QObject::connect(&limit, &QTimer::timeout, reply, [this] { stop(u"timed out"_s, false); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &limit,
                     [&limit] { limit.start(timeouts::scaled(kChunkLimit)); });
    QObject::connect(reply, &QNetworkReply::readyRead, &limit, [this, &limit] {
        limit.start(timeouts::scaled(kChunkLimit));
        streamToDisk();
    });
    limit.start(timeouts::scaled(kHeadLimit));

    co_await qCoro(reply).waitForFinished();
    limit.stop();
    // The last bytes may still sit in the reply's buffer while the writer was full.
    while (m_reply && m_failure.isEmpty() && m_reply->bytesAvailable() > 0 && !m_writer->failed()) {
        if (m_writer->full()) {
            co_await QCoro::sleepFor(1ms); // the writer makes room on its own thread
            continue;
        }
        streamToDisk();
    }
    const QFuture<bool> finishing = m_writer->finish();
    const bool written = co_await finishing;

    const QString failure = outcome(written);
    if (!failure.isEmpty()) {
        if (m_discard) {
            QFile::remove(m_partPath);
            QFile::remove(m_infoPath);
        }
        co_return failed(failure);
    }
    co_return complete();
}

} // namespace kelto_update
