#pragma once

class QAction;

namespace quillon {

// The "Check for Updates..." item of the application menu. The distribution's
// packages update the program, so normally no updater is registered: a click
// logs that none was found and tells the user where updates come from.
class KVAutoUpdate
{
public:
    KVAutoUpdate() = delete;

    // Sent once at launch.
    static void prepare();
    // Inserts "Check for Updates..." as the application menu's fourth item.
    static QAction *addCheckForUpdatesMenuItem();
    // Looks the updater up among the registered types by its name and asks it
    // to check; nothing is ever loaded from a file.
    static void checkForUpdatesMenuItemClicked();

    static constexpr char kMenuItemTitle[] = "Check for Updates...";
    static constexpr char kUpdaterTypeName[] = "quillon::SoftwareUpdater";
};

} // namespace quillon
