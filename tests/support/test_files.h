#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

// Small file fixtures shared by the tests.
namespace test_files {

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the bytes, creating missing folders; false when that failed.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A PNG picture of one colour.
inline QByteArray pngBytes(int width, int height, QColor color = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A black-and-white PNG that declares `width` × `height` pixels in few bytes (one bit a pixel,
// all zero, so it compresses to almost nothing): a picture cheap to send, dear to decode.
inline QByteArray blankPng(int width, int height)
{
    const auto crc32 = [](const QByteArray &data) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : data) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    };
    const auto be32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[i] = char(value >> (24 - 8 * i));
        }
        return bytes;
    };
    const auto chunk = [&](const QByteArray &type, const QByteArray &data) {
        return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
    };
    const QByteArray header = be32(quint32(width)) + be32(quint32(height)) +
                              QByteArray("\x01\x00\x00\x00\x00", 5); // 1-bit grey
    const qsizetype row = 1 + (qsizetype(width) + 7) / 8;            // filter byte + bits
    // qCompress writes a zlib stream behind a 4-byte length of its own.
    const QByteArray pixels = qCompress(QByteArray(row * height, '\0'), 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", pixels) +
           chunk("IEND", {});
}

// A small JPEG whose header declares `width` × `height` pixels: the decoder scales it down
// as it reads, so it is accepted and decoded however large it claims to be (the scan data
// ends early and is filled in grey).
inline QByteArray jpegDeclaring(int width, int height)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // Walk the segments to the frame header (SOF0) and write the new size into it.
    for (qsizetype i = 2; i + 9 < bytes.size();) {
        if (quint8(bytes[i]) != 0xFF) {
            break;
        }
        if (quint8(bytes[i + 1]) == 0xC0) {
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width);
            break;
        }
        i += 2 + ((quint8(bytes[i + 2]) << 8) | quint8(bytes[i + 3]));
    }
    return bytes;
}

} // namespace test_files
