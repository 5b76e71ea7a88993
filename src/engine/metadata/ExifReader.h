#pragma once

#include <QByteArray>

#include <cstdint>

namespace quillon {

// Camera data of one JPEG image, as the EXIF block gives it. Texts are the
// raw bytes of the entry; they end at their first zero byte when used.
struct ExifRecord
{
    quint8 byteOrder = 0; // 1 little-endian ("II"), 0 big-endian ("MM")
    QByteArray imageDescription;
    QByteArray make;
    QByteArray model;
    quint16 orientation = 0;
    quint16 bitsPerSample = 0;
    QByteArray software;
    QByteArray dateTime;
    QByteArray dateTimeOriginal;
    QByteArray dateTimeDigitized;
    QByteArray subSecTimeOriginal;
    QByteArray copyright;
    double exposureTime = 0;
    double fNumber = 0;
    quint16 exposureProgram = 0;
    quint16 isoSpeedRatings = 0;
    double exposureBiasValue = 0;
    double subjectDistance = 0;
    double focalLength = 0;
    quint16 focalLengthIn35mm = 0;
    quint8 flashFired = 0;
    quint16 flashReturnedLight = 0;
    quint16 flashMode = 0;
    quint16 meteringMode = 0;
    quint32 imageWidth = 0;
    quint32 imageHeight = 0;

    struct Coordinate
    {
        double degrees = 0;
        double minutes = 0;
        double seconds = 0;
        char direction = '?';
    };
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    quint8 altitudeRef = 0;
    double dop = 0;
    Coordinate latComponents;
    Coordinate lonComponents;

    double lensFStopMin = 0;
    double lensFStopMax = 0;
    double lensMinFocalLength = 0;
    double lensMaxFocalLength = 0;
    double focalPlaneXResolution = 0;
    double focalPlaneYResolution = 0;
    QByteArray lensMake;
    QByteArray lensModel;
};

// Result codes of a parse; only Success is acted on.
enum ExifResult : int {
    ExifSuccess = 0,
    ExifNotJpeg = 1982,
    ExifNoExif = 1983,
    ExifUnknownByteOrder = 1984,
    ExifCorrupt = 1985,
};

// One 12-byte directory entry. Values are read lazily from the segment the
// entry was read from, which must outlive it.
class IfdEntry
{
public:
    bool isIgnored() const { return ignored_; }
    quint16 tag() const { return tag_; }
    quint16 format() const { return format_; }
    quint32 count() const { return count_; }
    quint32 valueOrOffset() const { return valueOrOffset_; }

    // Value i as an unsigned integer (formats 1, 3, 4); 0 out of range.
    quint32 integer(quint32 i) const;
    // Value i of a rational entry (format 5); 0 when the denominator is 0.
    double rational(quint32 i) const;
    // The same for the signed formats 9 and 10.
    qint32 signedInteger(quint32 i) const;
    double signedRational(quint32 i) const;
    // An entry of a signed format whose values lie outside the segment is
    // kept (its tag may still point somewhere) but carries no values.
    bool hasValues() const { return values_ && count_ > 0; }
    // The bytes of an ASCII or byte entry up to the first zero byte,
    // without the blanks that end them.
    QByteArray text() const;

private:
    friend IfdEntry readIfdEntry(const quint8 *segment, quint64 position, bool littleEndian,
                                 quint64 segmentLength);
    const quint8 *values_ = nullptr;
    bool littleEndian_ = false;
    bool ignored_ = true;
    quint16 tag_ = 0;
    quint16 format_ = 0;
    quint32 count_ = 0;
    quint32 valueOrOffset_ = 0;
};

void clearExifRecord(ExifRecord &record);

// Parses the bytes of a whole JPEG file.
int parseExifFromJpeg(ExifRecord &record, const quint8 *bytes, quint64 length);

// Parses an APP1 segment body ("Exif\0\0" and the TIFF structure); length
// runs to the end of the available data, which may lie past the segment.
int parseExifSegment(ExifRecord &record, const quint8 *body, quint64 length);

// Reads the entry at position of the segment; an entry that does not fit,
// has an unknown format or (unless signed) points outside the segment comes
// back ignored.
IfdEntry readIfdEntry(const quint8 *segment, quint64 position, bool littleEndian,
                      quint64 segmentLength);

// Reads what the parse needs from a JPEG file on disk, without reading a
// large file whole, and parses it. Not-a-JPEG for unreadable files.
int parseExifFromJpegFile(ExifRecord &record, const QString &path);

} // namespace quillon
