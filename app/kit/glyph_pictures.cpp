#include "kit/glyph_pictures.h"

#include "platform/config.h"
#include "platform/file_writer.h"
#include "platform/lifecycle.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {

constexpr quint32 kMagic = 0x4E474C50; // "NGLP"
constexpr quint32 kFormat = 1;
// Larger pictures are magnified views: drawn when needed, never kept.
constexpr int kMaxKeptSide = 512;
constexpr quint32 kMaxKeptPictures = 2048;
constexpr qint64 kMaxFileBytes = 16LL * 1024 * 1024;
constexpr qint64 kMaxKeptBytes = 8LL * 1024 * 1024;
// Long enough for the pop-ups and pictures that follow the first frame.
constexpr int kRecheckDelayMs = 3000;
// Past this, the pictures in memory are dropped and drawn again as they are asked for.
constexpr qint64 kMaxMemoryBytes = 32LL * 1024 * 1024;

struct Entry
{
    QPixmap pixmap;
    glyph_pictures::Draw draw; // empty until this run asks for the picture
    bool kept = false;         // read from the file and not yet checked against a drawing
    bool shown = false;        // asked for in this run
};

struct Pictures
{
    QString path;
    QHash<QString, Entry> entries;
    qint64 bytes = 0;
    bool differsFromFile = false;
    bool rechecked = false;
};

Pictures &pictures()
{
    static Pictures instance;
    return instance;
}

// Toolkit and app build: a picture drawn by another toolkit or another icon font is not
// trusted even for the first frame.
QString stamp()
{
    return QStringLiteral("%1/%2").arg(QString::fromLatin1(qVersion())).arg(ownBuild());
}

qint64 bytesOf(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * 4;
}

QImage premultiplied(QImage image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return image;
}

QImage drawn(const glyph_pictures::Draw &draw)
{
    return premultiplied(draw());
}

// A pixmap of an opaque picture may be held without its alpha channel: compared as drawn.
bool differs(const QImage &fresh, const QPixmap &shown)
{
    return fresh != premultiplied(shown.toImage());
}

void insert(const QString &key, const Entry &entry)
{
    Pictures &all = pictures();
    if (all.bytes + bytesOf(entry.pixmap) > kMaxMemoryBytes) {
        all.entries.clear();
        all.bytes = 0;
    }
    all.bytes += bytesOf(entry.pixmap);
    all.entries.insert(key, entry);
}

bool readEntry(QDataStream &in, QString &key, QImage &image)
{
    qint32 width = 0;
    qint32 height = 0;
    double ratio = 0;
    QByteArray bits;
    in >> key >> width >> height >> ratio >> bits;
    if (in.status() != QDataStream::Ok || width < 1 || height < 1 || width > kMaxKeptSide ||
        height > kMaxKeptSide || !(ratio >= 1.0 && ratio <= 16.0) ||
        bits.size() != qsizetype(width) * height * 4) {
        return false;
    }
    image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    // Rows of 32-bit pixels need no padding: the image's rows are exactly `width * 4` long.
    std::memcpy(image.bits(), bits.constData(), size_t(bits.size()));
    image.setDevicePixelRatio(ratio);
    return true;
}

QHash<QString, Entry> readFile(const QString &path)
{
    fileWriter::waitForWrites(); // a save of this run may still be queued
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 format = 0;
    QString fileStamp;
    quint32 count = 0;
    in >> magic >> format >> fileStamp >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || format != kFormat ||
        fileStamp != stamp() || count > kMaxKeptPictures) {
        return {};
    }
    QHash<QString, Entry> entries;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QImage image;
        if (!readEntry(in, key, image)) {
            return {};
        }
        Entry entry;
        entry.pixmap = QPixmap::fromImage(std::move(image));
        entry.kept = true;
        entries.insert(key, entry);
    }
    return entries;
}

} // namespace

