#pragma once

#include "platform/AttributedString.h"

#include <QString>

#include <optional>

class QMimeData;

namespace quillon {

// Text with tokens on the clipboard: a keyed archive of the attributed text
// under the token text MIME type (attributes and each attachment's file
// wrapper included), and plain text for other programs, where a token is
// its key between two colons.
class TokenTextMimeData
{
public:
    TokenTextMimeData() = delete;

    static QMimeData *create(const AttributedString &text);

    // The plain form: tokens as ":key:", other attachments left out.
    static QString plainText(const AttributedString &text);

    // The text held under type: our own type read from its archive (absent
    // when the data cannot be read), plain text as it stands.
    static std::optional<AttributedString> read(const QMimeData &data, const QString &type);
};

} // namespace quillon
