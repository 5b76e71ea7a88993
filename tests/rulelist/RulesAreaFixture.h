#pragma once

#include "mainwindow/MainWindowFixture.h"
#include "rulelist/RulesArea.h"
#include "rulelist/RulesTableViewController.h"

#include <QSignalSpy>

#include <chrono>
#include <memory>

namespace quillon::testing {

// The main window with its rule area, installed when the test says so;
// `passes` counts previews from countPasses() on.
class RulesAreaTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        passes.reset();
        MainWindowTest::TearDown();
    }

    void installRulesArea()
    {
        area = RulesArea::install(window.get());
        rules = area->rulesTableViewController();
        // Every edit gets its pass within the key, however long a loaded
        // machine makes the last pass; tests of gathering set their own.
        rules->setGatheredPassThreshold(std::chrono::hours(1));
    }

    void countPasses() { passes = std::make_unique<QSignalSpy>(rules, &RulesTableViewController::previewUpdated); }

    RulesArea *area = nullptr;
    RulesTableViewController *rules = nullptr;
    std::unique_ptr<QSignalSpy> passes;
};

// The shown main window with its rule area, the registered defaults and an
// open history, for tests that rename through the window.
class RenameWindowTest : public RulesAreaTest
{
protected:
    void SetUp() override
    {
        RulesAreaTest::SetUp();
        UserDefaults::standard().registerDefaults(UserDefaults::registeredDefaultValues());
        ASSERT_TRUE(UndoManager::sharedManager().dbInit());
        installRulesArea();
        showWindow();
    }

    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }
};

} // namespace quillon::testing
