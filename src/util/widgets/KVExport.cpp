/*
 * Exports attributed text to a file. exportAttributedString runs the save dialog.
 * writeToChosenPath maps the shown path back to the real bytes on disk. writeAttributedString
 * picks RTF or UTF-8 plain text by extension, refuses paths that are not faithful, and writes
 * atomically. Every failure comes back as one string, "message\ndetails", which the dialog flow
 * splits into the alert's two parts.
 */
#include "util/widgets/KVExport.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "util/KVBundle.h"
#include "util/KVDate.h"
#include "util/KVFileUtil.h"
#include "util/FileTree.h"
#include "util/RtfWriter.h"
#include "util/widgets/KVAlert.h"
#include "util/widgets/KVWindowUtil.h"

#include <QFileDialog>
#include <QMainWindow>

namespace quillon {

QString KVExport::proposedFileName(const QString &fileTitle)
{
    // For example, the title "Notes" gives "<product> - Notes <timestamp>.rtf"; the proposal is
    // always .rtf.
    return QStringLiteral("%1 - %2 %3.rtf").arg(KVBundle::productName(), fileTitle, KVDate::nowFormattedFilename());
}

QStringList KVExport::allowedFileTypes(bool allowPlain)
{
    return allowPlain ? QStringList{QStringLiteral("rtf"), QStringLiteral("txt")} : QStringList{QStringLiteral("rtf")};
}

QString KVExport::writeAttributedString(const AttributedString &text, const QString &path, bool allowPlain)
{
    // The upper-cased comparison accepts any case, so "a.Rtf" is written as RTF.
    const QString extension = path::pathExtension(path).toUpper();
    QByteArray data;
    if (extension == u"RTF") {
        data = rtfFromAttributedString(text);
    } else if (extension == u"TXT" && allowPlain) {
        data = plainTextFromAttributedString(text).toUtf8();
    } else {
        // The message names only the extensions that this call accepts.
        const QString allowed = allowPlain ? QStringLiteral("\".rtf\" or \".txt\"") : QStringLiteral("\".rtf\"");
        return QStringLiteral("The file could not be exported.\nChoose a file name that ends in %1.").arg(allowed);
    }

    // Text that no bytes spell would name another file.
    if (!fileNameIsFaithful(path)) {
        return QStringLiteral("The file could not be exported.\n%1: its path is not valid UTF-8.")
            .arg(fileNameForDisplay(path));
    }
    if (const int error = filetree::writeFileAtomically(path, data)) {
        // A nonzero return is an error code turned into text. Only the last path component is
        // shown.
        return QStringLiteral("The file could not be exported.\n%1: %2")
            .arg(fileNameForDisplay(path::lastPathComponent(path)), filetree::errorText(error));
    }
    // An empty string means success, which the callers test with isEmpty.
    return {};
}

QString KVExport::writeToChosenPath(const AttributedString &text, const QString &chosen, bool allowPlain)
{
    // The dialog may be the desktop's own, which lists a name that is not
    // UTF-8 as the valid name that shows alike.
    if (const std::optional<QString> path = pathForShownPath(chosen, ShownNames::All))
        return writeAttributedString(text, *path, allowPlain);
    // Reached when pathForShownPath finds no single match; the name is shown as the dialog gave
    // it.
    return QStringLiteral("The file could not be exported.\n%1: its path is not valid UTF-8, and another item in "
                          "its folder shows the same name.")
        .arg(chosen);
}

void KVExport::exportAttributedString(const AttributedString &text, bool allowPlain, const QString &fileTitle)
{
    QFileDialog dialog(KVWindowUtil::appWindow());
    dialog.setObjectName(QStringLiteral("KVExportDialog"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters{QStringLiteral("Rich Text (*.rtf)")};
    if (allowPlain)
        filters << QStringLiteral("Plain Text (*.txt)");
    dialog.setNameFilters(filters);
    // A name typed without an extension gets the one of the chosen type.
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        // Switching the filter changes the suffix, which is matched by the "*.txt" pattern in the
        // filter's label.
        dialog.setDefaultSuffix(filter.contains(u"*.txt") ? QStringLiteral("txt") : QStringLiteral("rtf"));
    });
    const QString documents = KVFileUtil::bundleDir();
    // The start folder is set only when it exists; otherwise the dialog keeps its own default.
    if (KVFileUtil::folderExists(documents))
        dialog.setDirectory(documents);
    dialog.selectFile(proposedFileName(fileTitle));
    // Cancelling, or accepting with nothing selected, writes nothing and shows no alert.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    const QString failure = writeToChosenPath(text, dialog.selectedFiles().constFirst(), allowPlain);
    if (!failure.isEmpty())
        KVAlert::showError(failure.section(u'\n', 0, 0), failure.section(u'\n', 1));
}

} // namespace quillon
