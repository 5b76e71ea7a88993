#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

#include <QMainWindow>

namespace quillon {

class MetaDataTableViewController;

// The application delegate: the launch sequence, the registered user
// defaults and the help pages.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // The user default that holds the web server of the help pages
    // ("https://host"); there is no built-in host.
    static constexpr char kHelpServerAddressKey[] = "helpWebServerAddress";

    explicit AppDelegate(QObject *parent = nullptr);

    void setWindow(QMainWindow *window) { window_ = window; }
    void setMetaDataTableViewController(MetaDataTableViewController *controller);

    static void loadUserDefaults();
    void applicationDidFinishLaunching();
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
    void applicationWillTerminate() {}

    // The program's name, version and build, in a box wide enough for its
    // title and its text.
    void aboutMenuItemClicked();
    static QString aboutText();

    void helpMenuItemClicked();
    void contactSupportMenuItemClicked();
    void whatsNewMenuItemClicked();
    void makeAFeatureRequestMenuItemClicked();

    // The address of a help page, or an invalid URL when no server is set
    // or it is not an https address.
    static QUrl helpPageUrl(const QString &path);
    // Opens URLs in the browser (tests replace it).
    void setUrlOpener(std::function<void(const QUrl &)> opener) { urlOpener_ = std::move(opener); }

private:
    void openHelpPage(const QString &path);

    QPointer<QMainWindow> window_;
    QPointer<MetaDataTableViewController> metaDataTableViewController_;
    std::function<void(const QUrl &)> urlOpener_;
};

} // namespace quillon
