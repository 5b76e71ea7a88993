/*
 * Chooses a decoder from the Content-Encoding value, then inflates fed data with zlib into a 64
 * KiB buffer whose contents go to the sink after every inflate call that produced bytes. The zlib
 * stream is started only when data arrives, because a deflate body needs its first two bytes to
 * tell zlib-wrapped data from raw data. The stream, a held first byte, the end flag and a sticky
 * error carry over from one feed call to the next.
 */
#include "presets/ContentDecoder.h"

#include <zlib.h>

#include <algorithm>

namespace quillon {

namespace {

// Size of the output buffer, and so the largest piece the sink ever receives.
constexpr qsizetype kPieceBytes = 64 * 1024;
// What one inflate call is handed; zlib counts in 32 bits.
constexpr qsizetype kMaxFeedBytes = qsizetype(1) << 30;

// A zlib header (RFC 1950) rather than raw deflate data, as servers send
// both under "deflate".
bool isZlibHeader(unsigned char first, unsigned char second)
{
    // Method in the low nibble, a window field of at most 7, and both bytes read as one big-endian
    // number divisible by 31.
    return (first & 0x0f) == Z_DEFLATED && (first >> 4) <= 7 && ((first << 8) | second) % 31 == 0;
}

} // namespace

struct ContentDecoder::Stream
{
    z_stream z{};
    ~Stream() { inflateEnd(&z); }
};

std::unique_ptr<ContentDecoder> ContentDecoder::forEncoding(const QByteArray &contentEncoding, QString *error)
{
    // Values are matched after trimming and lowering case, so " GZip " picks Gzip.
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity")
        return std::unique_ptr<ContentDecoder>(new ContentDecoder(Kind::Identity));
    if (encoding == "gzip" || encoding == "x-gzip")
        return std::unique_ptr<ContentDecoder>(new ContentDecoder(Kind::Gzip));
    if (encoding == "deflate")
        return std::unique_ptr<ContentDecoder>(new ContentDecoder(Kind::Deflate));
    if (error) {
        *error = QStringLiteral("The server sent the download in the encoding \"%1\", which cannot be read.")
                     .arg(QString::fromLatin1(encoding.left(64)));
    }
    return nullptr;
}

ContentDecoder::ContentDecoder(Kind kind) : kind_(kind) {}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::start(QByteArrayView firstBytes)
{
    // Adding 16 to the window bits makes zlib expect a gzip wrapper; deflate replaces this with
    // zlib-wrapped data or, when negative, raw data.
    int windowBits = 16 + MAX_WBITS;
    if (kind_ == Kind::Deflate) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(firstBytes.data());
        // For deflate, feed only calls start with at least two bytes, so both reads are in range.
        windowBits = isZlibHeader(bytes[0], bytes[1]) ? MAX_WBITS : -MAX_WBITS;
    }
    auto stream = std::make_unique<Stream>();
    if (inflateInit2(&stream->z, windowBits) != Z_OK) {
        error_ = QStringLiteral("The compressed download cannot be read: out of memory.");
        return false;
    }
    stream_ = std::move(stream);
    out_.resize(kPieceBytes);
    return true;
}

bool ContentDecoder::feed(QByteArrayView data, const Sink &sink)
{
    if (kind_ == Kind::Identity)
        return data.isEmpty() || sink(data);
    if (!error_.isEmpty())
        return false;
    if (!stream_) {
        // Raw deflate and zlib data are told apart by the first two bytes.
        if (kind_ == Kind::Deflate && head_.size() + data.size() < 2) {
            head_.append(data.data(), data.size());
            return true;
        }
        if (kind_ == Kind::Deflate && !head_.isEmpty()) {
            QByteArray joined = std::exchange(head_, {});
            joined.append(data.data(), data.size());
            // head_ is emptied first, so the nested feed finds the stream started and goes
            // straight to inflating.
            return start(joined) && feed(joined, sink);
        }
        if (data.isEmpty())
            return true;
        if (!start(data))
            return false;
    }
    z_stream &z = stream_->z;
    while (!data.isEmpty()) {
        const QByteArrayView slice = data.first(std::min(data.size(), kMaxFeedBytes));
        data = data.sliced(slice.size());
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(slice.data()));
        z.avail_in = uInt(slice.size());
        for (;;) {
            // After a stream end, leftover input is either a further gzip member, read after
            // inflateReset, or an error.
            if (ended_) {
                if (z.avail_in == 0)
                    break;
                // Another gzip member may follow; nothing may follow deflate data.
                if (kind_ != Kind::Gzip || inflateReset(&z) != Z_OK) {
                    error_ = QStringLiteral("The compressed download is damaged: data follows its end.");
                    return false;
                }
                ended_ = false;
            }
            z.next_out = reinterpret_cast<Bytef *>(out_.data());
            z.avail_out = uInt(out_.size());
            const int status = inflate(&z, Z_NO_FLUSH);
            const qsizetype produced = out_.size() - qsizetype(z.avail_out);
            if (produced > 0 && !sink(QByteArrayView(out_.constData(), produced)))
                return false;
            if (status == Z_STREAM_END) {
                ended_ = true;
                continue;
            }
            if (status == Z_BUF_ERROR)
                break; // all taken in, all handed on
            if (status != Z_OK) {
                error_ = QStringLiteral("The compressed download is damaged: %1.")
                             .arg(QString::fromLatin1(z.msg ? z.msg : "inflating failed"));
                return false;
            }
            // All input used and room left in the buffer means zlib holds nothing more; a full
            // buffer loops again to drain the rest.
            if (z.avail_in == 0 && z.avail_out > 0)
                break;
        }
    }
    return true;
}

bool ContentDecoder::isComplete() const
{
    // ended_ is cleared when a further gzip member starts, so a body cut short inside that member
    // is not complete.
    return kind_ == Kind::Identity || ended_;
}

} // namespace quillon
