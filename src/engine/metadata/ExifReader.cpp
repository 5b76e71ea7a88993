/*
 * Reads camera data from a JPEG buffer or file into an ExifRecord. parseExifFromJpeg and
 * parseExifFromJpegFile check for an FF D8 start and an FF D9 end (after any 00/FF padding), and
 * parseTrimmed finds the first FF E1 marker and checks its segment length. parseExifSegment then
 * reads the TIFF header, the first directory and the directory that tag 0x8769 points to, and
 * parseGps reads the one that tag 0x8825 points to. readIfdEntry decodes each directory entry into
 * an IfdEntry whose values stay pointers into the caller's buffer, so that buffer must outlive the
 * entries. A TIFF offset becomes a buffer position by adding kTiffStart.
 */
#include "engine/metadata/ExifReader.h"

#include "platform/ReadOnlyFile.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace quillon {

namespace {

// Format codes of a directory entry; formatSize gives the byte width of each value, and isAccepted
// turns away any code not listed here.
constexpr quint16 kFormatByte = 1;
constexpr quint16 kFormatAscii = 2;
constexpr quint16 kFormatShort = 3;
constexpr quint16 kFormatLong = 4;
constexpr quint16 kFormatRational = 5;
constexpr quint16 kFormatUndefined = 7;
constexpr quint16 kFormatSignedLong = 9;
constexpr quint16 kFormatSignedRational = 10;

// Offsets in the TIFF structure count from the TIFF header, six bytes into
// the segment body.
constexpr quint64 kTiffStart = 6;

// Reads two bytes in the directory's byte order; for example, bytes 2A 00 give 42 little-endian
// and 10752 big-endian.
quint16 read16(const quint8 *p, bool littleEndian)
{
    return littleEndian ? quint16(p[0] | (p[1] << 8)) : quint16((p[0] << 8) | p[1]);
}

quint32 read32(const quint8 *p, bool littleEndian)
{
    if (littleEndian)
        return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// A zero denominator yields 0 instead of infinity or NaN, so a broken rational reads as 0, the
// same as an absent field.
double ratio(quint32 numerator, quint32 denominator)
{
    return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
}

double signedRatio(qint32 numerator, qint32 denominator)
{
    return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
}

// A signed long that fits the unsigned field it is stored in.
template<typename Field>
void setFromSignedLong(Field &field, qint32 value)
{
    // Negative values and values above the field's maximum leave the field unchanged; for a
    // quint16 field, 70000 and -1 are both dropped and 6 is stored.
    if (value >= 0 && quint64(value) <= std::numeric_limits<Field>::max())
        field = Field(value);
}

// Bytes per value; readIfdEntry only reaches the 0 case with Undefined, since isAccepted has
// already turned other codes away.
quint64 formatSize(quint16 format)
{
    switch (format) {
    case kFormatByte:
    case kFormatAscii:
        return 1;
    case kFormatShort:
        return 2;
    case kFormatLong:
    case kFormatSignedLong:
        return 4;
    case kFormatRational:
    case kFormatSignedRational:
        return 8;
    default:
        return 0;
    }
}

// Signed entries are the only ones readIfdEntry keeps when their values lie outside the segment.
bool isSigned(quint16 format)
{
    return format == kFormatSignedLong || format == kFormatSignedRational;
}

bool isAccepted(quint16 format)
{
    return (format >= kFormatByte && format <= kFormatRational) || format == kFormatUndefined
        || format == kFormatSignedLong || format == kFormatSignedRational;
}

// The three rationals of a GPS coordinate at a TIFF offset, if they lie inside.
bool readCoordinate(const quint8 *p, quint64 m, quint32 offset, bool le, ExifRecord::Coordinate &c)
{
    const quint64 pos = quint64(offset) + kTiffStart;
    // The 24 bytes are three 8-byte rationals; when they do not fit, nothing is written and c
    // keeps its earlier content.
    if (pos + 24 > m)
        return false;
    c.degrees = ratio(read32(p + pos, le), read32(p + pos + 4, le));
    c.minutes = ratio(read32(p + pos + 8, le), read32(p + pos + 12, le));
    c.seconds = ratio(read32(p + pos + 16, le), read32(p + pos + 20, le));
    return true;
}

bool readOneRational(const quint8 *p, quint64 m, quint32 offset, bool le, double &value)
{
    const quint64 pos = quint64(offset) + kTiffStart;
    // One rational needs 8 bytes; on failure value keeps its earlier content.
    if (pos + 8 > m)
        return false;
    value = ratio(read32(p + pos, le), read32(p + pos + 4, le));
    return true;
}

// Applies one first-directory entry to the record and skips entries with an unexpected format. The
// two pointer tags only record where the Exif and GPS directories start, and parseExifSegment
// follows them after the loop.
void readIfd0Entry(ExifRecord &r, const IfdEntry &e, quint64 &exifPos, quint64 &gpsPos)
{
    switch (e.tag()) {
    case 0x0102:
        if (e.format() == kFormatShort && e.count() > 0)
            r.bitsPerSample = quint16(e.integer(0));
        break;
    case 0x010E:
    case 0x010F:
    case 0x0110:
    case 0x0131:
    case 0x0132:
    case 0x8298: {
        if (e.format() != kFormatAscii)
            break;
        // Picks the record field by tag so the six text tags share one ASCII check; the last arm
        // covers 0x8298, the only tag left in this case.
        QByteArray &field = e.tag() == 0x010E ? r.imageDescription
            : e.tag() == 0x010F               ? r.make
            : e.tag() == 0x0110               ? r.model
            : e.tag() == 0x0131               ? r.software
            : e.tag() == 0x0132               ? r.dateTime
                                              : r.copyright;
        field = e.text();
        break;
    }
    case 0x0112:
        // A SHORT is used as is; a signed LONG is stored only when it fits the quint16 field.
        if (e.format() == kFormatShort && e.count() > 0)
            r.orientation = quint16(e.integer(0));
        else if (e.format() == kFormatSignedLong && e.hasValues())
            setFromSignedLong(r.orientation, e.signedInteger(0));
        break;
    case 0x8769:
        // The format of these pointer entries is not checked. A value past the data only makes the
        // later bounds checks skip that directory.
        exifPos = quint64(e.valueOrOffset()) + kTiffStart;
        break;
    case 0x8825:
        gpsPos = quint64(e.valueOrOffset()) + kTiffStart;
        break;
    default:
        break;
    }
}

// Applies one Exif-directory entry; each field takes only its expected formats, and for a repeated
// tag the last valid entry wins.
void readExifEntry(ExifRecord &r, const IfdEntry &e)
{
    const quint16 f = e.format();
    const bool has = e.count() > 0;
    switch (e.tag()) {
    case 0x829A:
    case 0x829D:
    case 0x9204:
    case 0x9206:
    case 0x920A:
        if (f == kFormatRational && has) {
            const double v = e.rational(0);
            switch (e.tag()) {
            case 0x829A: r.exposureTime = v; break;
            case 0x829D: r.fNumber = v; break;
            case 0x9204: r.exposureBiasValue = v; break;
            case 0x9206: r.subjectDistance = v; break;
            default: r.focalLength = v; break;
            }
        } else if (e.tag() == 0x9204 && f == kFormatSignedRational && e.hasValues()) {
            r.exposureBiasValue = e.signedRational(0);
        }
        break;
    case 0x8822:
    case 0x8827:
    case 0x9207:
    case 0xA405:
        if (f == kFormatShort && has) {
            const quint16 v = quint16(e.integer(0));
            switch (e.tag()) {
            case 0x8822: r.exposureProgram = v; break;
            case 0x8827: r.isoSpeedRatings = v; break;
            case 0x9207: r.meteringMode = v; break;
            default: r.focalLengthIn35mm = v; break;
            }
        }
        break;
    case 0x9003:
    case 0x9004:
    case 0x9291:
        if (f == kFormatAscii) {
            QByteArray &field = e.tag() == 0x9003 ? r.dateTimeOriginal
                : e.tag() == 0x9004               ? r.dateTimeDigitized
                                                  : r.subSecTimeOriginal;
            field = e.text();
        }
        break;
    case 0x9209:
        if (f == kFormatShort && has) {
            const quint32 v = e.integer(0);
            // The value is split into bit fields: bit 0 is fired, bits 1-2 are returned light and
            // bits 3-4 are mode; 25 (binary 11001) gives 1, 0 and 3.
            r.flashFired = quint8(v & 1);
            r.flashReturnedLight = quint16((v >> 1) & 3);
            r.flashMode = quint16((v >> 3) & 3);
        }
        break;
    case 0xA002:
    case 0xA003:
        if ((f == kFormatShort || f == kFormatLong) && has)
            (e.tag() == 0xA002 ? r.imageWidth : r.imageHeight) = e.integer(0);
        else if (f == kFormatSignedLong && e.hasValues())
            setFromSignedLong(e.tag() == 0xA002 ? r.imageWidth : r.imageHeight, e.signedInteger(0));
        break;
    case 0xA20E:
    case 0xA20F:
        if (f == kFormatRational && has)
            (e.tag() == 0xA20E ? r.focalPlaneXResolution : r.focalPlaneYResolution) = e.rational(0);
        break;
    case 0xA432:
        if (f == kFormatRational) {
            // Up to four rationals fill these slots in this order; with fewer values, the
            // remaining slots keep their cleared 0.
            double *const slots[] = {&r.lensMinFocalLength, &r.lensMaxFocalLength, &r.lensFStopMin,
                                     &r.lensFStopMax};
            for (quint32 i = 0; i < std::min<quint32>(e.count(), 4); ++i)
                *slots[i] = e.rational(i);
        }
        break;
    case 0xA433:
    case 0xA434:
        if (f == kFormatAscii)
            (e.tag() == 0xA433 ? r.lensMake : r.lensModel) = e.text();
        break;
    default:
        break;
    }
}

// Reads the GPS directory at buffer position g, in the byte order parseExifSegment stored in the
// record. When no GPS tag was seen, g equals m, so the first check answers success with no GPS
// field set. A directory too short for its declared entries is corrupt.
int parseGps(ExifRecord &r, const quint8 *p, quint64 m, quint64 g)
{
    if (m < g + 4)
        return ExifSuccess;
    const bool le = r.byteOrder == 1;
    const quint64 k = read16(p + g, le);
    // Two count bytes, k entries of 12 bytes and the 4-byte next-directory offset must all lie
    // inside; for k = 5 that is g + 66 bytes.
    if (m < g + 6 + 12 * k)
        return ExifCorrupt;
    bool haveLatitude = false;
    bool haveLongitude = false;
    bool haveAltitude = false;
    for (quint64 i = 0; i < k; ++i) {
        const quint8 *e = p + g + 2 + 12 * i;
        const quint16 tag = read16(e, le);
        const quint16 format = read16(e + 2, le);
        const quint32 count = read32(e + 4, le);
        const quint32 offset = read32(e + 8, le);
        const bool rationalFormat = format == kFormatRational || format == kFormatSignedRational;
        switch (tag) {
        case 1:
            // The reference letter is the first byte of the inline value field, read without
            // checking format or count; a zero byte becomes '?'.
            r.latComponents.direction = e[8] == 0 ? '?' : char(e[8]);
            break;
        case 2:
            if (rationalFormat && count == 3)
                haveLatitude = readCoordinate(p, m, offset, le, r.latComponents) || haveLatitude;
            break;
        case 3:
            r.lonComponents.direction = e[8] == 0 ? '?' : char(e[8]);
            break;
        case 4:
            if (rationalFormat && count == 3)
                haveLongitude = readCoordinate(p, m, offset, le, r.lonComponents) || haveLongitude;
            break;
        case 5:
            r.altitudeRef = e[8];
            break;
        case 6:
            if (rationalFormat)
                haveAltitude = readOneRational(p, m, offset, le, r.altitude) || haveAltitude;
            break;
        case 11:
            if (rationalFormat)
                readOneRational(p, m, offset, le, r.dop);
            break;
        default:
            break;
        }
    }
    // References and values may come in either order: sign at the end.
    auto decimal = [](const ExifRecord::Coordinate &c) {
        // Degrees plus minutes and seconds as fractions: 48, 30 and 36 give 48 + 0.5 + 0.01 =
        // 48.51.
        return c.degrees + c.minutes / 60.0 + c.seconds / 3600.0;
    };
    if (haveLatitude)
        r.latitude = decimal(r.latComponents);
    if (haveLongitude)
        r.longitude = decimal(r.lonComponents);
    // 'S' and 'W' negate the value; any other letter, including '?', leaves it positive.
    if (r.latComponents.direction == 'S')
        r.latitude = -r.latitude;
    if (r.lonComponents.direction == 'W')
        r.longitude = -r.longitude;
    // A reference of 1 negates the altitude, and only when one was read.
    if (haveAltitude && r.altitudeRef == 1)
        r.altitude = -r.altitude;
    return ExifSuccess;
}

// Steps after the trailer check: n is the trimmed length of the data and the
// APP1 marker is looked for in the first scanEnd bytes.
int parseTrimmed(ExifRecord &record, const quint8 *b, quint64 n, quint64 scanEnd)
{
    // Clearing here means every field the segment lacks keeps its default; fields read before a
    // later check fails stay set.
    clearExifRecord(record);
    // i starts at n - 1 as a not-found value: it makes the length check below fail with no-EXIF.
    quint64 i = n - 1;
    const quint64 last = std::min(n - 2, scanEnd);
    // Finds the first FF E1 pair that starts no later than last; j + 1 stays inside because last
    // is at most n - 2.
    for (quint64 j = 0; j <= last && n >= 2; ++j) {
        if (b[j] == 0xFF && b[j + 1] == 0xE1) {
            i = j;
            break;
        }
    }
    // The marker and its two length bytes must fit. With no marker and n = 1000, i is 999, and
    // 1000 < 1003 gives no-EXIF.
    if (n < i + 4)
        return ExifNoExif;
    // The big-endian length counts its own two bytes and the body; 16 is those two bytes plus the
    // six-byte Exif header and the eight-byte TIFF header.
    const quint64 segmentLength = (quint64(b[i + 2]) << 8) | b[i + 3];
    if (segmentLength < 16 || i + 2 + segmentLength > n)
        return ExifCorrupt;
    // The body is passed with a length that runs to the end of the data, not the segment's own
    // length, so offsets past the segment are still read when the data holds them.
    return parseExifSegment(record, b + i + 4, n - (i + 4));
}

// Trailing 0x00/0xFF padding is dropped; the data must then end in FF D9.
// Answers the trimmed length, or 0 when the data does not end so.
quint64 trimmedLength(const quint8 *b, quint64 n)
{
    // Data ending in FF D9 00 FF drops its last two bytes and answers the length through D9; data
    // ending in FF D8 answers 0.
    while (n > 2) {
        const quint8 last = b[n - 1];
        if (last == 0x00 || last == 0xFF) {
            --n;
            continue;
        }
        return (last == 0xD9 && b[n - 2] == 0xFF) ? n : 0;
    }
    return n;
}

} // namespace

quint32 IfdEntry::integer(quint32 i) const
{
    if (ignored_ || i >= count_)
        return 0;
    switch (format_) {
    case kFormatByte:
        return values_[i];
    case kFormatShort:
        // The 64-bit multiply keeps the byte offset from wrapping for a large i; readIfdEntry has
        // already checked that all count_ values lie inside the segment.
        return read16(values_ + 2 * quint64(i), littleEndian_);
    case kFormatLong:
        return read32(values_ + 4 * quint64(i), littleEndian_);
    default:
        return 0;
    }
}

double IfdEntry::rational(quint32 i) const
{
    if (ignored_ || format_ != kFormatRational || i >= count_)
        return 0;
    const quint8 *v = values_ + 8 * quint64(i);
    return ratio(read32(v, littleEndian_), read32(v + 4, littleEndian_));
}

qint32 IfdEntry::signedInteger(quint32 i) const
{
    // Signed entries may lack values (see readIfdEntry), hence a null check the unsigned readers
    // do not need.
    if (ignored_ || format_ != kFormatSignedLong || !values_ || i >= count_)
        return 0;
    return qint32(read32(values_ + 4 * quint64(i), littleEndian_));
}

double IfdEntry::signedRational(quint32 i) const
{
    if (ignored_ || format_ != kFormatSignedRational || !values_ || i >= count_)
        return 0;
    const quint8 *v = values_ + 8 * quint64(i);
    // Both parts are read as two's-complement 32-bit values: FF FF FF FE over 00 00 00 02 in
    // big-endian order gives -2 / 2 = -1.
    return signedRatio(qint32(read32(v, littleEndian_)), qint32(read32(v + 4, littleEndian_)));
}

QByteArray IfdEntry::text() const
{
    if (ignored_ || (format_ != kFormatAscii && format_ != kFormatByte))
        return {};
    const auto *begin = reinterpret_cast<const char *>(values_);
    // The text ends at the first zero byte within count bytes, or at count when there is none;
    // trailing blanks and tabs are then dropped, so "Canon   " gives "Canon".
    const auto *end = std::find(begin, begin + count_, '\0');
    // Cameras pad fixed-size texts with blanks.
    while (end != begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    return QByteArray(begin, end - begin);
}

void clearExifRecord(ExifRecord &record)
{
    record = ExifRecord{};
}

// Decodes the 12 bytes at position: tag, format, count, and a 4-byte field that holds the values
// inline when they take 4 bytes or less, or else their offset from the TIFF header. The entry
// starts ignored. It becomes usable only when its format is accepted and, unless signed, its
// values lie inside segmentLength.
IfdEntry readIfdEntry(const quint8 *segment, quint64 position, bool littleEndian, quint64 segmentLength)
{
    IfdEntry entry;
    if (!segment || position + 12 > segmentLength)
        return entry;
    const quint8 *e = segment + position;
    entry.littleEndian_ = littleEndian;
    entry.tag_ = read16(e, littleEndian);
    entry.format_ = read16(e + 2, littleEndian);
    entry.count_ = read32(e + 4, littleEndian);
    entry.valueOrOffset_ = read32(e + 8, littleEndian);
    if (!isAccepted(entry.format_))
        return entry;
    const quint64 size = formatSize(entry.format_);
    if (size == 0) {
        // Undefined entries are seen but carry no values.
        entry.ignored_ = false;
        return entry;
    }
    // size is at most 8 and count is below 2^32, so the product fits in 64 bits. Three SHORTs take
    // 6 bytes and are read from the offset; two SHORTs take 4 bytes and sit inline at position +
    // 8.
    const quint64 bytes = size * entry.count_;
    quint64 valuesPos = position + 8;
    if (bytes > 4)
        valuesPos = quint64(entry.valueOrOffset_) + kTiffStart;
    const bool fits = valuesPos + bytes <= segmentLength;
    if (!fits && !isSigned(entry.format_))
        return entry;
    entry.values_ = fits ? segment + valuesPos : nullptr;
    entry.ignored_ = false;
    return entry;
}

// Checks the Exif header, the II/MM byte order and the value 42. It then walks the first
// directory, the Exif directory when its pointer leads inside the data, and finally the GPS
// directory.
int parseExifSegment(ExifRecord &record, const quint8 *p, quint64 m)
{
    static constexpr quint8 kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (!p || m < 6 || !std::equal(kExifHeader, kExifHeader + 6, p))
        return ExifNoExif;
    if (m < 14)
        return ExifCorrupt;
    if (p[6] == 'I' && p[7] == 'I')
        record.byteOrder = 1;
    else if (p[6] == 'M' && p[7] == 'M')
        record.byteOrder = 0;
    else
        return ExifUnknownByteOrder;
    const bool le = record.byteOrder == 1;
    if (read16(p + 8, le) != 42)
        return ExifCorrupt;

    const quint64 d = read32(p + 10, le);
    // d is the TIFF offset of the first directory, so its entry count sits at buffer position d +
    // 6 and needs two bytes, hence m >= d + 8.
    if (d + kTiffStart >= m || m < d + 8)
        return ExifCorrupt;
    const quint64 k0 = read16(p + d + 6, le);
    // The count, k0 entries of 12 bytes and the next-directory offset must fit: d + 8 + 12 * k0 +
    // 4.
    if (m < d + 12 + 12 * k0)
        return ExifCorrupt;
    // m means no pointer was found; it fails the Exif check below and makes parseGps answer
    // success at once.
    quint64 exifPos = m;
    quint64 gpsPos = m;
    for (quint64 i = 0; i < k0; ++i) {
        const IfdEntry e = readIfdEntry(p, d + 8 + 12 * i, le, m);
        if (!e.isIgnored())
            readIfd0Entry(record, e, exifPos, gpsPos);
    }

    // An Exif pointer past the data skips that directory rather than failing, but once its count
    // is read, a directory too short for it is corrupt.
    if (exifPos + 4 <= m) {
        const quint64 k = read16(p + exifPos, le);
        if (m < exifPos + 6 + 12 * k)
            return ExifCorrupt;
        for (quint64 i = 0; i < k; ++i) {
            const IfdEntry e = readIfdEntry(p, exifPos + 2 + 12 * i, le, m);
            if (!e.isIgnored())
                readExifEntry(record, e);
        }
    }
    return parseGps(record, p, m, gpsPos);
}

int parseExifFromJpeg(ExifRecord &record, const quint8 *b, quint64 n)
{
    // Needs at least four bytes and an FF D8 start; a buffer whose end after padding is not FF D9
    // is also not a JPEG. The whole buffer is scanned for the marker.
    if (!b || n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return ExifNotJpeg;
    n = trimmedLength(b, n);
    if (n == 0)
        return ExifNotJpeg;
    return parseTrimmed(record, b, n, n);
}

namespace {

// A file up to this size is read whole; of a larger one the head is read,
// and the APP1 marker must begin in its first kScanWindow bytes.
constexpr quint64 kScanWindow = 1 << 20;
// A marker found at most kScanWindow bytes in, plus its four marker and length bytes and the
// largest 16-bit segment length, so the whole segment lies inside the head.
constexpr quint64 kHeadWindow = kScanWindow + 4 + 0xFFFF;
// Trailing padding of a large file is looked through up to this much.
constexpr quint64 kMaxPadding = 1 << 20;

// The trimmed end of a large file, or 0 when it does not end in FF D9.
quint64 trimmedFileEnd(const ReadOnlyFile &file, quint64 size)
{
    // Reads blocks of up to 4097 bytes backwards from the end. Each next block ends one byte past
    // the previous start, so a FF before D9 across a block border is still found.
    constexpr quint64 kBlock = 4096;
    std::vector<quint8> block(kBlock + 1);
    quint64 end = size;
    // Gives up with 0 after about kMaxPadding bytes of padding, when a read fails, or when the
    // start of the file is reached with no byte other than padding.
    while (end > 2 && size - end < kMaxPadding) {
        const quint64 start = end > kBlock + 1 ? end - kBlock - 1 : 0;
        const quint64 len = end - start;
        if (!file.read(block.data(), len, start))
            return 0;
        // The first byte of the block is only the partner of a marker.
        for (quint64 j = len; j > 1; --j) {
            const quint8 byte = block[j - 1];
            if (byte == 0x00 || byte == 0xFF)
                continue;
            // A file of size 5000 ending in FF D9 00 00 answers 4998, the length up to and
            // including D9.
            return (byte == 0xD9 && block[j - 2] == 0xFF) ? start + j : 0;
        }
        end = start + 1;
    }
    return 0;
}

} // namespace

// Needs a regular file of at least four bytes that starts with FF D8. Files up to kHeadWindow go
// whole through parseExifFromJpeg. For larger ones, the end is checked from the tail, only the
// head is read, and the marker must begin within kScanWindow bytes.
int parseExifFromJpegFile(ExifRecord &record, const QString &path)
{
    const ReadOnlyFile file(path);
    if (!file.isOpen() || !file.isRegular() || file.size() < 4)
        return ExifNotJpeg;
    const quint64 size = file.size();
    quint8 magic[2];
    if (!file.read(magic, 2, 0) || magic[0] != 0xFF || magic[1] != 0xD8)
        return ExifNotJpeg;

    if (size <= kHeadWindow) {
        std::vector<quint8> bytes(size);
        if (!file.read(bytes.data(), size, 0))
            return ExifNotJpeg;
        return parseExifFromJpeg(record, bytes.data(), size);
    }
    const quint64 n = trimmedFileEnd(file, size);
    if (n == 0)
        return ExifNotJpeg;
    const quint64 headLength = std::min(n, kHeadWindow);
    std::vector<quint8> head(headLength);
    if (!file.read(head.data(), headLength, 0))
        return ExifNotJpeg;
    // The segment body then runs only to the end of the head, which kHeadWindow makes long enough
    // for any segment that starts inside the scan window.
    return parseTrimmed(record, head.data(), headLength, kScanWindow);
}

} // namespace quillon
