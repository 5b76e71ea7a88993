/*
 * Builds random alphanumeric strings, and attributed texts carrying a link, the bold application
 * font, or that font with an underline, under the attribute names from the header. A null text
 * gives no result, while an empty one still gives an attributed text. fileLinkForPath supplies the
 * file URL that textWithFileLink attaches.
 */
#include "util/KVStringUtil.h"

#include "platform/FileNameCodec.h"
#include "platform/Whitespace.h"

#include <QFont>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QUrl>

namespace quillon {

namespace {

constexpr char16_t kAlphabet[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// The array also holds its terminating zero, so the count of real characters is fixed here.
// bounded(62) yields 0 to 61; for example, 26 picks 'A'.
constexpr int kAlphabetSize = 62;

QFont boldSystemFont()
{
    // The application font is read on each call, so a later change to it shows in texts built
    // afterwards.
    QFont font = QGuiApplication::font();
    font.setBold(true);
    return font;
}

} // namespace

QString KVStringUtil::randomAlphanumericStringWithLength(int length)
{
    if (length <= 0)
        return QStringLiteral("");
    QString result(length, Qt::Uninitialized);
    QRandomGenerator *generator = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        result[i] = QChar(kAlphabet[generator->bounded(kAlphabetSize)]);
    return result;
}

bool KVStringUtil::isStringEmptyOrWhitespace(const QString &text)
{
    return isEmptyOrWhitespace(text);
}

std::optional<AttributedString> KVStringUtil::textWithLink(const QString &text, const QVariant &link)
{
    if (text.isNull())
        return std::nullopt;
    return AttributedString(text, {{kLinkAttributeName, link}});
}

QUrl KVStringUtil::fileLinkForPath(const QString &path)
{
    static const QLatin1StringView kFileScheme("file://");
    if (path.startsWith(kFileScheme))
        return QUrl::fromEncoded(path.toUtf8());
    // The characters a URL path may hold stay as they are.
    // A name that is not UTF-8 keeps its bytes.
    const QByteArray encoded = fileNameEncode(path).toPercentEncoding("/!$&'()*+,;=:@");
    return QUrl::fromEncoded(QByteArray("file://") + encoded);
}

std::optional<AttributedString> KVStringUtil::textWithFileLink(const QString &text, const QString &path)
{
    return textWithLink(text, fileLinkForPath(path));
}

std::optional<AttributedString> KVStringUtil::boldText(const QString &text)
{
    if (text.isNull())
        return std::nullopt;
    return AttributedString(text, {{kFontAttributeName, boldSystemFont()}});
}

std::optional<AttributedString> KVStringUtil::boldUnderlineText(const QString &text)
{
    if (text.isNull())
        return std::nullopt;
    return AttributedString(text, {{kFontAttributeName, boldSystemFont()},
                                   {kUnderlineStyleAttributeName, 1}});
}

} // namespace quillon
