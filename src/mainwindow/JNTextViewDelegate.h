#pragma once

#include "platform/AttributedString.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QMimeData;

namespace quillon {

class JNTextView;
class JNTokenAttachmentCell;

// Questions a token text view asks its delegate. Every one is optional: the
// default answers nothing and the view goes on as it would without.
class JNTextViewDelegate
{
public:
    virtual ~JNTextViewDelegate() = default;

    // A mouse button went down in the view (before the view handles it).
    virtual void mouseDownOutsideTokenInTextView(JNTextView *) {}
    // The cell that draws an attachment as a token; null: the view decides.
    virtual std::shared_ptr<JNTokenAttachmentCell> textAttachmentCellForTextAttachment(JNTextView *,
                                                                                       const TextAttachmentPtr &)
    {
        return nullptr;
    }
    // MIME types to read first on paste, before the view's own.
    virtual std::optional<QStringList> preferredPasteboardTypesForTextView(JNTextView *) { return std::nullopt; }
    // The text to paste from the data under type in place of the selection
    // [start, start + length).
    virtual std::optional<AttributedString> attributedStringFromPasteboard(JNTextView *, const QMimeData &,
                                                                           const QString & /*type*/,
                                                                           qsizetype /*start*/, qsizetype /*length*/)
    {
        return std::nullopt;
    }
};

} // namespace quillon
