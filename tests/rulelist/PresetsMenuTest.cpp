/*
 * Tests the presets menu of the rules area. It is filled from the Presets folder at first setup,
 * saves the current rules as a new preset through a modal editor, loads a preset back into the
 * rule list, and is rebuilt after the presets manager closes. PresetsMenuTest adds helpers on top
 * of the rules-area fixture: they find the menu and its items, answer the next modal window with a
 * callback, and write preset files directly. Each test prepares the folder before calling install,
 * because the menu is filled during that setup. The fixture's passes count is used to check how
 * many passes a load or edit sets off.
 */
#include "RulesAreaFixture.h"

#include "engine/RuleRegistry.h"
#include "platform/NotificationCenter.h"
#include "presets/Preset.h"
#include "presets/widgets/AddNewPresetWindowController.h"
#include "presets/widgets/PresetsManagerWindowController.h"
#include "support/AllOptionsRule.h"
#include "support/FolderOrder.h"
#include "support/RuleCases.h"
#include "util/gui/ModalAnswer.h"
#include "util/widgets/KVMenuUtil.h"

#include "presets/gui/AlertAnswer.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

namespace quillon::testing {
namespace {

// Every title list ends with these, in this order. Tests compare the whole list, so presets are
// expected only above them.
const QStringList kFixedItems{"", "New Preset with Current Rules...", "Presets Manager..."};

class PresetsMenuTest : public RulesAreaTest
{
protected:
    // The rule area, set up as at start; the presets menu is filled then.
    void install()
    {
        // Files in the Presets folder must exist before this call to show up.
        installRulesArea();
        menu = window->findChild<QMenu *>("presetsMenu");
        ASSERT_TRUE(menu);
        countPasses();
    }

    QString presets() const { return dataDir.path() + "/Presets"; }
    QString presetPath(const QString &name) const { return presets() + "/" + name + ".qup"; }
    // The preset items come in the order the folder lists their files.
    QStringList listed(const QStringList &names) const { return presetsInFolderOrder(presets(), names); }

    QStringList menuTitles() const
    {
        QStringList out;
        for (QAction *item : menu->actions())
            out << item->text();
        return out;
    }
    // Also matches on the preset tag, so a fixed item with the same text is never returned.
    // Returns null when no preset has that title.
    QAction *presetItem(const QString &title) const
    {
        for (QAction *item : menu->actions()) {
            if (item->text() == title && KVMenuUtil::tag(item) == RulesTableViewController::kPresetMenuItemTag)
                return item;
        }
        return nullptr;
    }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }

    // Starts a new preset from the menu; `act` works on the open editor.
    void newPreset(std::function<void(AddNewPresetWindowController *)> act)
    {
        // The callback is registered before the trigger, because the editor runs modally inside
        // trigger and the test cannot act on it afterwards.
        answerNextModal([act = std::move(act)](QWidget *w) {
            auto *editor = qobject_cast<AddNewPresetWindowController *>(w);
            ASSERT_TRUE(editor);
            act(editor);
        });
        action("newPresetWithCurrentRulesMenuItem")->trigger();
    }

    static void savePreset(AddNewPresetWindowController *editor, const QString &name, const QString &comments = {})
    {
        editor->nameTextField()->setText(name);
        editor->commentsTextView()->setPlainText(comments);
        editor->okBtn()->click();
    }

    void writePreset(const QString &name, const RuleList &list)
    {
        // The folder may not exist yet, so it is created first.
        QDir().mkpath(presets());
        ASSERT_TRUE(Preset::initWithRules(list)->saveToFile(presetPath(name)));
    }

    QMenu *menu = nullptr;
};

// One rule of every kind, every text option holding tokens.
RuleList everyKindWithTokens()
{
    // Sets every attributed-text option of each built-in kind to tokens mixed with non-ASCII text.
    // Rules 1 to 3 then vary the enabled flag, name and disclosure mode, so the list needs at
    // least four kinds.
    RuleList list;
    for (const RuleKind &kind : builtinRuleKinds()) {
        RenamingRulePtr rule = kind.factory();
        for (const RenamingRule::OptionSpec &spec : rule->optionSpecs()) {
            if (spec.type == RenamingRule::OptionType::AttributedText)
                rule->setOption(spec.name, tokenText(u"[:Title:] \u00e9 :Image width:"));
        }
        list.append(rule);
    }
    list[1]->setEnabled(false);
    list[2]->setName(QStringLiteral("Named \u65e5\u672c"));
    list[3]->setDisclosureBtnMode(true);
    return list;
}

} // namespace

