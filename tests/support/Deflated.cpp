/*
 * Compresses a whole buffer in one deflate call at the highest level and memory setting, giving
 * gzip, zlib or raw deflate output according to the window bits.
 */
#include "support/Deflated.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace quillon::testing {

QByteArray deflated(const QByteArray &plain, int windowBits)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // The buffer starts at deflateBound plus 32 bytes so that the single Z_FINISH call below can
    // complete; it is then cut down to total_out.
    QByteArray out(int(deflateBound(&z, uLong(plain.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

} // namespace quillon::testing
