#pragma once

#include <QString>

class QMainWindow;
class QWidget;

namespace quillon {

// Finds top-level windows by their identifier (the object name).
class KVWindowUtil
{
public:
    KVWindowUtil() = delete;

    // The first top-level window whose object name equals the identifier, or null.
    static QWidget *windowByIdentifier(const QString &identifier);
    // The main window, identifier "KVMainWindow"; null when none exists (tests).
    static QMainWindow *appWindow();
};

} // namespace quillon
