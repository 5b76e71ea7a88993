/*
 * Makes token cells only for attachments that tokens::isTokenAttachment accepts, and reads a
 * cell's key back from its attachment's file contents.
 */
#include "engine/JNTokenAttachmentCell.h"

#include "engine/Tokens.h"


namespace quillon {

std::shared_ptr<JNTokenAttachmentCell> JNTokenAttachmentCell::textAttachmentCellWithTextAttachment(
    const TextAttachmentPtr &attachment)
{
    if (!tokens::isTokenAttachment(attachment))
        return nullptr;
    return std::make_shared<JNTokenAttachmentCell>(attachment);
}

std::optional<QString> JNTokenAttachmentCell::stringValue() const
{
    // A missing attachment or wrapper gives no value rather than an empty key.
    if (!attachment_ || !attachment_->fileWrapper())
        return std::nullopt;
    return tokens::decodeKey(attachment_->fileWrapper()->regularFileContents);
}

} // namespace quillon