TEST_F(PresetsMenuTest, FilledOnceAtStartWithTheFolderListingAboveTheFixedItems)
{
    // Of these, only "a" and "x.old" are expected in the menu. The upper-case extension, the
    // hidden file, the text file and the "y.qup" folder are all left out, and "x.old" keeps its
    // inner dot in the title.
    for (const char *name : {"B.QUP", ".hidden.qup", "x.old.qup", "a.qup", "notes.txt"})
        touch(presets(), QString::fromLatin1(name));
    mkdir(presets(), "y.qup");
    install();
    EXPECT_EQ(menuTitles(), listed({"a", "x.old"}) + kFixedItems);
    QAction *item = presetItem("x.old");
    ASSERT_TRUE(item);
    // The preset's file URL travels as the item's represented object.
    EXPECT_EQ(KVMenuUtil::representedObject(item).toUrl(), QUrl::fromLocalFile(presetPath("x.old")));
    EXPECT_TRUE(item->shortcut().isEmpty());
    EXPECT_EQ(KVMenuUtil::tag(action("presetsManagerMenuItem")), 0);

    // Only the first set-up fills it; files that appear later wait for a rebuild.
    touch(presets(), "later.qup");
    // A second awakeFromNib must not refill the menu, so "later" stays hidden until the items are
    // cleared and added again.
    rules->awakeFromNib();
    EXPECT_EQ(menuTitles(), listed({"a", "x.old"}) + kFixedItems);
    rules->clearPresetsMenuItems();
    EXPECT_EQ(menuTitles(), kFixedItems);
    rules->addPresetsToPresetsMenu();
    EXPECT_EQ(menuTitles(), listed({"a", "later", "x.old"}) + kFixedItems);

    // The menu is switched with the interface.
    NotificationCenter::defaultCenter().post(notifications::kUserInteractionDisabled);
    EXPECT_FALSE(menu->menuAction()->isEnabled());
    NotificationCenter::defaultCenter().post(notifications::kUserInteractionEnabled);
    EXPECT_TRUE(menu->menuAction()->isEnabled());
}

TEST_F(PresetsMenuTest, RoundTripOfEveryKindWithTokensThroughTheMenu)
{
    install();
    const RuleList saved = everyKindWithTokens();
    rules->setRules(saved);
    // The title keeps the name exactly as typed, including the spaces around it.
    newPreset([](AddNewPresetWindowController *editor) { savePreset(editor, " Every kind ", "all of them"); });
    // The editor controller is released once the save succeeds.
    EXPECT_FALSE(rules->addNewPresetWindowController());
    EXPECT_EQ(menuTitles(), QStringList({" Every kind "}) + kFixedItems);
    EXPECT_EQ(Preset::initFromFile(presetPath(" Every kind "))->comments(), "all of them");

    // Loading replaces the list: one pass per old rule torn down, then one.
    rules->setRules({RuleRegistry::shared().create("RenamingRuleFixSpaces"),
                     RuleRegistry::shared().create("RenamingRuleTranslit")});
    passes->clear();
    presetItem(" Every kind ")->trigger();
    // Three passes in total: one for each of the two old rules torn down, then one for the load.
    EXPECT_EQ(passes->count(), 3);
    const RuleList &loaded = rules->rules();
    ASSERT_EQ(loaded.size(), saved.size());
    for (qsizetype i = 0; i < saved.size(); ++i) {
        const RenamingRule &was = *saved[i], &now = *loaded[i];
        ASSERT_EQ(now.className(), was.className());
        // Loaded rules are new objects whose delegate is the controller.
        EXPECT_NE(&now, &was);
        EXPECT_EQ(now.name(), was.name());
        EXPECT_EQ(now.enabled(), was.enabled());
        EXPECT_EQ(now.disclosureBtnMode(), was.disclosureBtnMode());
        EXPECT_EQ(now.delegate(), rules);
        for (const QString &option : was.archivedOptionNames())
            EXPECT_TRUE(sameOptionValue(now.option(option), was.option(option)))
                << was.className().toStdString() << " " << option.toStdString();
    }
    EXPECT_EQ(area->rulesTableView()->model()->rowCount(), int(saved.size()));
    // Rule 3 was saved in disclosure mode, so its row takes the extended height for its class.
    EXPECT_EQ(rules->heightOfRow(3), rules->extendedHeightForRows().value(saved[3]->className()));

    // The loaded rules report to the controller.
    passes->clear();
    const QString option = loaded[0]->archivedOptionNames().first();
    // Writing an option back with its own value still yields one pass, which shows the loaded
    // rules report to the controller.
    loaded[0]->setOption(option, loaded[0]->option(option));
    EXPECT_EQ(passes->count(), 1);
}

