/*
 * Assembles TIFF/EXIF blocks and small JPEG files in memory, so reader tests can feed exact bytes,
 * including edge cases and deliberately broken input. TiffBuilder collects entries per directory
 * through chained calls. tiff() lays them out in one pass: an 8-byte header, then the IFD0, EXIF,
 * GPS and IFD1 tables in that order, leaving out any empty one other than IFD0, then one data area
 * holding the thumbnail and every value longer than four bytes. app1Body() puts the EXIF
 * identifier in front, and segment(), frameHeader() and jpegWithApp1() wrap that body in markers,
 * giving a file with a frame size and a closing EOI.
 */
#pragma once

// Builds TIFF/EXIF blocks and JPEG files byte by byte for the reader tests.
#include <QByteArray>
#include <QList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace quillon::test {

class TiffBuilder
{
public:
    // Indexes entries_ and the offsets in tiff(); this order is also the order in which the tables
    // are written.
    enum Dir { Ifd0, Exif, Gps, Ifd1 };

    // The chosen byte order applies to every number written by u16, u32 and tiff(), and it selects
    // the "II" or "MM" header.
    explicit TiffBuilder(bool littleEndian) : le_(littleEndian) {}

    // Only the low 16 bits of v are kept; 0x1234 gives 34 12 when little-endian and 12 34
    // otherwise.
    QByteArray u16(quint32 v) const
    {
        QByteArray b(2, 0);
        b[le_ ? 0 : 1] = char(v & 0xFF);
        b[le_ ? 1 : 0] = char((v >> 8) & 0xFF);
        return b;
    }
    // Byte i holds bits 8i to 8i+7 and goes to index i when little-endian or 3-i otherwise, so
    // 0x01020304 becomes 04 03 02 01 or 01 02 03 04.
    QByteArray u32(quint32 v) const
    {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[le_ ? i : 3 - i] = char((v >> (8 * i)) & 0xFF);
        return b;
    }

    // An entry with its value bytes; more than four bytes go to the data area.
    TiffBuilder &raw(Dir dir, quint16 tag, quint16 format, quint32 count, const QByteArray &value)
    {
        // The value is stored without any check against format or count, so tests can write
        // entries that a reader must reject.
        entries_[dir].push_back({tag, format, count, value, std::nullopt});
        return *this;
    }
    // An entry whose last four bytes are the given offset, pointing anywhere.
    TiffBuilder &pointing(Dir dir, quint16 tag, quint16 format, quint32 count, quint32 offset)
    {
        // An empty value with a set offset makes tiff() write that offset verbatim and add nothing
        // to the data area.
        entries_[dir].push_back({tag, format, count, {}, offset});
        return *this;
    }
    TiffBuilder &ascii(Dir dir, quint16 tag, const QByteArray &text)
    {
        // The terminating zero counts toward the entry count, so "Canon" is written with count 6
        // and goes to the data area.
        QByteArray v = text + '\0';
        return raw(dir, tag, 2, quint32(v.size()), v);
    }
    TiffBuilder &shorts(Dir dir, quint16 tag, std::initializer_list<quint32> values, quint16 format = 3)
    {
        // Each value becomes two bytes in the builder's order; the count is the number of values,
        // and the format can be overridden for other 16-bit types.
        QByteArray v;
        for (quint32 x : values)
            v += u16(x);
        return raw(dir, tag, format, quint32(values.size()), v);
    }
    TiffBuilder &longs(Dir dir, quint16 tag, std::initializer_list<quint32> values, quint16 format = 4)
    {
        QByteArray v;
        for (quint32 x : values)
            v += u32(x);
        return raw(dir, tag, format, quint32(values.size()), v);
    }
    TiffBuilder &rationals(Dir dir, quint16 tag, std::initializer_list<std::pair<quint32, quint32>> values,
                           quint16 format = 5)
    {
        // Each pair is written as numerator then denominator, eight bytes per value, so even a
        // single rational exceeds four bytes and goes to the data area.
        QByteArray v;
        for (auto [n, d] : values)
            v += u32(n) + u32(d);
        return raw(dir, tag, format, quint32(values.size()), v);
    }
    TiffBuilder &byte(Dir dir, quint16 tag, char value, quint16 format = 2)
    {
        // Written as the character followed by a zero, with count 2; the format defaults to 2, as
        // in ascii(), and can be overridden.
        return raw(dir, tag, format, 2, QByteArray(1, value) + '\0');
    }
    TiffBuilder &thumbnail(const QByteArray &jpeg)
    {
        // A non-empty image makes tiff() add two IFD1 entries, its offset and its length, and link
        // IFD1 from IFD0.
        thumbnail_ = jpeg;
        return *this;
    }
    TiffBuilder &magic(quint16 m)
    {
        // Replaces the header's 16-bit number, 42 by default, so tests can produce a header that a
        // reader must reject.
        magic_ = m;
        return *this;
    }

