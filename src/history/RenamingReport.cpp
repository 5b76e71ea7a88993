/*
 * Builds the renaming log of a batch. addRecordForFile files each item's entry under its renaming
 * state, and reportText joins the main title with a bold title and the entries of each state, from
 * 0 up to SkippedCancelled. writeReportWithFilesArray does both and keeps the result as the view's
 * text.
 */
#include "history/RenamingReport.h"

#include "platform/FileNameCodec.h"
#include "util/KVDate.h"
#include "util/KVStringUtil.h"

namespace quillon {

namespace {

// Entries for states above this value are filed but never shown.
constexpr quint32 kLastShownState = quint32(RenamingState::SkippedCancelled);

AttributedString link(const QString &path)
{
    return KVStringUtil::textWithFileLink(fileNameForDisplay(path), path).value_or(AttributedString());
}

} // namespace

RenamingReport::RenamingReport(const QDateTime &startedDate) : startedDate_(startedDate) {}

void RenamingReport::writeReportWithFilesArray(const FileList &files)
{
    // Sections are not cleared here, so a second call adds its entries to those of the first.
    for (const FilePtr &file : files)
        addRecordForFile(*file);
    textViewContentString_ = reportText();
}

void RenamingReport::addRecordForFile(const File &file)
{
    const QString kind = file.isFolder() ? QStringLiteral("Folder") : QStringLiteral("File");
    const QString bullet = QStringLiteral("\u2022 ");
    AttributedString entry;
    switch (file.renamingState()) {
    case RenamingState::Ready:
    case RenamingState::ReadyCharsReplaced:
        // An item without an old name shows an empty name before the link to its new path.
        entry.append(bullet + QStringLiteral("%1 %2 was renamed to: ").arg(kind, fileNameForDisplay(file.oldFilename().value_or(QString()))));
        entry.append(link(file.destinationPath()));
        break;
    case RenamingState::Failed:
        entry.append(bullet + QStringLiteral("Failed %1: ").arg(kind));
        entry.append(link(file.resourceUrlPath()));
        entry.append(QStringLiteral(" (Error: %1)").arg(file.renamingOtherError().value_or(QString())));
        break;
    // Any other state counts as skipped; the link goes to the item's current path.
    default:
        entry.append(bullet + QStringLiteral("Skipped %1: ").arg(kind));
        entry.append(link(file.resourceUrlPath()));
        break;
    }
    entry.append(QStringLiteral("\n"));
    logsByState_[quint32(file.renamingState())].append(entry);
}

AttributedString RenamingReport::titleForRenamingState(quint32 state)
{
    static const char *const kTitles[] = {
        "Successfully renamed:",
        "Sucessfully renamed (Invalid characters were replaced):",
        "Renaming errors:",
        "Skipped (Destination filename is the same as original):",
        "Skipped (Empty filename):",
        "Skipped (Shares same destination filename with other items in the list):",
        "Skipped (filename already exists):",
        "Skipped (user canceled):",
    };
    // The state indexes the table directly, so its titles must stay in state order.
    const QString title = state <= kLastShownState ? QString::fromLatin1(kTitles[state]) : QString();
    return *KVStringUtil::boldText(QStringLiteral("\n%1\n").arg(title));
}

AttributedString RenamingReport::mainTitle() const
{
    return *KVStringUtil::boldUnderlineText(
        QStringLiteral("\nRenaming Log - %1\n").arg(KVDate::formattedStringForDate(startedDate_)));
}

AttributedString RenamingReport::reportText() const
{
    AttributedString text = mainTitle();
    // Number order fixes the section order; a state with no entries gets no title.
    for (quint32 state = 0; state <= kLastShownState; ++state) {
        const auto section = logsByState_.constFind(state);
        if (section == logsByState_.constEnd())
            continue;
        text.append(titleForRenamingState(state));
        text.append(*section);
    }
    return text;
}

} // namespace quillon
