#pragma once

#include "platform/AttributedString.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QMimeData;

namespace quillon {

class JNTextField;
class JNTextView;
class JNTokenAttachmentCell;

// What a token text field passes on from the text view that edits it (the
// field itself). Every one is optional: the default answers nothing.
class JNTextFieldDelegate
{
public:
    virtual ~JNTextFieldDelegate() = default;

    virtual std::shared_ptr<JNTokenAttachmentCell> textAttachmentCellForTextAttachment(JNTextField *,
                                                                                       JNTextView * /*fieldEditor*/,
                                                                                       const TextAttachmentPtr &)
    {
        return nullptr;
    }
    virtual std::optional<QStringList> preferredPasteboardTypesForTextField(JNTextField *, JNTextView *)
    {
        return std::nullopt;
    }
    virtual std::optional<AttributedString> attributedStringFromPasteboard(JNTextField *, JNTextView *,
                                                                           const QMimeData &, const QString & /*type*/,
                                                                           qsizetype /*start*/, qsizetype /*length*/)
    {
        return std::nullopt;
    }
    // After each change the user made while editing.
    virtual void textDidChangeWithFieldEditor(JNTextField *, JNTextView *) {}
};

} // namespace quillon
