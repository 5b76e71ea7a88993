#pragma once

#include "engine/File.h"
#include "history/UndoManager.h"
#include "mainwindow/FilesTableViewController.h"
#include "mainwindow/MainWindow.h"
#include "platform/UserDefaults.h"
#include "util/KVBundle.h"
#include "util/KVFileUtil.h"
#include "util/gui/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace quillon::testing {

// Records what the file list tells its delegate.
class RecordingFilesDelegate : public FilesTableViewControllerDelegate
{
public:
    void didUpdateFilesList() override { ++updates; }
    void didSelectFile(const FilePtr &file) override { selected.append(file); }

    int updates = 0;
    FileList selected;
};

// Reads the next alert and presses its button; waiting for one ends with
// `context`, which must not outlive `seen`.
inline void answerNextAlert(SeenAlert &seen, QObject *context = qApp)
{
    seen = SeenAlert();
    answerNextModal(
        [&seen](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            seen = readAlert(box);
            box->buttons().first()->click();
        },
        200, context);
}

// Creates an empty file (and its folders) below a root.
inline QString touch(const QString &root, const QString &relative)
{
    const QString path = QDir(root).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    return path;
}

inline QString mkdir(const QString &root, const QString &relative)
{
    const QString path = QDir(root).filePath(relative);
    QDir().mkpath(path);
    return path;
}

inline QStringList names(const FileList &files)
{
    QStringList out;
    for (const FilePtr &file : files)
        out.append(file->resourceLastComponent());
    return out;
}

// Items for names, without touching the disk.
inline FileList itemsNamed(const QStringList &names)
{
    FileList files;
    for (const QString &name : names)
        files.append(File::fromPath(QStringLiteral("/nowhere/") + name, false));
    return files;
}

// A main window with its controllers, user defaults in memory and the data
// folder in a temporary folder.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        ASSERT_TRUE(tree.isValid());
        UserDefaults::standard().setStore(nullptr);
        UserDefaults::standard().reset();
        KVFileUtil::setDataDirectoryForTesting(dataDir.path());
        KVBundle::setResourcesDirectory(QStringLiteral(QUILLON_SOURCE_DIR "/resources"));
        window = std::make_unique<MainWindow>();
        window->resize(1000, 650);
        files()->setDelegate(&delegate);
        files()->setAddGraceTime(0.02);
    }

    void TearDown() override
    {
        window.reset();
        UndoManager::sharedManager().dbClose();
        KVFileUtil::setDataDirectoryForTesting(QString());
        KVBundle::setResourcesDirectory(QString());
        UserDefaults::standard().reset();
    }

    void showWindow()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
    }

    FilesTableViewController *files() const { return window->filesTableViewController(); }

    // Adds through the worker and waits for the batch to end.
    bool addAndWait(const QList<QUrl> &urls, qint64 index)
    {
        files()->addFilesOrFolders(urls, index);
        return QTest::qWaitFor([this] { return !files()->progressHud(); }, 30000);
    }

    bool addPathsAndWait(const QStringList &paths)
    {
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        return addAndWait(urls, files()->files().size());
    }

    QTemporaryDir dataDir;
    QTemporaryDir tree;
    RecordingFilesDelegate delegate;
    std::unique_ptr<MainWindow> window;
};

} // namespace quillon::testing
