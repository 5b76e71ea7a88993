#pragma once

#include "engine/File.h"
#include "history/RenamingReport.h"

#include <QDateTime>
#include <QDialog>
#include <QUrl>

#include <memory>

class QTextBrowser;

namespace Ui {
class RenamingLog;
}

namespace quillon {

// The renaming log window ("RenamingLog"): the report of a rename batch or
// a reversal, with Print and Export. One controller serves one report and
// runs application-modal.
class RenamingLogWindowController : public QDialog
{
    Q_OBJECT

public:
    explicit RenamingLogWindowController(const QDateTime &startedDate, QWidget *parent = nullptr);
    ~RenamingLogWindowController() override;

    // Sent once, before the window is shown.
    void writeReportWithFilesArray(const FileList &files);
    void addRecordForFile(const File &file) { report_.addRecordForFile(file); }
    static AttributedString titleForRenamingState(quint32 state)
    {
        return RenamingReport::titleForRenamingState(state);
    }
    AttributedString mainTitle() const { return report_.mainTitle(); }
    AttributedString reportText() const { return report_.reportText(); }
    const AttributedString &textViewContentString() const { return report_.textViewContentString(); }
    const QDateTime &startedDate() const { return report_.startedDate(); }

    QTextBrowser *renamingLogTextView() const;

    // Shows the window application-modal until it closes.
    void runModal();

    void closeBtnClicked();
    void printBtnClicked();
    void exportBtnClicked();

    // A click on an entry's link: the folder that holds the item opens in
    // the desktop's file manager (the nearest folder that still exists).
    void linkClicked(const QUrl &link);
    static QUrl folderUrlForLink(const QUrl &link);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Reports of this many items, or this long, are written, loaded and
    // shown for the first time under a busy cursor.
    static constexpr qsizetype kBusyCursorItems = 1000;
    static constexpr qsizetype kBusyCursorLength = 100000;

    void windowDidLoad();
    void beginBusyCursor();
    void endBusyCursor();

    std::unique_ptr<Ui::RenamingLog> ui_;
    RenamingReport report_;
    bool loaded_ = false;
    bool busyCursor_ = false;
};

} // namespace quillon
