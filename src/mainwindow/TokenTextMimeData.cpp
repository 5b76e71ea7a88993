/*
 * Puts attributed text on the clipboard in two forms and reads either back. One form is a keyed
 * archive under the token text MIME type; the other is plain text where a token becomes its key
 * between colons. create archives through the local helper, which falls back to a stripped copy
 * when the full text cannot be archived. read accepts only the archive's own type or text/plain.
 */
#include "mainwindow/TokenTextMimeData.h"

#include "engine/Tokens.h"
#include "mainwindow/JNTextView.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QMimeData>

namespace quillon {

namespace {

QByteArray archive(const AttributedString &text)
{
    QByteArray data = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(text));
    // An empty result is taken as the archiver's failure.
    if (!data.isEmpty())
        return data;
    // An attribute value that cannot be archived (a colour of our own): keep
    // the text and its attachments.
    QList<AttributedString::Run> runs;
    // The fallback keeps each run's length, so the runs stay aligned with the unchanged string,
    // but it drops every attribute except the attachment.
    for (const AttributedString::Run &run : text.runs()) {
        QVariantMap kept;
        if (run.attributes.contains(AttributedString::kAttachmentAttributeName))
            kept.insert(AttributedString::kAttachmentAttributeName,
                        run.attributes.value(AttributedString::kAttachmentAttributeName));
        runs.append(AttributedString::Run{run.length, kept});
    }
    // If this also yields empty data, create leaves the token type out and offers only plain text.
    return KeyedArchiver::archivedDataWithRootObject(
        QVariant::fromValue(AttributedString::fromRuns(text.string(), runs)));
}

} // namespace

QMimeData *TokenTextMimeData::create(const AttributedString &text)
{
    auto *data = new QMimeData;
    const QByteArray archived = archive(text);
    if (!archived.isEmpty())
        data->setData(QString::fromLatin1(JNTextView::kTokenTextMimeType), archived);
    data->setText(plainText(text));
    return data;
}

QString TokenTextMimeData::plainText(const AttributedString &text)
{
    QString plain;
    const QString &chars = text.string();
    plain.reserve(chars.size());
    for (qsizetype i = 0; i < chars.size(); ++i) {
        // An attachment character becomes its token key between colons. One that tokenKey gives
        // nothing for is dropped. For example, "a", a token keyed "date", then "b" gives
        // "a:date:b".
        if (chars.at(i) != QChar(AttributedString::kAttachmentCharacter)) {
            plain.append(chars.at(i));
            continue;
        }
        if (const std::optional<QString> key = tokens::tokenKey(text.attachmentAt(i)))
            plain.append(u':' + *key + u':');
    }
    return plain;
}

std::optional<AttributedString> TokenTextMimeData::read(const QMimeData &data, const QString &type)
{
    if (type == QLatin1String(JNTextView::kTokenTextMimeType)) {
        if (!data.hasFormat(type))
            return std::nullopt;
        const QVariant value = KeyedUnarchiver::unarchiveObjectWithData(data.data(type));
        // Any unarchived value other than an AttributedString gives nothing.
        if (value.metaType() != QMetaType::fromType<AttributedString>())
            return std::nullopt;
        return value.value<AttributedString>();
    }
    // Plain text is wrapped as it stands; no ":key:" is turned back into a token here.
    if (type == QLatin1String("text/plain") && data.hasText())
        return AttributedString(data.text());
    return std::nullopt;
}

} // namespace quillon
