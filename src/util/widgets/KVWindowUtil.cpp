/*
 * Looks up top-level application windows by object name and returns the main window as a
 * QMainWindow.
 */
#include "util/widgets/KVWindowUtil.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

namespace quillon {

QWidget *KVWindowUtil::windowByIdentifier(const QString &identifier)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == identifier)
            return window;
    }
    return nullptr;
}

QMainWindow *KVWindowUtil::appWindow()
{
    // The cast gives null when the window found is not a QMainWindow.
    return qobject_cast<QMainWindow *>(windowByIdentifier(QStringLiteral("KVMainWindow")));
}

} // namespace quillon