TEST_F(PresetsMenuTest, StartingANewPresetNeedsRules)
{
    install();
    const SeenAlerts alerts = confirmAlerts();
    action("newPresetWithCurrentRulesMenuItem")->trigger();
    ASSERT_EQ(alerts->size(), 1);
    EXPECT_EQ(alerts->first().text, "No rules for new preset");
    EXPECT_EQ(alerts->first().informative, "Please add at least one rule before trying to create a new preset.");
    EXPECT_FALSE(rules->addNewPresetWindowController());
    // Nothing is written: the folder is either missing or empty.
    EXPECT_TRUE(QDir(presets()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(PresetsMenuTest, ATakenNameOrAFailedWriteKeepsTheEditorOpen)
{
    writePreset("Taken", {RuleRegistry::shared().create("RenamingRuleTranslit")});
    // A folder named like the preset file makes the write of "Blocked" fail.
    mkdir(presets(), "Blocked.qup");
    install();
    // The bytes of "Taken" before the attempt, to check that the refused save does not overwrite
    // it.
    const QByteArray taken = [this] {
        QFile f(presetPath("Taken"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    rules->setRules({RuleRegistry::shared().create("RenamingRuleFixSpaces")});

    SeenAlerts first, second;
    // Within one modal session: two refused saves that keep the editor and its typed comments,
    // then a save that succeeds and closes it.
    newPreset([&](AddNewPresetWindowController *editor) {
        EXPECT_EQ(rules->addNewPresetWindowController(), editor);
        first = confirmAlerts();
        savePreset(editor, "Taken", "typed notes");
        EXPECT_TRUE(editor->isVisible());
        second = confirmAlerts();
        savePreset(editor, "Blocked", "typed notes");
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->commentsTextView()->toPlainText(), "typed notes");
        savePreset(editor, "Fresh", "typed notes");
    });
    ASSERT_EQ(first->size(), 1);
    EXPECT_EQ(first->first().text, "Can't add new preset");
    EXPECT_EQ(first->first().informative, "Preset 'Taken' already exists, please try a different name.");
    ASSERT_EQ(second->size(), 1);
    EXPECT_EQ(second->first().text, "Can't add new preset");
    // Only the name is checked here, not the rest of the message for the failed write.
    EXPECT_TRUE(second->first().informative.contains("'Blocked'"));

    QFile f(presetPath("Taken"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), taken);
    EXPECT_FALSE(rules->addNewPresetWindowController());
    EXPECT_EQ(menuTitles(), listed({"Fresh", "Taken"}) + kFixedItems);
}

TEST_F(PresetsMenuTest, CancelDropsTheEditorAndSavesNothing)
{
    install();
    rules->setRules({RuleRegistry::shared().create("RenamingRuleFixSpaces")});
    // Cancelling must release the controller and write no file.
    newPreset([](AddNewPresetWindowController *editor) {
        editor->nameTextField()->setText("Never");
        editor->cancelBtn()->click();
    });
    EXPECT_FALSE(rules->addNewPresetWindowController());
    EXPECT_EQ(menuTitles(), kFixedItems);
    EXPECT_FALSE(QFileInfo::exists(presetPath("Never")));
}

TEST_F(PresetsMenuTest, AVanishedOrForeignPresetEmptiesTheList)
{
    // "Gone" is deleted after the menu is built, and "Foreign" is an empty file rather than a real
    // preset.
    writePreset("Gone", {RuleRegistry::shared().create("RenamingRuleTranslit")});
    touch(presets(), "Foreign.qup");
    install();
    rules->setRules({RuleRegistry::shared().create("RenamingRuleFixSpaces")});
    QFile::remove(presetPath("Gone"));
    passes->clear();
    presetItem("Gone")->trigger();
    EXPECT_TRUE(rules->rules().isEmpty());
    // Two passes: one for the one old rule torn down and one for the empty load. The "Foreign"
    // load then adds only one, since there are no rules left to tear down.
    EXPECT_EQ(passes->count(), 2);
    presetItem("Foreign")->trigger();
    EXPECT_TRUE(rules->rules().isEmpty());
    EXPECT_EQ(passes->count(), 3);
}

TEST_F(PresetsMenuTest, ClosingTheManagerRebuildsTheMenu)
{
    writePreset("Old", {RuleRegistry::shared().create("RenamingRuleTranslit")});
    writePreset("Other", {RuleRegistry::shared().create("RenamingRuleTranslit")});
    install();
    // Deletes "Old" and writes "Imported" while the manager is open. Closing it must rebuild the
    // menu from the folder as it now stands.
    answerNextModal([this](QWidget *w) {
        auto *manager = qobject_cast<PresetsManagerWindowController *>(w);
        ASSERT_TRUE(manager);
        EXPECT_EQ(manager->presets(), listed({"Old", "Other"}));
        manager->tableView()->selectRow(int(manager->presets().indexOf("Old")));
        manager->deleteBtn()->click();
        writePreset("Imported", {RuleRegistry::shared().create("RenamingRuleFixSpaces")});
        manager->close();
    });
    action("presetsManagerMenuItem")->trigger();
    EXPECT_EQ(menuTitles(), listed({"Imported", "Other"}) + kFixedItems);
}

} // namespace quillon::testing
