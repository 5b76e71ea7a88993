/*
 * Checks the EXIF reader against bytes built with TiffBuilder. It tests which fields land in
 * ExifRecord and in the token texts, what result code each kind of malformed input gives, where
 * directory offsets may point, and how dates and numbers are formatted. parse() and tokens() wrap
 * the reader and its token list, cameraTiff() fills every directory, and expectTokenTexts() runs
 * tables of single-entry variations. Tests that depend on byte order are parameterised to run once
 * big-endian and once little-endian. The last test writes a sparse multi-gigabyte file to check
 * that a file is not read whole.
 */
#include "engine/metadata/ExifReader.h"
#include "engine/MetadataTestSupport.h"
#include "engine/metadata/ExifTokens.h"
#include "engine/ExifBuilder.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QHash>
#include <QTemporaryDir>

#include <clocale>
#include <functional>
#include <span>

#include <fcntl.h>
#include <unistd.h>

namespace quillon {
namespace {

using test::TiffBuilder;

int parse(ExifRecord &record, const QByteArray &bytes)
{
    // Passes the array's bytes as unsigned data together with their length; the return value is
    // one of the Exif* result codes.
    return parseExifFromJpeg(record, reinterpret_cast<const quint8 *>(bytes.constData()), quint64(bytes.size()));
}

QHash<QString, QString> tokens(const ExifRecord &record)
{
    QHash<QString, QString> out;
    // Flattens the reader's key/value list into a hash; if a key repeats, its last value is kept,
    // since insert replaces.
    for (const auto &[k, v] : exifTokenValues(record))
        out.insert(k, v);
    return out;
}

// A camera image with every directory, in the given byte order.
TiffBuilder cameraTiff(bool littleEndian)
{
    TiffBuilder t(littleEndian);
    // The expectations in ReadsEveryDirectoryAndThumbnail pair these tag numbers with token names;
    // for example, 0x010F gives "Manufacturer" and 0x8827 gives "ISO speed".
    t.ascii(TiffBuilder::Ifd0, 0x010F, "Canon")
        .ascii(TiffBuilder::Ifd0, 0x0110, "EOS 5D")
        .shorts(TiffBuilder::Ifd0, 0x0112, {6})
        .shorts(TiffBuilder::Ifd0, 0x0102, {8, 8, 8})
        .ascii(TiffBuilder::Ifd0, 0x0131, "Firmware 1.1")
        .ascii(TiffBuilder::Ifd0, 0x0132, "2024:12:30 10:11:12")
        .ascii(TiffBuilder::Ifd0, 0x8298, "(c) Someone")
        .ascii(TiffBuilder::Ifd0, 0x010E, "Abc")
        .rationals(TiffBuilder::Exif, 0x829A, {{1, 250}})
        .rationals(TiffBuilder::Exif, 0x829D, {{28, 10}})
        .rationals(TiffBuilder::Exif, 0x920A, {{50, 1}})
        .rationals(TiffBuilder::Exif, 0x9206, {{7, 2}})
        .shorts(TiffBuilder::Exif, 0x8822, {2})
        .shorts(TiffBuilder::Exif, 0x8827, {400})
        .shorts(TiffBuilder::Exif, 0x9207, {5})
        .shorts(TiffBuilder::Exif, 0xA405, {75})
        .shorts(TiffBuilder::Exif, 0x9209, {0x19})
        .longs(TiffBuilder::Exif, 0xA002, {4000})
        .shorts(TiffBuilder::Exif, 0xA003, {3000})
        .ascii(TiffBuilder::Exif, 0x9003, "2016:03:07 14:05:09")
        .ascii(TiffBuilder::Exif, 0x9004, "0000:00:00 00:00:00")
        .ascii(TiffBuilder::Exif, 0x9291, "42")
        .rationals(TiffBuilder::Exif, 0xA432, {{24, 1}, {70, 1}, {28, 10}, {40, 10}})
        .rationals(TiffBuilder::Exif, 0xA20E, {{3000, 1}})
        .ascii(TiffBuilder::Exif, 0xA433, "Lensmaker")
        .ascii(TiffBuilder::Exif, 0xA434, "Zoom 24-70")
        .byte(TiffBuilder::Gps, 1, 'N')
        .rationals(TiffBuilder::Gps, 2, {{48, 1}, {51, 1}, {2400, 100}})
        .rationals(TiffBuilder::Gps, 4, {{2, 1}, {21, 1}, {0, 1}})
        .byte(TiffBuilder::Gps, 3, 'W')
        .byte(TiffBuilder::Gps, 5, 1, 1)
        .rationals(TiffBuilder::Gps, 6, {{355, 10}})
        .rationals(TiffBuilder::Gps, 11, {{5, 2}});
    // Returned by value, so callers can still add a thumbnail or more entries.
    return t;
}

// One entry written beside a model name, and the text it gives a token.
struct TokenCase
{
    const char *name;
    std::function<void(TiffBuilder &)> build;
    const char *token;
    const char *text;
};

void expectTokenTexts(bool littleEndian, std::span<const TokenCase> cases)
{
    // Each case gets a fresh builder holding only a model name plus its own entry, so cases cannot
    // affect one another; a failed parse ends the loop through ASSERT, and the remaining cases do
    // not run.
    for (const TokenCase &c : cases) {
        TiffBuilder t(littleEndian);
        t.ascii(TiffBuilder::Ifd0, 0x0110, "X");
        c.build(t);
        ExifRecord r;
        ASSERT_EQ(parse(r, test::jpegWithApp1(t.app1Body())), ExifSuccess) << c.name;
        EXPECT_EQ(tokens(r).value(c.token), QString::fromUtf8(c.text)) << c.name;
    }
}

class ExifTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before every test of this fixture and of ExifByteOrderTest, which derives from it.
        test::useRegisteredDefaults();
    }
};

