/*
 * Lets a QTextDocument lay out and paint attachment characters. formatFor and attributesOf
 * translate between an attribute map and a character format, keeping the attachment and the other
 * attributes in separate user properties. intrinsicSize and drawObject read the attachment back
 * from that format. The cell lookup given at construction decides, per attachment, whether
 * TokenCellPainter sizes and draws it as a token or it becomes a plain box with the wrapper's file
 * name.
 */
#include "mainwindow/TokenTextObject.h"

#include "engine/JNTokenAttachmentCell.h"
#include "mainwindow/TokenCellPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

namespace quillon {

namespace {

constexpr qreal kPlainPadding = 6;
constexpr qreal kCellHeight = 13;

TextAttachmentPtr attachmentOf(const QTextFormat &format)
{
    // A format without an attachment, or with a value of another type, gives a null pointer.
    return format.property(TokenTextObject::kAttachmentProperty).value<TextAttachmentPtr>();
}

QString plainLabel(const TextAttachmentPtr &attachment)
{
    if (!attachment || !attachment->fileWrapper())
        return {};
    return attachment->fileWrapper()->preferredFilename;
}

QFont plainFont(const QTextDocument *document)
{
    // Without a document a default QFont is used; either way the label is set to 10 pixels.
    QFont font = document ? document->defaultFont() : QFont();
    font.setPixelSize(10);
    return font;
}

// Both kinds of cell stand on the baseline with the capsule's height and reach
// below it by the capsule's baseline offset.
QSizeF laidOutSize(const QSizeF &cellSize)
{
    // The baseline offset's y is -3, so a 13-high cell is laid out 10 high; a 40 by 13 token cell
    // becomes 40 by 10.
    return {cellSize.width(), cellSize.height() + TokenCellPainter::cellBaselineOffset().y()};
}

QSizeF plainCellSize(const QTextDocument *document, const TextAttachmentPtr &attachment)
{
    const QFontMetricsF metrics(plainFont(document));
    // An attachment without a wrapper gets an empty label, so its box is 6 wide and 13 high.
    return {metrics.horizontalAdvance(plainLabel(attachment)) + kPlainPadding, kCellHeight};
}

} // namespace

TokenTextObject::TokenTextObject(CellLookup cellLookup, QObject *parent)
    : QObject(parent), cellLookup_(std::move(cellLookup))
{
}

QTextCharFormat TokenTextObject::formatFor(const QVariantMap &attributes, bool objectCharacter,
                                           const QTextCharFormat &base)
{
    QTextCharFormat format = base;
    // The object type and attachment are cleared first, so a base copied from an object character
    // cannot turn an ordinary character into one.
    format.clearProperty(QTextFormat::ObjectType);
    format.clearProperty(kAttachmentProperty);
    QVariantMap kept = attributes;
    // take removes the attachment from the kept map, so it never lands under kAttributesProperty;
    // only an object character stores it, under its own property.
    const QVariant attachment = kept.take(AttributedString::kAttachmentAttributeName);
    if (kept.isEmpty())
        format.clearProperty(kAttributesProperty);
    else
        format.setProperty(kAttributesProperty, kept);
    // A character that is not an object character, or an attachment that is null or of another
    // type, gives an ordinary text format.
    if (objectCharacter && attachment.value<TextAttachmentPtr>()) {
        format.setObjectType(kObjectType);
        format.setProperty(kAttachmentProperty, attachment);
    }
    return format;
}

QVariantMap TokenTextObject::attributesOf(const QTextCharFormat &format, bool objectCharacter)
{
    QVariantMap attributes = format.property(kAttributesProperty).toMap();
    // The attachment comes back only when the caller says object character and the format was
    // marked with kObjectType, mirroring formatFor.
    if (objectCharacter && format.objectType() == kObjectType) {
        if (const TextAttachmentPtr attachment = attachmentOf(format))
            attributes.insert(AttributedString::kAttachmentAttributeName, QVariant::fromValue(attachment));
    }
    return attributes;
}

QSizeF TokenTextObject::intrinsicSize(QTextDocument *document, int, const QTextFormat &format)
{
    const TextAttachmentPtr attachment = attachmentOf(format);
    // Without a lookup, or when it answers null, the attachment is sized as a plain box.
    if (const auto cell = cellLookup_ ? cellLookup_(attachment) : nullptr)
        return laidOutSize(TokenCellPainter::cellSize(*cell));
    return laidOutSize(plainCellSize(document, attachment));
}

void TokenTextObject::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int,
                                 const QTextFormat &format)
{
    const TextAttachmentPtr attachment = attachmentOf(format);
    if (const auto cell = cellLookup_ ? cellLookup_(attachment) : nullptr) {
        // The frame uses the full cell size from the rect's top-left, so its 13-pixel height
        // exceeds the 10 reported by intrinsicSize.
        const QRectF frame(rect.topLeft(), TokenCellPainter::cellSize(*cell));
        TokenCellPainter::drawWithFrame(*painter, frame, *cell);
        return;
    }
    // Not a token: a plain box with the wrapper's file name, so that the
    // character stays visible and can be selected and deleted.
    const QRectF frame(rect.topLeft(), plainCellSize(document, attachment));
    painter->save();
    painter->setPen(QPen(QColor(150, 150, 150), 1));
    painter->setBrush(Qt::NoBrush);
    // Inset by half a pixel so that the one-pixel pen falls inside the frame.
    painter->drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    painter->setFont(plainFont(document));
    painter->setPen(QColor(110, 110, 110));
    painter->drawText(frame, Qt::AlignCenter, plainLabel(attachment));
    painter->restore();
}

} // namespace quillon
