/*
 * Tests the presets manager window against a real presets folder from PresetsFolderTest, seeded
 * here with three presets. Helpers read the table back, select rows, map a preset name to its row,
 * and click Edit with an answer queued for the editor it opens. Alerts raised inside a click are
 * caught by calling confirmAlerts before the click. The tests cover listing and button states,
 * edits, deletion, export and import through file panels, refusal of a pack with unsafe entries,
 * and telling the delegate when the window closes.
 */
#include "presets/PresetPack.h"
#include "presets/widgets/AddNewPresetWindowController.h"
#include "presets/widgets/PresetsManagerDelegate.h"
#include "presets/widgets/PresetsManagerWindowController.h"

#include "AlertAnswer.h"
#include "util/gui/ModalAnswer.h"
#include "presets/PresetsFixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace quillon;
using namespace quillon::testing;

namespace {

class CountingManagerDelegate : public PresetsManagerDelegate
{
public:
    // Counts calls, so a test can check the delegate is told once per session and not on every
    // close.
    void didClosePresetsManager() override { ++closes; }
    int closes = 0;
};

class PresetsManagerTest : public PresetsFolderTest
{
protected:
    void SetUp() override
    {
        PresetsFolderTest::SetUp();
        writePreset("One", "one");
        writePreset("Two", "two");
        writePreset("x.old", "three");
    }

    std::unique_ptr<PresetsManagerWindowController> open()
    {
        // Not shown. Tests that need the file panels show the window themselves.
        auto manager = std::make_unique<PresetsManagerWindowController>();
        manager->setDelegate(&delegate);
        return manager;
    }
    static QStringList rows(PresetsManagerWindowController &m)
    {
        QStringList out;
        QAbstractItemModel *model = m.tableView()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 0).data().toString();
        return out;
    }
    static void select(PresetsManagerWindowController &m, int row)
    {
        m.tableView()->selectRow(row);
    }
    // The row that shows a preset; the rows follow the folder's listing.
    static int rowOf(PresetsManagerWindowController &m, const QString &name)
    {
        // presets() and the table rows share one order, so the index is the row. A missing name
        // yields -1, which fails the test and is returned as is.
        const int row = int(m.presets().indexOf(name));
        EXPECT_GE(row, 0) << name.toStdString();
        return row;
    }
    // Expected lists go through presetsInFolderOrder because the folder's listing, not the test,
    // decides the order.
    QStringList listed(const QStringList &names) const { return presetsInFolderOrder(presets, names); }
    // Runs an edit of the row, with `act` working on the open editor.
    static void edit(PresetsManagerWindowController &m, int row, std::function<void(AddNewPresetWindowController *)> act)
    {
        select(m, row);
        // Queued before the click, since the click runs the editor modally and returns only once
        // it closes. The cast yields null for any other modal, which the first edit asserts
        // against.
        answerNextModal([act = std::move(act)](QWidget *w) { act(qobject_cast<AddNewPresetWindowController *>(w)); });
        m.editBtn()->click();
    }

    CountingManagerDelegate delegate;
};

} // namespace

