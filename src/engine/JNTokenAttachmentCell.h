#pragma once

#include "platform/AttributedString.h"

#include <QString>

#include <memory>
#include <optional>

namespace quillon {

// The cell of a metadata token's attachment. It stores nothing of the key:
// the key is the regular-file contents of the attachment's wrapper. Its
// metrics and drawing live with the token text views.
class JNTokenAttachmentCell
{
public:
    explicit JNTokenAttachmentCell(TextAttachmentPtr attachment = {}) : attachment_(std::move(attachment)) {}

    // A new cell when the attachment's wrapper is named "Token.ftc", else null.
    static std::shared_ptr<JNTokenAttachmentCell> textAttachmentCellWithTextAttachment(
        const TextAttachmentPtr &attachment);

    const TextAttachmentPtr &attachment() const { return attachment_; }
    void setAttachment(TextAttachmentPtr attachment) { attachment_ = std::move(attachment); }

    // The wrapper's contents as UTF-8; absent without a wrapper or for bytes
    // that are not UTF-8.
    std::optional<QString> stringValue() const;

    bool myHighlighted() const { return myHighlighted_; }
    void setMyHighlighted(bool highlighted) { myHighlighted_ = highlighted; }

private:
    TextAttachmentPtr attachment_;
    bool myHighlighted_ = false;
};

} // namespace quillon