    QByteArray tiff() const
    {
        // Works on a copy, so the added pointer entries and the filled-in offsets leave the
        // builder unchanged and tiff() can be called repeatedly.
        auto entries = entries_;
        const bool hasExif = !entries[Exif].empty();
        const bool hasGps = !entries[Gps].empty();
        // Records where each pointer entry sits, so its offset can be filled in once the table
        // positions are known.
        const size_t exifPointer = entries[Ifd0].size();
        if (hasExif)
            entries[Ifd0].push_back({0x8769, 4, 1, {}, 0});
        const size_t gpsPointer = entries[Ifd0].size();
        if (hasGps)
            entries[Ifd0].push_back({0x8825, 4, 1, {}, 0});
        if (!thumbnail_.isEmpty()) {
            entries[Ifd1].push_back({0x0201, 4, 1, {}, 0});
            entries[Ifd1].push_back({0x0202, 4, 1, u32(quint32(thumbnail_.size())), std::nullopt});
        }
        // First pass: each written table takes 2 bytes of count, 12 bytes per entry and 4 bytes of
        // next pointer; an IFD0 with two entries starts at 8 and takes 30 bytes, so the next table
        // starts at 38.
        quint32 offsets[4] = {};
        quint32 pos = 8;
        for (int d = 0; d < 4; ++d) {
            if (d != Ifd0 && entries[d].empty())
                continue;
            offsets[d] = pos;
            pos += 2 + 12 * quint32(entries[d].size()) + 4;
        }
        if (hasExif)
            entries[Ifd0][exifPointer].offset = offsets[Exif];
        if (hasGps)
            entries[Ifd0][gpsPointer].offset = offsets[Gps];
        QByteArray data;
        // Values and the thumbnail follow the last table, so their offsets are known only after
        // the first pass.
        const quint32 dataStart = pos;
        if (!thumbnail_.isEmpty()) {
            // The thumbnail is placed first in the data area, so its offset entry is exactly
            // dataStart.
            entries[Ifd1][0].offset = dataStart;
            data += thumbnail_;
        }
        QByteArray out = (le_ ? QByteArray("II") : QByteArray("MM")) + u16(magic_) + u32(offsets[Ifd0]);
        for (int d = 0; d < 4; ++d) {
            if (d != Ifd0 && entries[d].empty())
                continue;
            out += u16(quint32(entries[d].size()));
            for (const auto &e : entries[d]) {
                out += u16(e.tag) + u16(e.format) + u32(e.count);
                // An explicit offset takes precedence over the value; this is how pointer entries
                // and pointing() entries are written.
                if (e.offset) {
                    out += u32(*e.offset);
                } else if (e.value.size() <= 4) {
                    // Values of four bytes or fewer are padded with zeros to fill the four-byte
                    // slot.
                    out += e.value + QByteArray(4 - e.value.size(), '\0');
                } else {
                    // Longer values are appended in entry order with no alignment, and their
                    // offsets count from the TIFF header.
                    out += u32(dataStart + quint32(data.size()));
                    data += e.value;
                }
            }
            // Only IFD0 links to a next table, and only to IFD1; every other table ends with a
            // zero next pointer.
            const bool linkThumbnail = d == Ifd0 && !entries[Ifd1].empty();
            out += u32(linkThumbnail ? offsets[Ifd1] : 0);
        }
        return out + data;
    }

    // The six-byte identifier comes before the TIFF header, so positions in the body equal TIFF
    // offsets plus 6.
    QByteArray app1Body() const { return QByteArray("Exif\0\0", 6) + tiff(); }

private:
    struct Entry
    {
        quint16 tag;
        quint16 format;
        quint32 count;
        QByteArray value;
        // Set for pointer entries and for pointing(); when it is present, the value bytes are
        // ignored.
        std::optional<quint32> offset;
    };
    bool le_;
    quint16 magic_ = 42;
    std::array<std::vector<Entry>, 4> entries_;
    QByteArray thumbnail_;
};

inline QByteArray segment(quint8 marker, const QByteArray &body)
{
    // The length field counts its own two bytes but not the marker, so a 10-byte body gives 12;
    // only the low 16 bits of the length are written.
    const int length = int(body.size()) + 2;
    QByteArray s;
    s += char(0xFF);
    s += char(marker);
    s += char((length >> 8) & 0xFF);
    s += char(length & 0xFF);
    return s + body;
}

// A baseline frame header: 8-bit samples, the given size and components.
inline QByteArray frameHeader(int width, int height, int components = 3)
{
    QByteArray body;
    // Precision 8, then height and width as big-endian 16-bit values, then the component count.
    body += char(8);
    body += char(height >> 8);
    body += char(height & 0xFF);
    body += char(width >> 8);
    body += char(width & 0xFF);
    body += char(components);
    for (int c = 0; c < components; ++c)
        body += QByteArray::fromHex("011100").replace(0, 1, QByteArray(1, char(c + 1)));
    return segment(0xC0, body);
}

// SOI, an APP1 with the given body, a frame header, a token scan and EOI.
inline QByteArray jpegWithApp1(const QByteArray &app1Body, int width = 16, int height = 8)
{
    // A fixed scan header and two scan bytes sit between the frame header and the final EOI, so
    // the file ends in FFD9.
    return QByteArray::fromHex("FFD8") + segment(0xE1, app1Body) + frameHeader(width, height)
        + segment(0xDA, QByteArray::fromHex("0301000200030000003F00")) + QByteArray::fromHex("1234FFD9");
}

} // namespace quillon::test
