/*
 * Reads an image's pixel size, bit depth, colour space, alpha and resolution from its header bytes
 * into attributes keyed by platform names. PNG and JPEG are parsed by hand through a ReadOnlyFile.
 * For PNG that means the signature, the IHDR chunk and the chunks before the image data; for JPEG
 * it means walking the segments up to the first frame header. Other types go to QImageReader,
 * which reports size and pixel format without decoding. The hand parsers fill a separate map that
 * is merged only when the parse succeeds, while QImageReader's results go straight into the
 * caller's map.
 */
#include "platform/spotlight/ImageHeader.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "platform/ReadOnlyFile.h"

#include <QImageReader>
#include <QPixelFormat>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillon {

namespace {

// Reads four bytes most significant first, the byte order PNG uses for its fields.
quint32 be32(const quint8 *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

quint16 be16(const quint8 *p)
{
    return quint16((p[0] << 8) | p[1]);
}

void setSize(QVariantMap &a, quint32 width, quint32 height)
{
    a.insert(QStringLiteral("kMDItemPixelWidth"), qint64(width));
    a.insert(QStringLiteral("kMDItemPixelHeight"), qint64(height));
    // The count is computed in 64 bits because two 32-bit sides can multiply past 32 bits.
    a.insert(QStringLiteral("kMDItemPixelCount"), qint64(width) * qint64(height));
}

void setResolution(QVariantMap &a, double x, double y)
{
    a.insert(QStringLiteral("kMDItemResolutionWidthDPI"), x);
    a.insert(QStringLiteral("kMDItemResolutionHeightDPI"), y);
}

bool readPng(const ReadOnlyFile &r, QVariantMap &a)
{
    static constexpr quint8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 33 bytes cover the 8-byte signature and the whole IHDR chunk: length, type, 13 data
    // bytes and CRC.
    quint8 head[33];
    if (!r.read(head, sizeof head, 0) || !std::equal(kSignature, kSignature + 8, head)
        || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    // IHDR data starts at byte 16 with width and height; bit depth is at 24 and colour type at 25.
    const quint8 bitDepth = head[24];
    const quint8 colorType = head[25];
    setSize(a, be32(head + 16), be32(head + 20));
    a.insert(QStringLiteral("kMDItemBitsPerSample"), qint64(bitDepth));
    // Colour types 0 and 4 are grey; every other type, the palette type 3 included, is reported as
    // RGB.
    a.insert(QStringLiteral("kMDItemColorSpace"),
             (colorType == 0 || colorType == 4) ? QStringLiteral("Gray") : QStringLiteral("RGB"));
    bool alpha = colorType == 4 || colorType == 6;

    // The chunks before the image data: transparency, resolution, profile.
    quint64 pos = 33;
    // At most 64 chunks are read, and a read past the end of the file stops the loop earlier.
    for (int chunks = 0; chunks < 64; ++chunks) {
        quint8 chunk[8];
        if (!r.read(chunk, 8, pos))
            break;
        const quint32 length = be32(chunk);
        const char *type = reinterpret_cast<const char *>(chunk + 4);
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "tRNS", 4) == 0) {
            alpha = true;
        } else if (std::memcmp(type, "pHYs", 4) == 0 && length == 9) {
            quint8 phys[9];
            // Unit 1 means pixels per metre; any other unit sets nothing. For example, 2835 per
            // metre gives round(72.009) = 72 dpi.
            if (r.read(phys, 9, pos + 8) && phys[8] == 1) {
                // Pixels per metre, shown per inch.
                setResolution(a, std::round(be32(phys) * 0.0254), std::round(be32(phys + 4) * 0.0254));
            }
        } else if (std::memcmp(type, "iCCP", 4) == 0) {
            quint8 name[80];
            // The profile name comes first in the iCCP data and ends at a NUL within the first 80
            // bytes read.
            const size_t n = std::min<size_t>(length, sizeof name);
            if (r.read(name, n, pos + 8)) {
                const auto *begin = reinterpret_cast<const char *>(name);
                const size_t len = std::find(begin, begin + n, '\0') - begin;
                if (len > 0)
                    a.insert(QStringLiteral("kMDItemProfileName"), QString::fromLatin1(begin, qsizetype(len)));
            }
        }
        // Each chunk carries its length, type and a 4-byte CRC besides its data, hence the 12
        // extra bytes.
        pos += 12 + quint64(length);
    }
    a.insert(QStringLiteral("kMDItemHasAlphaChannel"), alpha);
    return true;
}

bool readJpeg(const ReadOnlyFile &r, QVariantMap &a)
{
    // Position 2 is just after the two-byte start-of-image marker.
    quint64 pos = 2;
    for (int segments = 0; segments < 256; ++segments) {
        quint8 marker[4];
        if (!r.read(marker, 4, pos) || marker[0] != 0xFF)
            return false;
        const quint8 type = marker[1];
        // A second 0xFF is padding, so the walk moves one byte and reads the marker again.
        if (type == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        // End of image or start of scan before any frame header means no size can be found, so the
        // parse fails.
        if (type == 0xD9 || type == 0xDA)
            return false;
        // The length counts its own two bytes but not the marker, so 2 is the smallest possible
        // value.
        const quint16 length = be16(marker + 2);
        if (length < 2)
            return false;
        // In JFIF APP0 data, byte 7 is the density unit and bytes 8 to 11 hold X and Y. Unit 1 is
        // per inch; unit 2 is per centimetre, so 118 becomes round(299.72) = 300.
        if (type == 0xE0 && length >= 16) {
            quint8 jfif[14];
            if (r.read(jfif, sizeof jfif, pos + 4) && std::memcmp(jfif, "JFIF\0", 5) == 0) {
                const quint8 units = jfif[7];
                const double x = be16(jfif + 8), y = be16(jfif + 10);
                if (units == 1)
                    setResolution(a, x, y);
                else if (units == 2)
                    setResolution(a, std::round(x * 2.54), std::round(y * 2.54));
            }
        }
        // Markers C0 to CF are frame headers except C4, C8 and CC, which mark other segment types.
        const bool frame = type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
        if (frame && length >= 8) {
            quint8 sof[6];
            if (!r.read(sof, sizeof sof, pos + 4))
                return false;
            // The frame header holds precision, then height, then width, so height is read at
            // offset 1 and width at offset 3.
            setSize(a, be16(sof + 3), be16(sof + 1));
            a.insert(QStringLiteral("kMDItemBitsPerSample"), qint64(sof[0]));
            const quint8 components = sof[5];
            // One component is reported as grey and four as CMYK; any other count is taken as RGB.
            a.insert(QStringLiteral("kMDItemColorSpace"), components == 1 ? QStringLiteral("Gray")
                                                              : components == 4 ? QStringLiteral("CMYK")
                                                                                : QStringLiteral("RGB"));
            a.insert(QStringLiteral("kMDItemHasAlphaChannel"), false);
            return true;
        }
        // The next marker follows the two marker bytes and the segment's length.
        pos += 2 + quint64(length);
    }
    return false;
}

void readOther(const QString &path, QVariantMap &a)
{
    // A name that is not UTF-8 is read through a file opened by its bytes.
    QFile file;
    // A path with escapes that cannot be opened adds nothing.
    if (fileNameHasEscapes(path) && !openRegularFileForReading(file, path))
        return;
    QImageReader reader;
    if (file.isOpen()) {
        reader.setDevice(&file);
        // Reading from a device hides the file name from the reader, so the format comes from the
        // lower-case extension.
        reader.setFormat(path::pathExtension(path).toLower().toLatin1());
    } else {
        reader.setFileName(path);
    }
    const QSize size = reader.size();
    if (!size.isValid())
        return;
    setSize(a, quint32(size.width()), quint32(size.height()));
    const QImage::Format format = reader.imageFormat();
    // By this point the size is already stored, even if the pixel format turns out to be unknown.
    if (format == QImage::Format_Invalid)
        return;
    const QPixelFormat pixel = QImage::toPixelFormat(format);
    // Alpha-only formats are counted as grey.
    const bool gray = pixel.colorModel() == QPixelFormat::Grayscale || pixel.colorModel() == QPixelFormat::Alpha;
    a.insert(QStringLiteral("kMDItemColorSpace"), gray ? QStringLiteral("Gray") : QStringLiteral("RGB"));
    a.insert(QStringLiteral("kMDItemHasAlphaChannel"), pixel.alphaUsage() == QPixelFormat::UsesAlpha);
    // For grey formats the bits of the whole pixel give the sample depth; for colour formats the
    // red channel's size stands for each sample.
    const int bits = gray ? pixel.bitsPerPixel() : pixel.redSize();
    if (bits > 0)
        a.insert(QStringLiteral("kMDItemBitsPerSample"), qint64(bits));
}

} // namespace

void addImageHeaderAttributes(const QString &path, const QString &mimeType, QVariantMap &attributes)
{
    if (mimeType == u"image/png" || mimeType == u"image/jpeg") {
        const ReadOnlyFile reader(path);
        // A PNG or JPEG that cannot be opened adds nothing.
        if (!reader.isOpen())
            return;
        QVariantMap found;
        const bool ok = mimeType == u"image/png" ? readPng(reader, found) : readJpeg(reader, found);
        if (ok)
            attributes.insert(found);
        return;
    }
    readOther(path, attributes);
}

} // namespace quillon
