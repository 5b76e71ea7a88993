/*
 * Provides the "Check for Updates..." menu item and its handler. The handler looks the updater up
 * among registered meta types by name. It makes one instance through the meta object and invokes
 * checkForUpdates when that exact method exists. When no such type or meta object exists, it logs
 * the fact and tells the user updates come from system packages.
 */
#include "util/widgets/KVAutoUpdate.h"

#include "util/ErrorLog.h"
#include "util/widgets/KVAlert.h"
#include "util/widgets/KVMenuUtil.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>

#include <memory>

namespace quillon {

void KVAutoUpdate::prepare()
{
    addCheckForUpdatesMenuItem();
}

QAction *KVAutoUpdate::addCheckForUpdatesMenuItem()
{
    // Index 3 makes the item fourth. The application object is the connection's context, so the
    // item stays live for the app's lifetime.
    return KVMenuUtil::addMenuItemToAppMenu(QString::fromLatin1(kMenuItemTitle), QCoreApplication::instance(),
                                            &KVAutoUpdate::checkForUpdatesMenuItemClicked, 3);
}

void KVAutoUpdate::checkForUpdatesMenuItemClicked()
{
    const QMetaType type = QMetaType::fromName(kUpdaterTypeName);
    // A registered type without a QMetaObject (not a QObject) counts as not found.
    const QMetaObject *meta = type.isValid() ? type.metaObject() : nullptr;
    if (!meta) {
        logError(QStringLiteral("Software update class not found: %1").arg(QString::fromLatin1(kUpdaterTypeName)));
        KVAlert::showInfo(QStringLiteral("Updates come with your system's packages."),
                          QStringLiteral("Quillon is updated by your distribution's package manager, together "
                                         "with the rest of your system's software."));
        return;
    }
    // Each step is skipped quietly when the updater does not offer it.
    std::unique_ptr<QObject> updater(meta->newInstance());
    // newInstance gives null when the class has no invokable default constructor.
    if (!updater)
        return;
    // The updater is deleted when this function returns, so checkForUpdates must finish or hand
    // off its work within the call.
    if (updater->metaObject()->indexOfMethod("checkForUpdates(QObject*)") >= 0) {
        QMetaObject::invokeMethod(updater.get(), "checkForUpdates",
                                  Q_ARG(QObject *, QCoreApplication::instance()));
    }
}

} // namespace quillon
