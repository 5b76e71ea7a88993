#pragma once

#include "platform/AttributedString.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace quillon {

// Attribute names of the attributed texts built here.
inline const QString kLinkAttributeName = QStringLiteral("NSLink");                 // QUrl or QString
inline const QString kFontAttributeName = QStringLiteral("NSFont");                 // QFont
inline const QString kUnderlineStyleAttributeName = QStringLiteral("NSUnderline");  // int, 1 = single

// String helpers. A null QString stands for an absent text.
class KVStringUtil
{
public:
    KVStringUtil() = delete;

    // Random letters a-z, A-Z and digits; empty for a length of 0 or less.
    // Safe on any thread.
    static QString randomAlphanumericStringWithLength(int length);

    // True for an absent or empty text and for one made of spaces (Unicode
    // space separators) and tabs alone; line breaks count as content.
    static bool isStringEmptyOrWhitespace(const QString &text);

    // The text with the link attribute over its whole length; absent for an absent text.
    static std::optional<AttributedString> textWithLink(const QString &text, const QVariant &link);
    // The same with the path's file URL ("file://" + the percent-encoded path)
    // as link; a value that already begins with "file://" is taken as it is.
    static std::optional<AttributedString> textWithFileLink(const QString &text, const QString &path);
    // The text in the bold application font; absent for an absent text.
    static std::optional<AttributedString> boldText(const QString &text);
    // The text in the bold application font with a single underline.
    static std::optional<AttributedString> boldUnderlineText(const QString &text);

    // The file URL textWithFileLink puts on its text.
    static QUrl fileLinkForPath(const QString &path);
};

} // namespace quillon
