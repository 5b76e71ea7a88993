#include "mainwindow/AppDelegate.h"
#include "mainwindow/FilesTableViewController.h"
#include "mainwindow/MainWindow.h"
#include "rulelist/RulesArea.h"
#include "util/KVBundle.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <clocale>

using namespace quillon;

int main(int argc, char *argv[])
{
    // Path encoding and the media reader need a UTF-8 character type.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    QApplication::setQuitOnLastWindowClosed(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    // The installed resources (shipped profile sets, templates) sit in
    // share/quillon beside the program's bin folder.
    const QString resources = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/quillon"));
    if (QFileInfo(resources).isDir())
        KVBundle::setResourcesDirectory(QDir::cleanPath(resources));

    MainWindow window;
    RulesArea::install(&window);
    window.appDelegate()->applicationDidFinishLaunching();
    window.show();

    // A quit that bypasses the window (the session ends) still lets a
    // running batch finish its current item.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] {
        FilesTableViewController *files = window.filesTableViewController();
        if (files->isBatchRunning()) {
            files->requestStop();
            files->waitForBatch(60000);
        }
        window.saveWindowState();
        window.appDelegate()->applicationWillTerminate();
    });
    return app.exec();
}
