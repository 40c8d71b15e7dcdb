#pragma once

#include <QByteArray>
#include <QList>

// Zip archives written byte by byte, for the archives a zip tool refuses to make: duplicate
// names, links claimed by other hosts, sizes that lie.
namespace test_zip {

struct Entry
{
    QByteArray name;
    QByteArray data;          // stored, not compressed
    quint32 mode = 0100644;   // Unix mode, the upper half of the external attributes
    quint8 host = 3;          // "version made by" host: 3 Unix, 2 VMS, 0 MS-DOS
    qint64 declaredSize = -1; // uncompressed size the headers claim; -1: the data's length
    bool deflated = false;    // stored unless set

    static Entry folder(const QByteArray &name) { return {name, {}, 0040755}; }
    static Entry file(const QByteArray &name, const QByteArray &data) { return {name, data}; }
    static Entry link(const QByteArray &name, const QByteArray &target, quint8 host = 3)
    {
        return {name, target, 0120777, host};
    }
};

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

namespace detail {
// Raw deflate data: qCompress's zlib stream without its length prefix, header and checksum.
inline QByteArray deflate(const QByteArray &data)
{
    const QByteArray zlib = qCompress(data, 9);
    return zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
}

inline void put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}
inline void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
} // namespace detail

inline QByteArray make(const QList<Entry> &entries)
{
    using detail::put16;
    using detail::put32;
    QByteArray out;
    QByteArray central;
    for (const Entry &entry : entries) {
        const quint32 crc = crc32(entry.data);
        const QByteArray stored = entry.deflated ? detail::deflate(entry.data) : entry.data;
        const quint32 size = quint32(stored.size());
        const quint32 declared =
            entry.declaredSize < 0 ? quint32(entry.data.size()) : quint32(entry.declaredSize);
        const quint32 method = entry.deflated ? 8 : 0;
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 10); // version needed
        put16(out, 0);  // flags
        put16(out, method);
        put16(out, 0); // time
        put16(out, 0); // date
        put32(out, crc);
        put32(out, size);
        put32(out, declared);
        put16(out, quint32(entry.name.size()));
        put16(out, 0);
        out += entry.name;
        out += stored;

        put32(central, 0x02014b50);
        put16(central, (quint32(entry.host) << 8) | 30);
        put16(central, 10);
        put16(central, 0);
        put16(central, method);
        put16(central, 0);
        put16(central, 0);
        put32(central, crc);
        put32(central, size);
        put32(central, declared);
        put16(central, quint32(entry.name.size()));
        put16(central, 0); // extra
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, entry.mode << 16);
        put32(central, offset);
        central += entry.name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

} // namespace test_zip