TEST_F(PresetsManagerTest, ListsThePresetsAndFollowsTheSelection)
{
    auto m = open();
    EXPECT_EQ(m->presets(), listed({"One", "Two", "x.old"}));
    EXPECT_EQ(rows(*m), m->presets());
    EXPECT_EQ(m->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(m->exportBtn()->isEnabled());
    // Edit and Delete need a selected row; Export only needs presets to exist.
    EXPECT_FALSE(m->editBtn()->isEnabled());
    EXPECT_FALSE(m->deleteBtn()->isEnabled());
    select(*m, 1);
    EXPECT_TRUE(m->editBtn()->isEnabled());
    EXPECT_TRUE(m->deleteBtn()->isEnabled());
    m->tableView()->clearSelection();
    EXPECT_FALSE(m->editBtn()->isEnabled());

    // With the folder gone, loadList empties the table, disables Export, and creates the folder
    // again.
    QDir(presets).removeRecursively();
    m->loadList();
    EXPECT_TRUE(rows(*m).isEmpty());
    EXPECT_FALSE(m->exportBtn()->isEnabled());
    EXPECT_TRUE(QFileInfo(presets).isDir());
}

TEST_F(PresetsManagerTest, EditsRenameAndCommentAndRefuseATakenName)
{
    auto m = open();
    // Only the comment: rewritten in place.
    edit(*m, rowOf(*m, "One"), [](AddNewPresetWindowController *e) {
        ASSERT_TRUE(e);
        EXPECT_EQ(e->windowTitle(), "Edit Preset");
        EXPECT_EQ(e->nameTextField()->text(), "One");
        e->commentsTextView()->setPlainText("first");
        e->okBtn()->click();
    });
    EXPECT_EQ(Preset::initFromFile(preset("One"))->comments(), "first");
    // The manager drops its editor once an edit ends, whether it was confirmed or cancelled.
    EXPECT_FALSE(m->editPresetWindowController());

    // A taken name: told, the editor stays open; then a free one.
    SeenAlerts taken;
    edit(*m, rowOf(*m, "One"), [&taken](AddNewPresetWindowController *e) {
        e->nameTextField()->setText("Two");
        // Armed inside the editor's loop, before the click that raises the alert.
        taken = confirmAlerts();
        e->okBtn()->click();
        EXPECT_TRUE(e->isVisible());
        e->nameTextField()->setText("Renamed");
        e->okBtn()->click();
    });
    ASSERT_TRUE(taken);
    ASSERT_EQ(taken->size(), 1);
    EXPECT_EQ(taken->first().text, "Can't edit preset");
    EXPECT_EQ(taken->first().informative, "Preset 'Two' already exists, please try a different name.");
    EXPECT_EQ(m->presets(), listed({"Renamed", "Two", "x.old"}));
    // The renamed file keeps One's rule and the new comment, and One's file is gone.
    EXPECT_EQ(ruleNameIn(preset("Renamed")), "one");
    EXPECT_EQ(Preset::initFromFile(preset("Renamed"))->comments(), "first");
    EXPECT_FALSE(QFileInfo::exists(preset("One")));

    // The write fails: told, the old preset stays, the editor stays open.
    QDir().mkpath(presets + "/Blocked.qup");
    SeenAlerts failed;
    edit(*m, rowOf(*m, "Two"), [&failed](AddNewPresetWindowController *e) {
        e->nameTextField()->setText("Blocked");
        failed = confirmAlerts();
        e->okBtn()->click();
        EXPECT_TRUE(e->isVisible());
        e->cancelBtn()->click();
    });
    ASSERT_TRUE(failed);
    EXPECT_EQ(alertTexts(failed), QStringList({"Can't edit preset"}));
    // After the failed rename, Two still holds its original rule.
    EXPECT_EQ(ruleNameIn(preset("Two")), "two");
    EXPECT_FALSE(m->editPresetWindowController());
}

TEST_F(PresetsManagerTest, DeleteRemovesTheFileAndTheRow)
{
    auto m = open();
    select(*m, rowOf(*m, "Two"));
    m->deleteBtn()->click();
    EXPECT_FALSE(QFileInfo::exists(preset("Two")));
    EXPECT_EQ(m->presets(), listed({"One", "x.old"}));
    EXPECT_EQ(rows(*m), m->presets());
    for (int i = 0; i < 2; ++i) {
        // Row 0 each time, because the remaining rows move up after each delete.
        select(*m, 0);
        m->deleteBtn()->click();
    }
    EXPECT_TRUE(m->presets().isEmpty());
    EXPECT_FALSE(m->exportBtn()->isEnabled());
    // The folder is left empty but still exists.
    EXPECT_EQ(tree(presets), QStringList());
    m->deleteBtn()->click();   // nothing selected: nothing happens
}

TEST_F(PresetsManagerTest, ExportPanelGivesTheSuffixAndAFailedExportIsTold)
{
    auto m = open();
    m->show();
    // The panel opens window-modal and does not block, so the test finds it as a named child.
    m->exportBtnClicked();
    auto *panel = m->findChild<QFileDialog *>("exportPanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->defaultSuffix(), "qupack");
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    ASSERT_EQ(panel->selectedFiles().size(), 1);
    EXPECT_TRUE(QFileInfo(panel->selectedFiles().first()).fileName().startsWith("Quillon - Presets "));
    // The name is typed without a suffix; defaultSuffix makes it typed.qupack. The test waits up
    // to 30 s for the file.
    panel->selectFile(root.path() + "/typed");
    static_cast<QDialog *>(panel)->accept();
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(root.path() + "/typed.qupack"); }, 30000));
    // One entry per preset in the folder.
    EXPECT_EQ(readZip(root.path() + "/typed.qupack").size(), 3);

    const SeenAlerts alerts = confirmAlerts();
    // A missing directory makes the export fail with one alert.
    m->exportPackToPath(root.path() + "/missing/p.qupack");
    EXPECT_EQ(alertTexts(alerts), QStringList({"Export failed"}));
    // Not a pack name: nothing, silently.
    m->exportPackToPath(root.path() + "/p.zip");
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/p.zip"));
}

