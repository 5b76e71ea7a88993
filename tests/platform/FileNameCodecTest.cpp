#include "platform/FileNameCodec.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace quillon {
namespace {

std::string hex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toStdString();
}

TEST(FileNameCodec, DecodesValidUtf8AsUsualAndEachStrayByteAsAnEscape)
{
    const struct
    {
        QByteArray bytes;
        QString text;
        bool escapes = false;
    } cases[] = {
        {"", u""_qs},
        {"plain.txt", u"plain.txt"_qs},
        {"caf\xc3\xa9", u"caf\u00e9"_qs},
        {"a\xef\xbf\xbd.txt", u"a\uFFFD.txt"_qs},
        {"\xf0\x9f\x98\x80", u"\U0001F600"_qs},
        {"\xf0\x90\x82\x80", u"\U00010080"_qs}, // its low surrogate is U+DC80
        {"a\xff.txt", u"a\xDCFF.txt"_qs, true},
        {"caf\xe9.txt", u"caf\xDCE9.txt"_qs, true},
        // Cut short, overlong, an encoded surrogate, past U+10FFFF, a lone continuation.
        {"\xe2\x82", u"\xDCE2\xDC82"_qs, true},
        {"\xc0\xaf", u"\xDCC0\xDCAF"_qs, true},
        {"\xed\xa0\x80", u"\xDCED\xDCA0\xDC80"_qs, true},
        {"\xf4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"_qs, true},
        {"\x80" "a\xc3\xa9", u"\xDC80" "a\u00e9"_qs, true},
    };
    for (const auto &c : cases) {
        const QString decoded = fileNameDecode(c.bytes);
        EXPECT_EQ(decoded, c.text) << hex(c.bytes);
        EXPECT_EQ(fileNameEncode(decoded), c.bytes) << hex(c.bytes);
        EXPECT_TRUE(fileNameIsFaithful(decoded)) << hex(c.bytes);
        EXPECT_EQ(fileNameHasEscapes(decoded), c.escapes) << hex(c.bytes);
    }
}

TEST(FileNameCodec, TextsWhoseBytesWouldReadBackAsOtherTextAreNotFaithful)
{
    const struct
    {
        QString text;
        bool faithful;
    } cases[] = {
        {u"a\xDCFF.txt"_qs, true},
        {u"\U0001F600"_qs, true},
        // Escapes that spell "é" read back as "é".
        {u"caf\xDCC3\xDCA9"_qs, false},
        // A lone high surrogate, a low one that is no escape, half a pair.
        {u"a\xD800"_qs, false},
        {u"a\xDC10"_qs, false},
        {QString(u"\U0001F600"_qs).left(1), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fileNameIsFaithful(c.text), c.faithful) << c.text.size();
}

TEST(FileNameCodec, DisplayTextReplacesEscapesOnly)
{
    EXPECT_EQ(fileNameForDisplay(fileNameDecode("a\xff\xfe.txt")), u"a\uFFFD\uFFFD.txt"_qs);
    // The low half of a pair is no escape; a lone high surrogate is shown too.
    EXPECT_EQ(fileNameForDisplay(u"\U00010080"_qs), u"\U00010080"_qs);
    EXPECT_EQ(fileNameForDisplay(u"b\xD800.txt"_qs), u"b\uFFFD.txt"_qs);
}

TEST(FileNameCodec, FileUrlsCarryTheBytes)
{
    for (const QByteArray &bytes : {QByteArray("/tmp/a\xff.txt"), QByteArray("/tmp/a\xef\xbf\xbd.txt"),
                                    QByteArray("/tmp/caf\xc3\xa9 x%.txt")}) {
        const QString path = fileNameDecode(bytes);
        const QUrl url = fileUrlForPath(path);
        EXPECT_TRUE(url.isLocalFile()) << hex(bytes);
        EXPECT_EQ(pathOfFileUrl(url), path) << hex(bytes);
        // As a drop brings it: the URL's text.
        EXPECT_EQ(pathOfFileUrl(QUrl(url.toString(QUrl::FullyEncoded))), path) << hex(bytes);
    }
    EXPECT_EQ(fileUrlForPath(u"/tmp/a\xDCFF.txt"_qs).toString(QUrl::FullyEncoded), u"file:///tmp/a%FF.txt"_qs);
    EXPECT_EQ(pathOfFileUrl(QUrl(u"file:///tmp/a%FF.txt"_qs)), u"/tmp/a\xDCFF.txt"_qs);
}

} // namespace
} // namespace quillon