namespace glyph_pictures {

int open(const QString &path)
{
    resetForTest();
    Pictures &all = pictures();
    all.path = path;
    all.entries = readFile(path);
    for (const Entry &entry : std::as_const(all.entries)) {
        all.bytes += bytesOf(entry.pixmap);
    }
    return int(all.entries.size());
}

QPixmap picture(const QString &key, const Draw &draw)
{
    Pictures &all = pictures();
    const auto found = all.entries.find(key);
    if (found != all.entries.end()) {
        found->shown = true;
        if (!found->draw) {
            found->draw = draw;
        }
        if (found->kept && all.rechecked) {
            // Past the first frame, a kept picture is checked as it is first shown.
            QImage fresh = drawn(draw);
            found->kept = false;
            if (differs(fresh, found->pixmap)) {
                found->pixmap = QPixmap::fromImage(std::move(fresh));
                all.differsFromFile = true;
            }
        }
        return found->pixmap;
    }
    Entry entry;
    entry.pixmap = QPixmap::fromImage(drawn(draw));
    entry.draw = draw;
    entry.shown = true;
    QPixmap pixmap = entry.pixmap;
    insert(key, entry);
    all.differsFromFile = true;
    return pixmap;
}

void checkAfterFirstFrame(QObject *owner)
{
    lifecycle::afterFirstFrame(
        [owner] {
            QTimer::singleShot(kRecheckDelayMs, owner, [] {
                if (recheck()) {
                    const QWidgetList widgets = QApplication::allWidgets();
                    for (QWidget *widget : widgets) {
                        // A picture of text may have a new size too.
                        widget->updateGeometry();
                        widget->update();
                    }
                }
                save();
            });
        },
        owner);
    lifecycle::addExitHook(
        []() -> QCoro::Task<> {
            save();
            co_return;
        },
        owner);
}

bool recheck()
{
    Pictures &all = pictures();
    all.rechecked = true;
    bool changed = false;
    for (Entry &entry : all.entries) {
        if (!entry.kept || !entry.shown) {
            continue;
        }
        entry.kept = false;
        QImage fresh = drawn(entry.draw);
        if (differs(fresh, entry.pixmap)) {
            entry.pixmap = QPixmap::fromImage(std::move(fresh));
            changed = true;
        }
    }
    all.differsFromFile = all.differsFromFile || changed;
    return changed;
}

bool save()
{
    Pictures &all = pictures();
    if (all.path.isEmpty() || !all.differsFromFile) {
        return true;
    }
    QList<std::pair<QString, QImage>> kept;
    qint64 keptBytes = 0;
    for (auto it = all.entries.cbegin(); it != all.entries.cend(); ++it) {
        const QPixmap &pixmap = it->pixmap;
        if (!it->shown || pixmap.width() > kMaxKeptSide || pixmap.height() > kMaxKeptSide ||
            pixmap.isNull() || keptBytes + bytesOf(pixmap) > kMaxKeptBytes ||
            quint32(kept.size()) >= kMaxKeptPictures) {
            continue;
        }
        keptBytes += bytesOf(pixmap);
        kept.append({it.key(), premultiplied(pixmap.toImage())});
    }
    // Up to 8 MiB of pixels: serialised and written on the file writer's thread.
    const bool failedBefore = fileWriter::lastWriteFailed(all.path);
    QFuture<bool> written = fileWriter::write(all.path, [kept, fileStamp = stamp()] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << kMagic << kFormat << fileStamp << quint32(kept.size());
        for (const auto &[key, image] : kept) {
            out << key << qint32(image.width()) << qint32(image.height())
                << double(image.devicePixelRatio())
                << QByteArray(reinterpret_cast<const char *>(image.constBits()),
                              qsizetype(image.width()) * image.height() * 4);
        }
        return bytes;
    });
    // After a failed write this one waits, so the caller hears whether the disk takes it again.
    if (failedBefore && !written.result()) {
        return false;
    }
    all.differsFromFile = false;
    return true;
}

void resetForTest()
{
    pictures() = Pictures();
}

} // namespace glyph_pictures
