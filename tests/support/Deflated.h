#pragma once

#include <QByteArray>

namespace quillon::testing {

// `plain` deflated whole with the window bits zlib takes: 31 gzip, 15 zlib,
// -15 raw deflate.
QByteArray deflated(const QByteArray &plain, int windowBits);

} // namespace quillon::testing
