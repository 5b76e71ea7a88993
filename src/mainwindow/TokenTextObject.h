#pragma once

#include "platform/AttributedString.h"

#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>

#include <functional>
#include <memory>

namespace quillon {

class JNTokenAttachmentCell;

// Draws the attachments of a token text view's document: a U+FFFC whose
// format has kObjectType carries its attachment under kAttachmentProperty. A
// token is drawn as its capsule; any other attachment as a plain grey box
// with its file name.
class TokenTextObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    static constexpr int kObjectType = QTextFormat::UserObject + 1;
    // The attachment (TextAttachmentPtr) of an object character.
    static constexpr int kAttachmentProperty = QTextFormat::UserProperty + 1;
    // The attributes of the character other than its attachment (QVariantMap),
    // kept as given so that fonts, colours and archived values come back.
    static constexpr int kAttributesProperty = QTextFormat::UserProperty + 2;

    // Answers the cell of an attachment, or null when it is not drawn as a token.
    using CellLookup = std::function<std::shared_ptr<JNTokenAttachmentCell>(const TextAttachmentPtr &)>;

    explicit TokenTextObject(CellLookup cellLookup, QObject *parent = nullptr);

    // The format of a character that carries attributes (and, on U+FFFC, the
    // attachment among them), laid over base.
    static QTextCharFormat formatFor(const QVariantMap &attributes, bool objectCharacter,
                                     const QTextCharFormat &base = {});
    // The attributes a character of this format carries; the attachment only
    // for an object character.
    static QVariantMap attributesOf(const QTextCharFormat &format, bool objectCharacter);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;

private:
    CellLookup cellLookup_;
};

} // namespace quillon
