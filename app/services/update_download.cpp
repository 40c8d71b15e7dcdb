#include "services/update_download.h"

#include "services/resumable_download.h"

#include "platform/platform_dirs.h"
#include "platform/services.h"
#include "platform/shared_task.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QUrl>
#include <chrono>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace kelto_update {
namespace {

using namespace std::chrono_literals;

// Hashing an archive on disk, one step per turn of the event loop.
constexpr qint64 kHashStep = 2 << 20;

const QString kChecksumMismatch = QStringLiteral("checksum mismatch");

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

// A lock file without its owner's record was left by a program killed while writing it: with
// no age limit it would never count as stale, and no update could download again.
bool takeUnreadableLock(QLockFile &lock)
{
    qint64 pid = 0;
    QString host;
    QString app;
    if (lock.error() != QLockFile::LockFailedError || lock.getLockInfo(&pid, &host, &app)) {
        return false;
    }
    return lock.removeStaleLockFile() && lock.tryLock(0);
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
    if (!lock.tryLock(0) && !takeUnreadableLock(lock)) {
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
    const qint64 cap = offer.size > 0 ? offer.size : unsizedCap();
    const Progress report = [flight](double fraction) {
        flight->report(fraction);
    };
    // Named, never a temporary inside the co_await (GCC 12).
    ResumableDownload first(offer, archive, cap, report);
    Download got = co_await first.run();
    if (ResumableDownload::changedOnServer(got)) {
        ResumableDownload again(offer, archive, cap, report); // the ".part" is gone: from the start
        got = co_await again.run();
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
