#include "history/widgets/RenamingLogWindowController.h"

#include "ui_RenamingLog.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "util/widgets/KVExport.h"
#include "util/widgets/KVPrint.h"

#include <QDesktopServices>
#include <QTextBlock>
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

RenamingLogWindowController::~RenamingLogWindowController() = default;

QTextBrowser *RenamingLogWindowController::renamingLogTextView() const
{
    return ui_->renamingLogTextView;
}

void RenamingLogWindowController::writeReportWithFilesArray(const FileList &files)
{
    report_.writeReportWithFilesArray(files);
    if (loaded_)
        windowDidLoad();
}

void RenamingLogWindowController::showEvent(QShowEvent *event)
{
    if (!loaded_) {
        loaded_ = true;
        windowDidLoad();
    }
    QDialog::showEvent(event);
}

void RenamingLogWindowController::windowDidLoad()
{
    QTextDocument *document = ui_->renamingLogTextView->document();
    document->clear();
    KVPrint::fillDocument(*document, report_.textViewContentString());
    document->setDocumentMargin(8);
    // Links look like links on screen; the exported and printed text keeps its own style.
    QTextCharFormat linkStyle;
    linkStyle.setForeground(palette().link());
    linkStyle.setFontUnderline(true);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                continue;
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(linkStyle);
        }
    }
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
