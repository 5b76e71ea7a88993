#include "history/widgets/RenamingLogWindowController.h"

#include "ui_RenamingLog.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "util/widgets/KVExport.h"
#include "util/widgets/KVPrint.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTextBrowser>
#include <QTextCursor>

#include <sys/stat.h>

namespace quillon {

RenamingLogWindowController::RenamingLogWindowController(const QDateTime &startedDate, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::RenamingLog>()), report_(startedDate)
{
    ui_->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    connect(ui_->closeBtn, &QPushButton::clicked, this, &RenamingLogWindowController::closeBtnClicked);
    connect(ui_->printBtn, &QPushButton::clicked, this, &RenamingLogWindowController::printBtnClicked);
    connect(ui_->exportBtn, &QPushButton::clicked, this, &RenamingLogWindowController::exportBtnClicked);
    connect(ui_->renamingLogTextView, &QTextBrowser::anchorClicked, this, &RenamingLogWindowController::linkClicked);
}

RenamingLogWindowController::~RenamingLogWindowController()
{
    endBusyCursor();
}

QTextBrowser *RenamingLogWindowController::renamingLogTextView() const
{
    return ui_->renamingLogTextView;
}

void RenamingLogWindowController::writeReportWithFilesArray(const FileList &files)
{
    if (files.size() >= kBusyCursorItems)
        beginBusyCursor();
    report_.writeReportWithFilesArray(files);
    // Filled while hidden, the text is laid out once, at the width it is
    // shown with.
    loaded_ = true;
    windowDidLoad();
}

void RenamingLogWindowController::showEvent(QShowEvent *event)
{
    if (!loaded_) {
        loaded_ = true;
        windowDidLoad();
    }
    QDialog::showEvent(event);
    // The view took its size, and laid the text out, before this.
    endBusyCursor();
}

void RenamingLogWindowController::windowDidLoad()
{
    // A long report takes a while to go in and to be laid out when the
    // window shows: the pointer says so until then.
    if (report_.textViewContentString().length() >= kBusyCursorLength)
        beginBusyCursor();
    QTextDocument *document = ui_->renamingLogTextView->document();
    document->clear();
    document->setDocumentMargin(8);
    // Links look like links on screen; the exported and printed text keeps its own style.
    QTextCharFormat linkStyle;
    linkStyle.setForeground(palette().link());
    linkStyle.setFontUnderline(true);
    KVPrint::fillDocument(*document, report_.textViewContentString(), linkStyle);
    // The view's own cursor moved along with the text: the log opens at its top.
    ui_->renamingLogTextView->moveCursor(QTextCursor::Start);
}

void RenamingLogWindowController::beginBusyCursor()
{
    if (busyCursor_)
        return;
    busyCursor_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void RenamingLogWindowController::endBusyCursor()
{
    if (!busyCursor_)
        return;
    busyCursor_ = false;
    QApplication::restoreOverrideCursor();
}

void RenamingLogWindowController::runModal()
{
    setWindowModality(Qt::ApplicationModal);
    exec();
}

void RenamingLogWindowController::closeBtnClicked()
{
    close();
}

void RenamingLogWindowController::printBtnClicked()
{
    KVPrint::printAttributedString(report_.textViewContentString());
}

void RenamingLogWindowController::exportBtnClicked()
{
    KVExport::exportAttributedString(report_.textViewContentString(), true, QStringLiteral("Log"));
}

QUrl RenamingLogWindowController::folderUrlForLink(const QUrl &link)
{
    if (!link.isLocalFile())
        return {};
    QString folder = path::deletingLastPathComponent(pathOfFileUrl(link));
    struct stat st;
    while (!folder.isEmpty() && !(::stat(fileNameEncode(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode))) {
        const QString up = path::deletingLastPathComponent(folder);
        if (up == folder)
            return {};
        folder = up;
    }
    return folder.isEmpty() ? QUrl() : fileUrlForPath(folder);
}

void RenamingLogWindowController::linkClicked(const QUrl &link)
{
    const QUrl folder = folderUrlForLink(link);
    if (folder.isValid())
        QDesktopServices::openUrl(folder);
}

} // namespace quillon
