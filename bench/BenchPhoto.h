#pragma once

#include <QByteArray>

namespace quillon::bench {

// A small real photo-like JPEG (encoded by Qt) with a camera EXIF block
// inserted after its start-of-image marker.
QByteArray photoWithExif();

} // namespace quillon::bench
