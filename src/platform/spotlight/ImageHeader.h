#pragma once

#include <QString>
#include <QVariantMap>

namespace quillon {

// Frame size, bit depth, colour space, alpha and resolution of an image,
// read from its header without decoding it, under the platform attribute
// names. mimeType picks the reader ("image/png", "image/jpeg", others
// through QImageReader). Adds nothing when the header cannot be read.
void addImageHeaderAttributes(const QString &path, const QString &mimeType, QVariantMap &attributes);

} // namespace quillon
