#include "mainwindow/AppDelegate.h"
#include "mainwindow/FilesTableViewController.h"
#include "mainwindow/MainWindow.h"
#include "platform/widgets/ControlOutlineStyle.h"
#include "rulelist/RulesArea.h"
#include "util/KVBundle.h"

#include <QApplication>
#include <QIcon>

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
    // Ties the window to the installed menu entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("quillon"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quillon"), QIcon(QStringLiteral(":/icons/app/quillon.svg"))));
    QApplication::setQuitOnLastWindowClosed(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    // Outlines of fields and tick boxes that stand out under every theme.
    ControlOutlineStyle::installOnApplication();

    // The shipped profile sets and templates sit in share/quillon beside
    // the program's bin folder.
    const QString resources = KVBundle::resourcesDirectoryFor(QCoreApplication::applicationDirPath());
    if (!resources.isEmpty())
        KVBundle::setResourcesDirectory(resources);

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
