#pragma once

#include <QObject>

namespace quillon {

class MainWindow;
class RepoTableView;
class RepoTableViewController;
class ResponsiveNSStepperTableView;
class RulesTableViewController;

// The rule list beside the palette in the main window's rule area, with
// their controllers linked to the window's other controllers.
class RulesArea : public QObject
{
    Q_OBJECT

public:
    // Builds the area into the window (once) and returns it.
    static RulesArea *install(MainWindow *window);

    RulesTableViewController *rulesTableViewController() const { return rulesController_; }
    RepoTableViewController *repoTableViewController() const { return repoController_; }
    ResponsiveNSStepperTableView *rulesTableView() const { return rulesTable_; }
    RepoTableView *repoTableView() const { return repoTable_; }

private:
    explicit RulesArea(MainWindow *window);

    RulesTableViewController *rulesController_ = nullptr;
    RepoTableViewController *repoController_ = nullptr;
    ResponsiveNSStepperTableView *rulesTable_ = nullptr;
    RepoTableView *repoTable_ = nullptr;
};

} // namespace quillon
