#pragma once

#include "platform/AttributedString.h"

#include <QString>
#include <QStringList>

namespace quillon {

// Saves attributed text to a file the user picks, as RTF or plain text.
class KVExport
{
public:
    KVExport() = delete;

    // Runs an application-modal save dialog proposing proposedFileName() and
    // writes the text as the chosen extension says ("rtf", or "txt" when
    // plain text is allowed). Any other extension or a failed write is told
    // to the user in an alert; a cancel does nothing.
    static void exportAttributedString(const AttributedString &text, bool allowPlain, const QString &fileTitle);

    // "<product> - <title> <now in the file-name pattern>.rtf"
    static QString proposedFileName(const QString &fileTitle);
    static QStringList allowedFileTypes(bool allowPlain);

    // Writes the text to the path, replacing any file there only once the new
    // one is complete. Returns an empty string on success, else the message
    // the user is shown (first line) and its details (after a line feed).
    static QString writeAttributedString(const AttributedString &text, const QString &path, bool allowPlain);
    // writeAttributedString() to the file a save dialog gave back, which
    // shows the stray bytes of a name that is not UTF-8 as U+FFFD: found by
    // its bytes, or refused when two items show alike.
    static QString writeToChosenPath(const AttributedString &text, const QString &chosen, bool allowPlain);
};

} // namespace quillon
