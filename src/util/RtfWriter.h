#pragma once

#include "platform/AttributedString.h"

#include <QByteArray>
#include <QString>

namespace quillon {

// Attributed text as an RTF document: fonts and sizes (kFontAttributeName),
// bold, single underline (kUnderlineStyleAttributeName) and links
// (kLinkAttributeName) as HYPERLINK fields. Non-ASCII text is written as
// \u escapes; attachments are left out. Text without a font is Helvetica 12.
QByteArray rtfFromAttributedString(const AttributedString &text);

// The characters alone: no attributes, links or attachments.
QString plainTextFromAttributedString(const AttributedString &text);

} // namespace quillon
