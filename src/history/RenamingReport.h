#pragma once

#include "engine/File.h"
#include "platform/AttributedString.h"

#include <QDateTime>
#include <QMap>

namespace quillon {

// The text of a renaming log: a main title with the start of the batch and
// one section per renaming state that occurs, in state order, each entry
// linking to its item's path.
class RenamingReport
{
public:
    explicit RenamingReport(const QDateTime &startedDate);

    const QDateTime &startedDate() const { return startedDate_; }

    // addRecordForFile for every item in order, then the finished text.
    void writeReportWithFilesArray(const FileList &files);
    // Appends the item's entry to the section of its state.
    void addRecordForFile(const File &file);

    // "\n<title>\n" in bold; the empty title for a state outside 0 to 7.
    static AttributedString titleForRenamingState(quint32 state);
    // "\nRenaming Log - <start>\n", bold and underlined.
    AttributedString mainTitle() const;
    // The main title, then each present state's title and entries.
    AttributedString reportText() const;

    // The text the last writeReportWithFilesArray finished.
    const AttributedString &textViewContentString() const { return textViewContentString_; }
    const QMap<quint32, AttributedString> &logsByState() const { return logsByState_; }

private:
    QDateTime startedDate_;
    QMap<quint32, AttributedString> logsByState_;
    AttributedString textViewContentString_;
};

} // namespace quillon