TEST_F(PresetsManagerTest, ImportThroughThePanelAndItsMessages)
{
    auto m = open();
    m->show();
    // Two.qup overwrites an existing preset and New.qup adds one. The entries marked 2 and 3 are
    // refused as newer, and bad.qup is not a preset.
    ASSERT_TRUE(writeZip(root.path() + "/in.qupack", {{"Two.qup", presetBytes("theirs")},
                                                      {"New.qup", presetBytes("new")},
                                                      {"v2a.qup", presetBytes("v2", {}, QVariant::fromValue<qint64>(2))},
                                                      {"v2b.qup", presetBytes("v2", {}, QVariant::fromValue<qint64>(3))},
                                                      {"bad.qup", "not a preset"}}));
    m->importBtnClicked();
    auto *panel = m->findChild<QFileDialog *>("importPanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    panel->selectFile(root.path() + "/in.qupack");
    // One message for the two newer presets, one for the file that is no preset.
    const SeenAlerts alerts = confirmAlerts(2);
    static_cast<QDialog *>(panel)->accept();
    EXPECT_TRUE(QTest::qWaitFor([&alerts] { return alerts->size() == 2; }, 30000));
    ASSERT_EQ(alerts->size(), 2);
    EXPECT_EQ(alerts->at(0).text, "Newer Presets found");
    EXPECT_EQ(alerts->at(0).informative, "Some Presets could not be imported since they were created by a newer version "
                                     "of Quillon, please upgrade your version and try again.");
    EXPECT_EQ(alerts->at(1).text, "Some Presets were not imported");
    EXPECT_TRUE(alerts->at(1).informative.contains("bad.qup"));
    // New is added, Two is replaced by the pack's copy, and neither newer preset appears.
    EXPECT_EQ(m->presets(), listed({"New", "One", "Two", "x.old"}));
    EXPECT_EQ(ruleNameIn(preset("Two")), "theirs");
    EXPECT_TRUE(scratchLeftovers().isEmpty());
}

TEST_F(PresetsManagerTest, AHostilePackIsRefusedAndTold)
{
    auto m = open();
    const QString pack = root.path() + "/hostile.qupack";
    // Besides a legal entry, the pack holds a parent-relative path, an absolute path and a
    // symlink. The tests expect the whole pack to be refused, One.qup included, with nothing
    // written outside.
    ASSERT_TRUE(writeZip(pack, {{"One.qup", presetBytes("theirs")},
                                {"../../outside/escaped.qup", presetBytes("x")},
                                {"/abs.qup", presetBytes("x")},
                                {"link.qup", "../outside", true, S_IFLNK | 0777}}));
    const SeenAlerts alerts = confirmAlerts();
    m->importPackAtPath(pack);
    ASSERT_EQ(alerts->size(), 1);
    EXPECT_EQ(alerts->first().text, "Import failed");
    EXPECT_EQ(alerts->first().informative, "Could not import file: " + pack
                                           + ", please make sure it is a valid Quillon Presets pack.");
    EXPECT_EQ(ruleNameIn(preset("One")), "one");
    EXPECT_EQ(tree(outside), QStringList());
    EXPECT_EQ(m->presets(), listed({"One", "Two", "x.old"}));
    EXPECT_TRUE(scratchLeftovers().isEmpty());
}

TEST_F(PresetsManagerTest, ClosingTellsTheDelegateOnce)
{
    auto m = open();
    answerNextModal([&m](QWidget *) { m->doneBtn()->click(); });
    m->runModal();
    EXPECT_EQ(delegate.closes, 1);
    m->close();
    // Closing an already closed window does not tell the delegate again.
    EXPECT_EQ(delegate.closes, 1);
    // Escape also closes the window and tells the delegate, so the count reaches 2.
    answerNextModal([&m](QWidget *) { QTest::keyClick(m.get(), Qt::Key_Escape); });
    m->runModal();
    EXPECT_EQ(delegate.closes, 2);
}
