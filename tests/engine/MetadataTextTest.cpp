/*
 * Tests how metadataText turns QVariant values into optional texts, along with the fixed-point,
 * short-number and byte-to-text helpers. The user defaults are reset to their registered values
 * before the table runs, so the expected date text does not depend on a stored setting.
 */
#include "engine/metadata/MetadataText.h"
#include "engine/MetadataTestSupport.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTimeZone>

namespace quillon {
namespace {

TEST(MetadataTextTest, ValuesBecomeTexts)
{
    test::useRegisteredDefaults();
    // A UTC moment; its expected text is "07 Mar 2016 14-05-09", with hyphens between the time
    // fields.
    const QDateTime moment(QDate(2016, 3, 7), QTime(14, 5, 9), QTimeZone::utc());
    const struct
    {
        const char *name;
        QVariant value;
        // std::nullopt means no text is expected, as for an empty list, a byte array or an invalid
        // variant.
        std::optional<QString> text;
    } cases[] = {
        {"text", QStringLiteral("abc"), QStringLiteral("abc")},
        {"list gives its first", QStringList{"Ann", "Bob"}, QStringLiteral("Ann")},
        {"empty list", QStringList{}, std::nullopt},
        {"variant list", QVariantList{qint64(7), "x"}, QStringLiteral("7")},
        {"true", true, QStringLiteral("1")},
        {"false", false, QStringLiteral("0")},
        {"integer", qint64(-42), QStringLiteral("-42")},
        {"unsigned", quint64(18446744073709551615ull), QStringLiteral("18446744073709551615")},
        {"fraction", 0.004, QStringLiteral("0.004")},
        {"whole double", 3.0, QStringLiteral("3")},
        {"huge double", 1e300, QStringLiteral("1e+300")},
        {"date", moment, QStringLiteral("07 Mar 2016 14-05-09")},
        {"bytes", QByteArray("abc"), std::nullopt},
        {"absent", QVariant(), std::nullopt},
    };
    // Lists give the text of their first element, and doubles drop a trailing ".0" but keep
    // exponent form for large magnitudes.
    for (const auto &c : cases)
        EXPECT_EQ(metadataText(c.value), c.text) << c.name;
}

TEST(MetadataTextTest, NumberAndByteTexts)
{
    EXPECT_EQ(fixedText(2.75, 1), "2.8");
    EXPECT_EQ(fixedText(-0.5, 6), "-0.500000");
    EXPECT_EQ(shortNumberText(1.071), "1.071");
    // The explicit length of 10 keeps the bytes after the NUL in the array; byteText stops at the
    // NUL and gives only "Nikon".
    EXPECT_EQ(byteText(QByteArray("Nikon\0junk", 10)), "Nikon");
    EXPECT_EQ(byteText("\xC3\xA9t\xC3\xA9"), QString::fromUtf8("été"));
    // Bytes that are not valid UTF-8 still come out as the same word, so some single-byte decoding
    // is expected when UTF-8 fails.
    EXPECT_EQ(byteText("\xE9t\xE9"), QString::fromUtf8("été"));
}

} // namespace
} // namespace quillon
