#pragma once

#include <QMainWindow>

#include <memory>

namespace Ui {
class MainWindow;
}

namespace quillon {

class AppDelegate;
class FilesTableViewController;
class MetaDataTableViewController;
class ToolbarController;

// The main window ("KVMainWindow") with its menus, toolbar, file list,
// metadata table and preview image; it creates the window's controllers
// and links them as the interface file describes.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    Ui::MainWindow *ui() const { return ui_.get(); }
    AppDelegate *appDelegate() const { return appDelegate_; }
    ToolbarController *toolbarController() const { return toolbarController_; }
    FilesTableViewController *filesTableViewController() const { return filesTableViewController_; }
    MetaDataTableViewController *metaDataTableViewController() const { return metaDataTableViewController_; }
    // Where the rule list goes.
    QWidget *rulesContainer() const;

    // Size, position and pane sizes, kept in the user defaults under keys of
    // their own (none of them is a preference).
    static constexpr char kGeometryKey[] = "mainWindowGeometry";
    static constexpr char kSplitterSizesKey[] = "mainWindowSplitterSizes";
    static constexpr char kFilesSplitterSizesKey[] = "mainWindowFilesSplitterSizes";
    void saveWindowState() const;
    void restoreWindowState();

protected:
    // While a batch runs, closing asks it to stop at its next item and
    // closes once it has returned.
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::MainWindow> ui_;
    AppDelegate *appDelegate_ = nullptr;
    ToolbarController *toolbarController_ = nullptr;
    FilesTableViewController *filesTableViewController_ = nullptr;
    MetaDataTableViewController *metaDataTableViewController_ = nullptr;
    bool closeWhenIdle_ = false;
};

} // namespace quillon
