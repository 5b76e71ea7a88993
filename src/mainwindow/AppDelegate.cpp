/*
 * Handles the application's launch and its About and help menu items. At launch it registers
 * default settings, syncs the RegEx and AppleScript profile folders, prepares updates, opens the
 * rename history and may hide a table tip. Each help item builds an https address from a user
 * setting and passes it to urlOpener_, which by default hands it to the desktop. The About box
 * gets grid spacers so that neither its text nor its title is wrapped or cut.
 */
#include "mainwindow/AppDelegate.h"

#include "history/UndoManager.h"
#include "mainwindow/MetaDataTableViewController.h"
#include "platform/UserDefaults.h"
#include "presets/ProfileKind.h"
#include "util/ErrorLog.h"
#include "util/KVBundle.h"
#include "util/KVFileUtil.h"
#include "util/widgets/KVAlert.h"
#include "util/widgets/KVAutoUpdate.h"
#include "util/widgets/KVWindowUtil.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

#include <cmath>

namespace quillon {

namespace {

// A message box takes the least width its layout allows, wrapping its text
// and leaving the window manager to shorten the title; spacers in its grid
// keep both whole.
void sizeAboutBoxToItsText(QMessageBox &box)
{
    // A box whose layout is not a grid is left as it is.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    // The row count is read before any spacer goes in, so the new rows sit below every existing
    // one.
    const int row = grid->rowCount();
    for (int i = 0; i < grid->count(); ++i) {
        auto *label = qobject_cast<QLabel *>(grid->itemAt(i)->widget());
        // The informative-text label is found by comparing each label's text with the box's
        // informative text.
        if (!label || label->text() != box.informativeText())
            continue;
        int labelRow = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &labelRow, &column, &rowSpan, &columnSpan);
        // This is the unwrapped advance of the text, rounded up, plus 2 pixels; for example 187.3
        // px becomes 190.
        const int textWidth = int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text()))) + 2;
        // A zero-height spacer this wide, under the label's columns, keeps those columns at least
        // as wide as the text.
        grid->addItem(new QSpacerItem(textWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), row, column, 1,
                      columnSpan);
        break;
    }
    // The title bar sets an icon and up to three buttons beside the title.
    const QFontMetrics titleMetrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int titleBarButton = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    // The icon and each button are counted as one title-bar height wide, and five such widths are
    // added to the title's advance.
    const int titleWidth = titleMetrics.horizontalAdvance(box.windowTitle()) + 5 * titleBarButton;
    // This spacer spans every column, in the row below the text spacer.
    grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), row + 1, 0, 1,
                  grid->columnCount());
}

} // namespace

// urlOpener_ is the one place that help addresses are opened through.
AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent), urlOpener_([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
}

void AppDelegate::setMetaDataTableViewController(MetaDataTableViewController *controller)
{
    metaDataTableViewController_ = controller;
}

void AppDelegate::loadUserDefaults()
{
    UserDefaults::standard().registerDefaults(UserDefaults::registeredDefaultValues());
}

void AppDelegate::applicationDidFinishLaunching()
{
    // Defaults are registered first, so the boolValue read below gets the registered value when
    // the user has set none.
    loadUserDefaults();
    for (const ProfileKind kind : {ProfileKind::RegEx, ProfileKind::AppleScript}) {
        const ProfileKindInfo &info = ProfileKindInfo::of(kind);
        KVFileUtil::syncSourceFolderIfNeeded(KVBundle::pathForDirectory(info.browseTree),
                                             KVFileUtil::docPathForResource(info.commonFolder));
    }
    KVAutoUpdate::prepare();
    // A store that cannot be opened is only logged.
    UndoManager::sharedManager().dbInit();
    // The tip is hidden only when the setting is off and a table controller has been set.
    if (!UserDefaults::standard().boolValue(QString::fromLatin1(defaults::kShowDoubleClickMetaDataTagTip))
        && metaDataTableViewController_)
        metaDataTableViewController_->hideDoubleClickToSortTip();
}

QUrl AppDelegate::helpPageUrl(const QString &path)
{
    // The value is trimmed, so a setting of only whitespace counts as unset.
    const QString address =
        UserDefaults::standard().stringValue(QString::fromLatin1(kHelpServerAddressKey)).trimmed();
    if (address.isEmpty())
        return {};
    QUrl base(address, QUrl::StrictMode);
    if (!base.isValid() || base.scheme() != QLatin1String("https") || base.host().isEmpty())
        return {};
    QString basePath = base.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    base.setPath(basePath + path);
    // Any query or fragment in the setting is dropped, leaving only scheme, host and path.
    base.setQuery(QString());
    base.setFragment(QString());
    return base;
}

void AppDelegate::openHelpPage(const QString &path)
{
    const QUrl url = helpPageUrl(path);
    // helpPageUrl returns an empty, invalid URL for a missing or non-https setting; the user is
    // then told which key to set and in which settings file.
    if (!url.isValid()) {
        const QString key = QLatin1String(kHelpServerAddressKey);
        logError(QStringLiteral("No https help server is set in \"%1\"").arg(key));
        KVAlert::showError(tr("The help pages cannot be opened."),
                           tr("No https address of a help server is set. Set \"%1\" in %2 to one, for example "
                              "\"https://help.example.org\".")
                               .arg(key, UserDefaults::defaultStorePath()));
        return;
    }
    // With no opener set, the valid address is simply not opened.
    if (urlOpener_)
        urlOpener_(url);
}

QString AppDelegate::aboutText()
{
    return tr("Version %1 (build %2)").arg(KVBundle::productVersion(), KVBundle::productBuild());
}

void AppDelegate::aboutMenuItemClicked()
{
    QMessageBox box(KVWindowUtil::appWindow());
    box.setObjectName(QStringLiteral("AboutBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(KVBundle::productName());
    box.setIcon(QMessageBox::Information);
    box.setText(KVBundle::productName());
    box.setInformativeText(aboutText());
    // One OK button is both the default and the escape button, so Enter and Esc both close the
    // box.
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // The texts and title are set before this call because the spacers are measured from them.
    sizeAboutBoxToItsText(box);
    box.exec();
}

void AppDelegate::helpMenuItemClicked()
{
    // Each path starts with "/" and is joined to the base path in helpPageUrl.
    openHelpPage(QStringLiteral("/quillon-learn"));
}

void AppDelegate::contactSupportMenuItemClicked()
{
    openHelpPage(QStringLiteral("/support"));
}

void AppDelegate::whatsNewMenuItemClicked()
{
    openHelpPage(QStringLiteral("/quillon-release-notes"));
}

void AppDelegate::makeAFeatureRequestMenuItemClicked()
{
    // Feature requests go to the same support page as contactSupportMenuItemClicked.
    openHelpPage(QStringLiteral("/support"));
}

} // namespace quillon
