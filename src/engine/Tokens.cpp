/*
 * Builds and reads the metadata tokens embedded in rule text: a token is an attachment whose file
 * wrapper bears the token file name and holds the key as UTF-8. createAttrStringFromTokens turns
 * plain ":key:" text into attributed text with tokens. parseAttrStringWithTokens walks that text's
 * runs, expands each token to one file's metadata value, and drops every attachment character. Key
 * bytes must be strict UTF-8, so a wrapper with malformed bytes counts as having no key.
 */
#include "engine/Tokens.h"

#include "engine/JNTokenAttachmentCell.h"

namespace quillon::tokens {

TextAttachmentPtr tokenAttachmentWithString(const QString &key)
{
    auto wrapper = std::make_shared<FileWrapper>();
    wrapper->preferredFilename = kTokenFileName;
    wrapper->regularFileContents = key.toUtf8();
    return std::make_shared<TextAttachment>(std::move(wrapper));
}

AttributedString tokenString(const QString &key)
{
    return AttributedString::withAttachment(tokenAttachmentWithString(key));
}

bool isTokenAttachment(const TextAttachmentPtr &attachment)
{
    return attachment && attachment->fileWrapper()
        && attachment->fileWrapper()->preferredFilename == kTokenFileName;
}

namespace {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates
// or code points past U+10FFFF.
bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        char32_t cp, min;
        // The lead byte sets how many continuation bytes follow and the smallest code point that
        // length may encode; e.g. C0 80 decodes to 0, below the minimum of 0x80, so this overlong
        // form is refused.
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            // Stray continuation bytes (80 to BF) and leads F8 and above end up here.
            return false;
        }
        // The lead needs extra bytes after it: with two bytes left and extra 2, only one
        // continuation remains, so the truncated sequence is refused.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

} // namespace

std::optional<QString> decodeKey(const QByteArray &contents)
{
    if (!isValidUtf8(contents))
        return std::nullopt;
    return QString::fromUtf8(contents);
}

std::optional<QString> tokenKey(const TextAttachmentPtr &attachment)
{
    // What the token's cell answers, without making a cell for it.
    if (!isTokenAttachment(attachment))
        return std::nullopt;
    return decodeKey(attachment->fileWrapper()->regularFileContents);
}

AttributedString createAttrStringFromTokens(const QString &plain)
{
    AttributedString out(plain);
    // Find the first ":key:" of the current text (one or more characters other
    // than ':' between two colons), replace it by a token, and start again.
    while (true) {
        const QString &s = out.string();
        qsizetype open = -1, close = -1;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] != u':')
                continue;
            // A colon with no later colon ends the search; for "::" the first colon is skipped and
            // the second is tried as the opening one.
            const qsizetype next = s.indexOf(u':', i + 1);
            if (next < 0)
                break;
            if (next > i + 1) {
                open = i;
                close = next;
                break;
            }
        }
        if (open < 0)
            break;
        const QString key = s.mid(open + 1, close - open - 1);
        // The whole span, colons included, becomes one attachment character, and the scan restarts
        // from the beginning; e.g. "a:T:b" becomes "a", a token for T, then "b".
        out.replace(open, close - open + 1, tokenString(key));
    }
    return out;
}

QString parseAttrStringWithTokens(const AttributedString *text, const File &file)
{
    if (!text)
        return QStringLiteral("");
    QString plain = text->string();
    if (!plain.contains(QChar(AttributedString::kAttachmentCharacter)))
        return plain;
    const QList<AttributedString::Run> &runs = text->runs();
    // Run lengths are taken to add up to the text length, so subtracting each run's length from
    // the end gives that run's start.
    qsizetype runStart = plain.size();
    // From the last run to the first, so earlier run starts stay valid.
    for (qsizetype r = runs.size() - 1; r >= 0; --r) {
        runStart -= runs[r].length;
        const QVariant value = runs[r].attributes.value(AttributedString::kAttachmentAttributeName);
        if (!value.isValid())
            continue;
        const TextAttachmentPtr attachment = value.value<TextAttachmentPtr>();
        if (!attachment)
            continue;
        const std::optional<QString> key = tokenKey(attachment);
        QString inserted;
        // A metadata value has its colons turned into periods, e.g. "12:30" becomes "12.30".
        if (key && file.meta()) {
            auto it = file.meta()->constFind(*key);
            if (it != file.meta()->constEnd()) {
                inserted = it.value();
                inserted.replace(u':', u'.');
            }
        }
        // A sequence-index token with no metadata value is written back in its colon form, so the
        // output still names it.
        if (inserted.isEmpty() && key && *key == kSequenceIndexKey)
            inserted = QStringLiteral(":Sequence Index:");
        // Inserting at the run start puts the value before the attachment character, which the
        // final removal then takes out; a token without a value leaves nothing.
        if (!inserted.isEmpty())
            plain.insert(runStart, inserted);
    }
    // Every attachment character is removed, including those of attachments that are not tokens.
    plain.remove(QChar(AttributedString::kAttachmentCharacter));
    return plain;
}

} // namespace quillon::tokens
