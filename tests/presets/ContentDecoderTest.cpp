/*
 * Checks ContentDecoder::forEncoding and feed. Compressed bodies fed in pieces of any size must
 * come out as the plain bytes, capped per piece. Unreadable encodings are refused with a message,
 * and damaged or trailing data makes feed fail and set error().
 */
#include "presets/ContentDecoder.h"
#include "support/Deflated.h"

#include <gtest/gtest.h>

using namespace quillon;
using quillon::testing::deflated;

// Whatever pieces the body comes in, the plain bytes come out whole, in
// pieces of at most 64 KiB.
TEST(ContentDecoder, DecodesGzipZlibAndRawDeflateInAnyPieces)
{
    // Over 300 KiB of varied text, so the output has to be delivered in several pieces under the
    // 64 KiB cap.
    QByteArray plain;
    for (int i = 0; plain.size() < 300 * 1024; ++i)
        plain += QByteArray::number(i * 7919 % 10007) + ' ';
    struct Case
    {
        const char *label;
        const char *encoding;
        QByteArray body;
        QByteArray expected;
    };
    // By the labels, deflated's second argument picks gzip (31), zlib (15) or raw (-15) framing.
    // Encoding names match regardless of case and surrounding spaces, and "deflate" accepts both
    // zlib and raw data. Two gzip members decode one after the other, and an empty encoding passes
    // the bytes through unchanged.
    const Case cases[] = {
        {"gzip", "gzip", deflated(plain, 31), plain},
        {"two gzip members", "x-gzip", deflated(plain, 31) + deflated("tail", 31), plain + "tail"},
        {"zlib", "Deflate", deflated(plain, 15), plain},
        {"raw deflate", "deflate", deflated(plain, -15), plain},
        {"identity", " identity ", plain, plain},
        {"no encoding", "", plain, plain},
    };
    for (const Case &c : cases) {
        // Feeding one byte, seven bytes or the whole body at a time must give the same output,
        // which tests the decoder state kept between feed calls.
        for (const qsizetype step : {qsizetype(1), qsizetype(7), c.body.size()}) {
            QString error;
            const std::unique_ptr<ContentDecoder> decoder = ContentDecoder::forEncoding(c.encoding, &error);
            ASSERT_TRUE(decoder) << c.label;
            QByteArray out;
            qsizetype largest = 0;
            const ContentDecoder::Sink sink = [&](QByteArrayView piece) {
                out.append(piece.data(), piece.size());
                largest = std::max(largest, piece.size());
                return true;
            };
            for (qsizetype at = 0; at < c.body.size(); at += step)
                ASSERT_TRUE(decoder->feed(QByteArrayView(c.body).sliced(at, std::min(step, c.body.size() - at)), sink))
                    << c.label << " " << step << ": " << decoder->error().toStdString();
            EXPECT_TRUE(decoder->isComplete()) << c.label << " " << step;
            EXPECT_EQ(out, c.expected) << c.label << " " << step;
            // The piece-size cap is checked only for the gzip and deflate encodings.
            if (QByteArray(c.encoding).contains("zip") || QByteArray(c.encoding).toLower() == "deflate") {
                EXPECT_LE(largest, 64 * 1024) << c.label << " " << step;
            }
        }
    }
}

TEST(ContentDecoder, RefusesWhatItCannotUndo)
{
    QString error;
    EXPECT_FALSE(ContentDecoder::forEncoding("br", &error));
    EXPECT_EQ(error, "The server sent the download in the encoding \"br\", which cannot be read.");
    // One unreadable coding in a list refuses the whole list.
    EXPECT_FALSE(ContentDecoder::forEncoding("gzip, br", &error));

    const QByteArray zlib = deflated("plain", 15);
    // Here forEncoding succeeds and the damage shows only when feed runs. The last case flips one
    // bit in the final byte, which lies in the zlib checksum.
    const struct
    {
        const char *label;
        const char *encoding;
        QByteArray body;
    } damaged[] = {
        {"not gzip", "gzip", "plain text"},
        {"zlib data under gzip", "gzip", zlib},
        {"a bad checksum", "deflate", zlib.chopped(1) + char(zlib.back() ^ 1)},
    };
    for (const auto &[label, encoding, body] : damaged) {
        const std::unique_ptr<ContentDecoder> decoder = ContentDecoder::forEncoding(encoding, &error);
        ASSERT_TRUE(decoder);
        EXPECT_FALSE(decoder->feed(body, [](QByteArrayView) { return true; })) << label;
        EXPECT_TRUE(decoder->error().startsWith("The compressed download is damaged")) << label;
    }

    // A sink that stops ends the feed; data after deflate's end is damage.
    const std::unique_ptr<ContentDecoder> deflate = ContentDecoder::forEncoding("deflate", &error);
    EXPECT_FALSE(deflate->feed(zlib, [](QByteArrayView) { return false; }));
    const std::unique_ptr<ContentDecoder> trailing = ContentDecoder::forEncoding("deflate", &error);
    // A single extra byte after a complete zlib stream makes feed fail with its own message rather
    // than being ignored.
    EXPECT_FALSE(trailing->feed(zlib + "x", [](QByteArrayView) { return true; }));
    EXPECT_EQ(trailing->error(), "The compressed download is damaged: data follows its end.");
}
