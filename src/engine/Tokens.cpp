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

std::optional<QString> tokenKey(const TextAttachmentPtr &attachment)
{
    // The key is what the token's cell answers.
    const auto cell = JNTokenAttachmentCell::textAttachmentCellWithTextAttachment(attachment);
    return cell ? cell->stringValue() : std::nullopt;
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
        if (key && file.meta()) {
            auto it = file.meta()->constFind(*key);
            if (it != file.meta()->constEnd()) {
                inserted = it.value();
                inserted.replace(u':', u'.');
            }
        }
        if (inserted.isEmpty() && key && *key == kSequenceIndexKey)
            inserted = QStringLiteral(":Sequence Index:");
        if (!inserted.isEmpty())
            plain.insert(runStart, inserted);
    }
    plain.remove(QChar(AttributedString::kAttachmentCharacter));
    return plain;
}

} // namespace quillon::tokens