// The bool parameter is the builder's byte order: true writes little-endian "II" and false writes
// big-endian "MM".
class ExifByteOrderTest : public ExifTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ExifByteOrderTest, ReadsEveryDirectoryAndThumbnail)
{
    TiffBuilder t = cameraTiff(GetParam());
    // A thumbnail image inside the block must not disturb the parse.
    t.thumbnail(QByteArray::fromHex("FFD8FFE100104578696600004D4D002AFFD9"));
    ExifRecord r;
    ASSERT_EQ(parse(r, test::jpegWithApp1(t.app1Body())), ExifSuccess);
    // The record reports 1 for a little-endian block and 0 for a big-endian one.
    EXPECT_EQ(r.byteOrder, GetParam() ? 1 : 0);
    EXPECT_EQ(r.imageWidth, 4000u);
    EXPECT_EQ(r.imageHeight, 3000u);

    const auto k = tokens(r);
    // 37 is the number of entries in the table below, so every token the reader gives is checked
    // and no extra one can appear.
    EXPECT_EQ(k.size(), 37);
    // Worked values: an exposure time of 1/250 gives "250", the denominator over the numerator.
    // Flash 0x19 gives 1, 0 and 3, read from bit 0, bits 1–2 and bits 3–4. The latitude is 48 +
    // 51/60 + 24/3600 = 48.856667. W makes the longitude negative, and altitude reference 1 makes
    // the altitude negative. The digitize date stays raw because it does not parse as a date.
    const QHash<QString, QString> expected = {
        {"Manufacturer", "Canon"},
        {"Model", "EOS 5D"},
        {"Image orientation", "6"},
        {"Image bps", "8"},
        {"Software", "Firmware 1.1"},
        {"Image copyright", "(c) Someone"},
        {"Image description", "Abc"},
        {"Exposure time (s)", "250"},
        {"F number", "2.8"},
        {"Focal length", "50.000000"},
        {"Subject distance", "3.500000"},
        {"Exposure program", "2"},
        {"ISO speed", "400"},
        {"Metering", "5"},
        {"Focal length (35mm)", "75"},
        {"Flash", "1"},
        {"Flash return light", "0"},
        {"Flash mode", "3"},
        {"Image width", "4000"},
        {"Image height", "3000"},
        // "YYYY" is the week-based year: 30 Dec 2024 lies in week 1 of 2025.
        {"Image date/time", "30 Dec 2025 10-11-12"},
        {"Original date/time", "07 Mar 2016 14-05-09"},
        {"Digitize date/time", "0000:00:00 00:00:00"},
        {"Subsecond time", "42"},
        {"Lens min focal length", "24.000000"},
        {"Lens max focal length", "70.000000"},
        {"Lens f-stop min", "2.8"},
        {"Lens f-stop max", "4.0"},
        {"Focal plane XRes", "3000.000000"},
        {"Focal plane YRes", "0.000000"},
        {"Lens make", "Lensmaker"},
        {"Lens model", "Zoom 24-70"},
        {"GPS latitude", "48.856667 deg (48.000000 deg, 51.000000 min, 24.000000 sec N)"},
        {"GPS longitude", "-2.350000 deg (2.000000 deg, 21.000000 min, 0.000000 sec W)"},
        {"GPS altitude", "-35.500000"},
        {"GPS precision", "2.500000"},
        {"Exposure bias", "0.000000"},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(k.value(it.key()), it.value()) << it.key().toStdString();
}

// Runs each ExifByteOrderTest case first with false and then with true.
INSTANTIATE_TEST_SUITE_P(BothOrders, ExifByteOrderTest, ::testing::Bool());

TEST_F(ExifTest, MissingFieldsKeepTheirDefaultTexts)
{
    // Only a model is written, so every other token shows the reader's default text, and the GPS
    // reference falls back to "?".
    TiffBuilder t(true);
    t.ascii(TiffBuilder::Ifd0, 0x0110, "Model only");
    ExifRecord r;
    ASSERT_EQ(parse(r, test::jpegWithApp1(t.app1Body())), ExifSuccess);
    const auto k = tokens(r);
    EXPECT_EQ(k.value("Manufacturer"), "");
    EXPECT_EQ(k.value("F number"), "0.0");
    EXPECT_EQ(k.value("Focal length"), "0.000000");
    EXPECT_EQ(k.value("Exposure time (s)"), "0");
    EXPECT_EQ(k.value("Image date/time"), "");
    EXPECT_EQ(k.value("GPS latitude"), "0.000000 deg (0.000000 deg, 0.000000 min, 0.000000 sec ?)");
    EXPECT_EQ(k.value("GPS longitude"), "0.000000 deg (0.000000 deg, 0.000000 min, 0.000000 sec ?)");
}

TEST_F(ExifTest, FormatsAndValueForms)
{
    // An exposure of 2/1 s gives "0" and 1/3 s gives "3": the reciprocal, truncated to an integer.
    // Flash 0x07 puts 3 in bits 1–2. A GPS reference written after its value still sets the sign.
    // A latitude with only two rationals is not read, but its reference is still kept.
    const TokenCase cases[] = {
        {"flash 0x07", [](TiffBuilder &t) { t.shorts(TiffBuilder::Exif, 0x9209, {0x07}); }, "Flash return light", "3"},
        {"exposure 2 s", [](TiffBuilder &t) { t.rationals(TiffBuilder::Exif, 0x829A, {{2, 1}}); }, "Exposure time (s)", "0"},
        {"exposure 1/3", [](TiffBuilder &t) { t.rationals(TiffBuilder::Exif, 0x829A, {{1, 3}}); }, "Exposure time (s)", "3"},
        {"zero denominator", [](TiffBuilder &t) { t.rationals(TiffBuilder::Exif, 0x829D, {{28, 0}}); }, "F number", "0.0"},
        {"width as short", [](TiffBuilder &t) { t.shorts(TiffBuilder::Exif, 0xA002, {640}); }, "Image width", "640"},
        {"bias", [](TiffBuilder &t) { t.rationals(TiffBuilder::Exif, 0x9204, {{1, 3}}); }, "Exposure bias", "0.333333"},
        {"make of wrong format", [](TiffBuilder &t) { t.shorts(TiffBuilder::Ifd0, 0x010F, {65}); }, "Manufacturer", ""},
        {"unknown format", [](TiffBuilder &t) { t.raw(TiffBuilder::Ifd0, 0x010F, 6, 2, "A"); }, "Manufacturer", ""},
        {"south reference after value", [](TiffBuilder &t) {
             t.rationals(TiffBuilder::Gps, 2, {{10, 1}, {30, 1}, {0, 1}}).byte(TiffBuilder::Gps, 1, 'S'); },
         "GPS latitude", "-10.500000 deg (10.000000 deg, 30.000000 min, 0.000000 sec S)"},
        {"latitude with two values", [](TiffBuilder &t) {
             t.byte(TiffBuilder::Gps, 1, 'N').rationals(TiffBuilder::Gps, 2, {{10, 1}, {30, 1}}); },
         "GPS latitude", "0.000000 deg (0.000000 deg, 0.000000 min, 0.000000 sec N)"},
        {"gps value outside the data", [](TiffBuilder &t) { t.pointing(TiffBuilder::Gps, 6, 5, 1, 0xFFFFFFF0u); }, "GPS altitude", "0.000000"},
        {"entry value outside the data", [](TiffBuilder &t) { t.pointing(TiffBuilder::Ifd0, 0x010F, 2, 64, 0xFFFFFFF0u); }, "Manufacturer", ""},
        {"text ends at zero", [](TiffBuilder &t) { t.raw(TiffBuilder::Ifd0, 0x010F, 2, 8, QByteArray("Ni\0kon\0\0", 8)); }, "Manufacturer", "Ni"},
        {"Latin-1 text", [](TiffBuilder &t) { t.ascii(TiffBuilder::Ifd0, 0x8298, "\xA9 Me"); }, "Image copyright", "\u00A9 Me"},
        // Padding blanks go; those before and inside the text stay.
        {"padded text", [](TiffBuilder &t) { t.ascii(TiffBuilder::Ifd0, 0x0131, "FinePix E500   "); }, "Software", "FinePix E500"},
        {"blanks, zero, blanks", [](TiffBuilder &t) { t.raw(TiffBuilder::Ifd0, 0x010F, 2, 10, QByteArray("FUJI  \0  \0", 10)); }, "Manufacturer", "FUJI"},
        {"inner blanks", [](TiffBuilder &t) { t.ascii(TiffBuilder::Ifd0, 0x8298, " (c)  Me\t "); }, "Image copyright", " (c)  Me"},
        {"blanks only", [](TiffBuilder &t) { t.ascii(TiffBuilder::Exif, 0xA434, "    "); }, "Lens model", ""},
    };
    // Runs only big-endian; the signed cases below run in both byte orders.
    expectTokenTexts(false, cases);
}

// The standard stores the exposure bias as a signed rational, and some
// cameras store width, height and orientation as signed longs. Other tags
// keep their formats.
TEST_P(ExifByteOrderTest, SignedFormatsOfTheTagsThatUseThem)
{
    // Converts a negative value to its 32-bit two's-complement pattern, so -6 is written as
    // 0xFFFFFFFA.
    const auto minus = [](qint32 v) { return quint32(v); };
    // Format 10 is the signed rational and 9 the signed long. A bias of -6/6 gives -1, -4/6 gives
    // -0.666667 and 1/-3 gives -0.333333. A negative width and an orientation above 16 bits both
    // give 0.
    const TokenCase cases[] = {
        {"bias -1 EV in sixths", [&](TiffBuilder &t) { t.rationals(TiffBuilder::Exif, 0x9204, {{minus(-6), 6}}, 10); }, "Exposure bias", "-1.000000"},
        {"bias -2/3 EV", [&](TiffBuilder &t) { t.rationals(TiffBuilder::Exif, 0x9204, {{minus(-4), 6}}, 10); }, "Exposure bias", "-0.666667"},
        {"bias over a negative denominator", [&](TiffBuilder &t) { t.rationals(TiffBuilder::Exif, 0x9204, {{1, minus(-3)}}, 10); }, "Exposure bias", "-0.333333"},
        {"bias +1/3 EV", [](TiffBuilder &t) { t.rationals(TiffBuilder::Exif, 0x9204, {{1, 3}}, 10); }, "Exposure bias", "0.333333"},
        {"bias with zero denominator", [&](TiffBuilder &t) { t.rationals(TiffBuilder::Exif, 0x9204, {{minus(-6), 0}}, 10); }, "Exposure bias", "0.000000"},
        {"bias outside the data", [](TiffBuilder &t) { t.pointing(TiffBuilder::Exif, 0x9204, 10, 1, 0xFFFFFFF0u); }, "Exposure bias", "0.000000"},
        {"width as signed long", [](TiffBuilder &t) { t.longs(TiffBuilder::Exif, 0xA002, {640}, 9); }, "Image width", "640"},
        {"height as signed long", [](TiffBuilder &t) { t.longs(TiffBuilder::Exif, 0xA003, {480}, 9); }, "Image height", "480"},
        {"orientation as signed long", [](TiffBuilder &t) { t.longs(TiffBuilder::Ifd0, 0x0112, {8}, 9); }, "Image orientation", "8"},
        {"negative width", [&](TiffBuilder &t) { t.longs(TiffBuilder::Exif, 0xA002, {minus(-640)}, 9); }, "Image width", "0"},
        {"orientation beyond 16 bits", [](TiffBuilder &t) { t.longs(TiffBuilder::Ifd0, 0x0112, {0x10006}, 9); }, "Image orientation", "0"},
        {"F-number as signed rational", [](TiffBuilder &t) { t.rationals(TiffBuilder::Exif, 0x829D, {{28, 10}}, 10); }, "F number", "0.0"},
        {"ISO as signed long", [](TiffBuilder &t) { t.longs(TiffBuilder::Exif, 0x8827, {400}, 9); }, "ISO speed", "0"},
        {"bits per sample as signed long", [](TiffBuilder &t) { t.longs(TiffBuilder::Ifd0, 0x0102, {8}, 9); }, "Image bps", "0"},
        {"bias as signed long", [](TiffBuilder &t) { t.longs(TiffBuilder::Exif, 0x9204, {1}, 9); }, "Exposure bias", "0.000000"},
    };
    expectTokenTexts(GetParam(), cases);
}

TEST_F(ExifTest, ResultCodes)
{
    // A complete valid file: SOI, then the APP1 marker, with the segment's two length bytes at
    // indexes 4 and 5.
    const QByteArray good = test::jpegWithApp1(cameraTiff(true).app1Body());
    const QByteArray soi = QByteArray::fromHex("FFD8");
    const QByteArray eoi = QByteArray::fromHex("FFD9");
    // Wraps a raw APP1 body between SOI and EOI, with no frame header.
    auto withBody = [&](const QByteArray &body) { return soi + test::segment(0xE1, body) + eoi; };
    // An empty builder gives 20 bytes: 6 for the identifier, 8 for the header, 2 for the count and
    // 4 for the next pointer; truncating to 16 keeps the bytes up to and including the count.
    QByteArray ifdPastEnd = TiffBuilder(true).app1Body();
    ifdPastEnd.truncate(16); // entry table cut off
    QByteArray shortLength = good;
    // Declares 15 bytes, fewer than the segment actually holds.
    shortLength[5] = 15;
    shortLength[4] = 0;
    // Declares 0xFFF0 bytes, although only 10 body bytes and the EOI follow.
    QByteArray longLength = soi + QByteArray::fromHex("FFE1FFF0") + QByteArray("Exif\0\0II*\0", 10) + eoi;

    // Zero and FF bytes after the EOI are accepted, but any other trailing byte gives ExifNotJpeg,
    // and SOI followed only by zeros gives ExifNoExif. In the last case, left(14) keeps SOI,
    // marker, length and only 8 of the 16 declared body bytes.
    const struct
    {
        const char *name;
        QByteArray bytes;
        int result;
    } cases[] = {
        {"padding after EOI", good + QByteArray::fromHex("0000FFFF00"), ExifSuccess},
        {"garbage after EOI", good + "x", ExifNotJpeg},
        {"no SOI", QByteArray::fromHex("FFD9") + good.mid(2), ExifNotJpeg},
        {"too short", QByteArray::fromHex("FFD8D9"), ExifNotJpeg},
        {"empty", QByteArray(), ExifNotJpeg},
        {"only padding", QByteArray::fromHex("FFD80000"), ExifNoExif},
        {"no APP1", soi + test::segment(0xE0, "JFIF") + eoi, ExifNoExif},
        {"APP1 not Exif", withBody(QByteArray("XMP\0\0\0II*\0\x08\0\0\0\0\0\0\0", 18)), ExifNoExif},
        {"byte order IM", withBody(QByteArray("Exif\0\0IM*\0\x08\0\0\0\0\0\0\0", 18)), ExifUnknownByteOrder},
        {"magic 43", withBody(TiffBuilder(true).magic(43).app1Body()), ExifCorrupt},
        {"segment length 15", shortLength, ExifCorrupt},
        {"segment past end", longLength, ExifCorrupt},
        {"IFD0 table past end", withBody(ifdPastEnd), ExifCorrupt},
        {"body too short", withBody(QByteArray("Exif\0\0II*\0", 10) + QByteArray(6, '\0')).left(14) + eoi, ExifCorrupt},
    };
    for (const auto &c : cases) {
        ExifRecord r;
        EXPECT_EQ(parse(r, c.bytes), c.result) << c.name;
    }
}

TEST_F(ExifTest, DirectoriesNearTheEndOfTheData)
{
    // The EXIF directory pointer is rewritten once the body length is known;
    // the body keeps its length. Body positions are TIFF offsets + 6.
    auto bodyPointingAt = [](qint64 bodyPosition) {
        // The pointing entry's offset always takes four bytes, so the body length does not depend
        // on where it points; "Make" plus its zero goes to the data area.
        TiffBuilder t(true);
        t.ascii(TiffBuilder::Ifd0, 0x010F, "Make")
            .pointing(TiffBuilder::Ifd0, 0x8769, 4, 1, quint32(bodyPosition - 6));
        return t.app1Body();
    };
    // Here the body is 49 bytes: 6 for the identifier, 8 for the header, 30 for the two-entry IFD0
    // and 5 for the text.
    const qint64 bodyLength = bodyPointingAt(6).size();
    const QByteArray soi = QByteArray::fromHex("FFD8");
    const QByteArray eoi = QByteArray::fromHex("FFD9");
    // Points the EXIF directory at body position 49, just past the APP1 body, so it lands on
    // whatever the file holds after the segment.
    const QByteArray body = bodyPointingAt(bodyLength);
    TiffBuilder le(true);
    // One entry, tag 0x8827 as a short with value 800, then a zero next pointer: 18 bytes in all.
    const QByteArray table = le.u16(1) + le.u16(0x8827) + le.u16(3) + le.u32(1) + le.u32(800) + le.u32(0);

    ExifRecord r;
    // Starts two bytes before the end (at the EOI marker): skipped.
    EXPECT_EQ(parse(r, soi + test::segment(0xE1, body) + eoi), ExifSuccess);
    EXPECT_EQ(r.make, "Make");
    // After the APP1 segment but inside the file data: read.
    ASSERT_EQ(parse(r, soi + test::segment(0xE1, body) + table + eoi), ExifSuccess);
    EXPECT_EQ(r.isoSpeedRatings, 800);
    // Its entry table runs past the end: the parse fails.
    QByteArray twoEntries = table;
    // Claims two entries, which need 30 bytes, while only this 18-byte table and the 2-byte EOI
    // follow.
    twoEntries[0] = 2;
    EXPECT_EQ(parse(r, soi + test::segment(0xE1, body) + twoEntries + eoi), ExifCorrupt);
}

TEST_F(ExifTest, ValuesAreLocaleFree)
{
    // Turkish writes "2,8"; the texts must not follow the C locale.
    if (!std::setlocale(LC_NUMERIC, "tr_TR.UTF-8"))
        GTEST_SKIP() << "tr_TR.UTF-8 not available";
    // The tokens are computed while the Turkish locale is active, and the locale is reset to "C"
    // before the checks; 105/2 should read 52.5.
    TiffBuilder t(true);
    t.rationals(TiffBuilder::Exif, 0x829D, {{28, 10}}).rationals(TiffBuilder::Exif, 0x920A, {{105, 2}});
    ExifRecord r;
    ASSERT_EQ(parse(r, test::jpegWithApp1(t.app1Body())), ExifSuccess);
    const auto k = tokens(r);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(k.value("F number"), "2.8");
    EXPECT_EQ(k.value("Focal length"), "52.500000");
}

TEST_F(ExifTest, DatesParseStrictly)
{
    // Each text must match the whole pattern exactly; zero or out-of-range fields, a different
    // separator, a one-digit month, leading or trailing blanks and the empty string must all fail.
    const struct
    {
        const char *text;
        bool valid;
    } cases[] = {
        {"2016:03:07 14:05:09", true},
        {"0000:00:00 00:00:00", false},
        {"0000:01:01 00:00:00", false},
        {"2016:02:30 10:00:00", false},
        {"2016:13:01 10:00:00", false},
        {"2016:03:07 24:00:00", false},
        {"2016:03:07 14:05:60", false},
        {"2016-03-07 14:05:09", false},
        {"2016:03:07 14:05:09 ", false},
        {"2016:3:07 14:05:09", false},
        {"  16:03:07 14:05:09", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseExifDate(QString::fromLatin1(c.text)).has_value(), c.valid) << c.text;
    // The date is taken as local time, so converting it back to local time gives the same fields.
    EXPECT_EQ(parseExifDate("2016:03:07 14:05:09")->toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"), "2016-03-07 14:05:09");
}

TEST_F(ExifTest, LargeFileIsReadOnlyWhereNeeded)
{
    // A sparse 6 GB file: EXIF at the start, EOI and padding at the end.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("big.jpg");
    const QByteArray head = test::jpegWithApp1(cameraTiff(true).app1Body());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes the file without its final FFD9; the EOI is put back at the very end below.
        f.write(head.left(head.size() - 2));
        const qint64 size = 6LL * 1024 * 1024 * 1024;
        // Extending the file without writing leaves a hole where the file system supports sparse
        // files; the test is skipped where the resize fails.
        if (!f.resize(size - 4))
            GTEST_SKIP() << "no sparse files here";
        f.seek(size - 4);
        // The file ends with the EOI followed by two zero padding bytes, which the end check
        // accepts, as in "padding after EOI".
        f.write(QByteArray::fromHex("FFD90000"));
    }
    ExifRecord r;
    // The EXIF block lies in the first bytes and the EOI in the last four, with about 6 GB of
    // zeros between them.
    ASSERT_EQ(parseExifFromJpegFile(r, path), ExifSuccess);
    EXPECT_EQ(r.make, "Canon");
    EXPECT_EQ(r.imageWidth, 4000u);

    // Ending in something else than EOI still counts as not a JPEG.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Overwrites the EOI and its padding with text, so the end check fails.
        f.seek(f.size() - 4);
        f.write("abcd");
    }
    EXPECT_EQ(parseExifFromJpegFile(r, path), ExifNotJpeg);

    // A small file is parsed whole, like the bytes in memory.
    const QString small = dir.filePath("small.jpg");
    QFile f(small);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(head);
    f.close();
    EXPECT_EQ(parseExifFromJpegFile(r, small), ExifSuccess);
    // A path that cannot be opened also gives ExifNotJpeg.
    EXPECT_EQ(parseExifFromJpegFile(r, dir.filePath("missing.jpg")), ExifNotJpeg);
}

} // namespace
} // namespace quillon
