#pragma once

#include "engine/File.h"
#include "platform/AttributedString.h"

#include <QString>

#include <optional>

// Metadata tokens inside rule text: a U+FFFC whose attachment carries a
// regular-file wrapper named "Token.ftc" holding the key in UTF-8.
namespace quillon::tokens {

inline const QString kTokenFileName = QStringLiteral("Token.ftc");
inline const QString kSequenceIndexKey = QStringLiteral("Sequence Index");

// tokenAttachmentWithString:
TextAttachmentPtr tokenAttachmentWithString(const QString &key);
// A one-character attributed text holding the token.
AttributedString tokenString(const QString &key);

// Whether the attachment is a token (its wrapper is named "Token.ftc").
bool isTokenAttachment(const TextAttachmentPtr &attachment);
// The token's key: the wrapper contents as UTF-8; absent for an attachment
// that is not a token, has no wrapper, or holds bytes that are not UTF-8.
std::optional<QString> tokenKey(const TextAttachmentPtr &attachment);

// A key from a wrapper's bytes; absent when they are not well-formed UTF-8.
std::optional<QString> decodeKey(const QByteArray &contents);

// Plain text ("Hello :Title:") to attributed text with tokens.
AttributedString createAttrStringFromTokens(const QString &plain);

// The text expanded for one item; a null text gives the empty text.
QString parseAttrStringWithTokens(const AttributedString *text, const File &file);

} // namespace quillon::tokens
