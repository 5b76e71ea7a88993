/*
 * Tests the preferences window controller against a real INI settings file in a temporary folder.
 * Before each test the shared UserDefaults is cleared, pointed at that file and given the
 * registered defaults. A fresh controller is then built whose clock returns the fixture's fixed
 * moment, so the date samples in the field menu can be predicted. Each test drives the widgets
 * with QTest clicks and keystrokes. It then compares what the widgets show, what UserDefaults
 * returns and what a new read of the file holds.
 */
#include "mainwindow/PreferencesWindowController.h"

#include "platform/DateFormat.h"
#include "platform/UserDefaults.h"
#include "support/HangGuard.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace quillon;

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The preferences on a real settings file, with the defaults registered.
class PreferencesWindowTest : public ::testing::Test
{
protected:
    // The order matters: the shared defaults are reset before the store is set, so nothing from an
    // earlier test remains. The registered defaults are added before the controller exists, so the
    // controller shows them. The clock lambda captures this, so a test that assigns `now` changes
    // the samples of the next menu opened.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        settingsPath = folder.filePath(QStringLiteral("Quillon.conf"));
        UserDefaults::standard().reset();
        UserDefaults::standard().setStore(std::make_unique<QSettings>(settingsPath, QSettings::IniFormat));
        UserDefaults::standard().registerDefaults(UserDefaults::registeredDefaultValues());
        controller = std::make_unique<PreferencesWindowController>();
        controller->setClock([this] { return now; });
    }

    // The controller goes first, then the store is detached and the shared defaults are reset,
    // leaving nothing for the next test.
    void TearDown() override
    {
        controller.reset();
        UserDefaults::standard().setStore(nullptr);
        UserDefaults::standard().reset();
    }

    // What the settings file holds, read afresh.
    QVariant stored(const char *name) const
    {
        // An invalid QVariant here means the key never reached the file, which is how tests tell a
        // registered default from a stored value.
        return QSettings(settingsPath, QSettings::IniFormat).value(key(name));
    }

    template <typename T>
    T *control(const char *name)
    {
        // Finds the window's child whose objectName equals the defaults key; the result is null if
        // there is none, so callers assert on it where it matters.
        return controller->window()->findChild<T *>(key(name));
    }

    QMenu *openDateMenu()
    {
        // Clicks the add button by its objectName, then takes whatever menu the controller reports
        // as shown; this is null if the click showed none.
        QTest::mouseClick(controller->window()->findChild<QToolButton *>(QStringLiteral("dateFormatMetaDataAddBtn")),
                          Qt::LeftButton);
        return controller->shownDateFormatMenu();
    }

    // Searches two levels: each top-level action is a group whose submenu holds items carrying
    // their pattern as data. The first match is returned, or null. It reads group->menu() without
    // a check; the menu test asserts that each group has one.
    static QAction *fieldItem(QMenu *menu, const QString &pattern)
    {
        for (QAction *group : menu->actions()) {
            for (QAction *item : group->menu()->actions()) {
                if (item->data().toString() == pattern)
                    return item;
            }
        }
        return nullptr;
    }

    QTemporaryDir folder;
    QString settingsPath;
    // 30 December 2024, 15:04:05 UTC: a Monday in the fourth quarter and in week 1 of week-based
    // year 2025, and 3 pm, so the samples in the menu test follow from it.
    QDateTime now = QDateTime(QDate(2024, 12, 30), QTime(15, 4, 5), QTimeZone::utc());
    std::unique_ptr<PreferencesWindowController> controller;
};

TEST_F(PreferencesWindowTest, ControlsShowTheirDefaultsAndStoreEachChange)
{
    // Unlike a registered default, this setValue writes the key; it makes the rename box start
    // unchecked, as its case below expects.
    UserDefaults::standard().setValue(key(defaults::kRemoveRenamedFiles), false);
    controller->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window(), 30000));

    EXPECT_EQ(controller->dateFormatMetaDataTextField()->text(), QStringLiteral("dd MMM YYYY HH-mm-ss"));
    EXPECT_EQ(control<QLineEdit>(defaults::kReplaceInvalidCharsWith)->text(), QStringLiteral("-"));
    // Showing a value writes nothing: registered defaults stay defaults.
    EXPECT_FALSE(stored(defaults::kDateFormat).isValid());
    EXPECT_FALSE(stored(defaults::kDoNotShowLogReport).isValid());

    struct BoxCase {
        const char *name;
        bool shown;
    };
    // For each box, the first click must flip the value both in UserDefaults and in the file, and
    // a second click must store the original value again.
    for (const BoxCase &c : {BoxCase{defaults::kSearchMediaKnownTypesOnly, true},
                             BoxCase{defaults::kRemoveRenamedFiles, false},
                             BoxCase{defaults::kRemoveReversedFiles, true},
                             BoxCase{defaults::kDoNotShowLogReport, false}}) {
        auto *box = control<QCheckBox>(c.name);
        ASSERT_TRUE(box) << c.name;
        EXPECT_EQ(box->isChecked(), c.shown) << c.name;
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(UserDefaults::standard().boolValue(key(c.name)), !c.shown) << c.name;
        EXPECT_EQ(stored(c.name).toBool(), !c.shown) << c.name;
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(stored(c.name).toBool(), c.shown) << c.name;
    }

    // Text fields store every keystroke.
    QLineEdit *pattern = controller->dateFormatMetaDataTextField();
    // Selecting all makes the first "yy" replace the old pattern. The second "yy" is appended, so
    // the file holds "yyyy", which shows each keystroke being written.
    pattern->selectAll();
    QTest::keyClicks(pattern, QStringLiteral("yy"));
    EXPECT_EQ(stored(defaults::kDateFormat).toString(), QStringLiteral("yy"));
    QTest::keyClicks(pattern, QStringLiteral("yy"));
    EXPECT_EQ(stored(defaults::kDateFormat).toString(), QStringLiteral("yyyy"));

    // The next opening shows what was stored elsewhere in the meantime.
    controller->window()->hide();
    // Written while the window is hidden; showStoredValues must re-read it. The pattern keeps
    // "yyyy" because that is what was stored.
    UserDefaults::standard().setValue(key(defaults::kDoNotShowLogReport), true);
    controller->showStoredValues();
    EXPECT_TRUE(control<QCheckBox>(defaults::kDoNotShowLogReport)->isChecked());
    EXPECT_EQ(pattern->text(), QStringLiteral("yyyy"));
}

TEST_F(PreferencesWindowTest, ReplacementFieldRefusesColonAndSlashAndKeepsAnEmptyText)
{
    controller->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window(), 30000));
    auto *field = control<QLineEdit>(defaults::kReplaceInvalidCharsWith);
    field->selectAll();
    // The colon and the slash are rejected keystroke by keystroke, while the letters pass, leaving
    // "abc".
    QTest::keyClicks(field, QStringLiteral("a:b/c"));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    EXPECT_EQ(stored(defaults::kReplaceInvalidCharsWith).toString(), QStringLiteral("abc"));

    // A paste holding a colon is refused whole.
    QApplication::clipboard()->setText(QStringLiteral("x:y"));
    // Moving to the end without selecting makes each paste an append. So the refused "x:y" leaves
    // "abc", and the accepted "_" gives "abc_".
    field->end(false);
    field->paste();
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    QApplication::clipboard()->setText(QStringLiteral("_"));
    field->paste();
    EXPECT_EQ(stored(defaults::kReplaceInvalidCharsWith).toString(), QStringLiteral("abc_"));

    // Emptied, the field stores the empty text, not the registered "-".
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    const QVariant empty = stored(defaults::kReplaceInvalidCharsWith);
    // A valid empty value in the file differs from an absent key, which would fall back to the
    // registered "-".
    ASSERT_TRUE(empty.isValid());
    EXPECT_EQ(empty.toString(), QString());
    EXPECT_EQ(UserDefaults::standard().stringValue(key(defaults::kReplaceInvalidCharsWith)), QString());

    // A hand-edited value with a colon shows without it, so it stays editable.
    UserDefaults::standard().setValue(key(defaults::kReplaceInvalidCharsWith), QStringLiteral("a:b"));
    controller->showStoredValues();
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    QTest::keyClicks(field, QStringLiteral("c"));
    EXPECT_EQ(stored(defaults::kReplaceInvalidCharsWith).toString(), QStringLiteral("abc"));
}

TEST_F(PreferencesWindowTest, DateMenuHasTheGroupsAndSamplesOfTheMomentItOpened)
{
    // The C locale gives English names such as "Dec" and "Monday"; the later block switches to
    // Turkish to check that names follow the locale.
    quillon::testing::ScopedLocale locale("C.UTF-8");
    controller->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window(), 30000));
    QMenu *menu = openDateMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());

    QStringList groups, patterns;
    QList<int> counts;
    // Each item's text must read "<pattern> (<description>: <sample>)", where the sample is the
    // pattern formatted at `now`.
    for (QAction *group : menu->actions()) {
        groups.append(group->text());
        ASSERT_TRUE(group->menu()) << group->text().toStdString();
        counts.append(int(group->menu()->actions().size()));
        for (QAction *item : group->menu()->actions()) {
            patterns.append(item->data().toString());
            EXPECT_TRUE(item->text().startsWith(item->data().toString() + QStringLiteral(" (")));
            EXPECT_TRUE(item->text().endsWith(
                QStringLiteral(": %1)").arg(formatDateWithPatternUncached(now, item->data().toString()))))
                << item->text().toStdString();
        }
    }
    EXPECT_EQ(groups, QStringList({"Year", "Quarter", "Month", "Week", "Day", "Time", "Zone"}));
    // The counts add up to 29, one for each pattern listed below, in group order.
    EXPECT_EQ(counts, QList<int>({2, 4, 5, 3, 4, 9, 2}));
    EXPECT_EQ(patterns, QStringList({"YY", "YYYY", "Q", "QQ", "QQQ", "QQQQ", "M", "MM", "MMM", "MMMM", "MMMMM",
                                     "w", "ww", "W", "d", "dd", "DDD", "EEEE", "a", "h", "hh", "H", "HH", "m",
                                     "mm", "s", "ss", "zzz", "zzzz"}));
    // 30 December 2024 lies in the first week of the week-based year 2025.
    EXPECT_EQ(fieldItem(menu, "YYYY")->text(), QStringLiteral("YYYY (4-digits year: 2025)"));
    EXPECT_EQ(fieldItem(menu, "MMM")->text(), QStringLiteral("MMM (Descriptive month short: Dec)"));
    EXPECT_EQ(fieldItem(menu, "QQQQ")->text(), QStringLiteral("QQQQ (Descriptive quarter: 4th quarter)"));
    EXPECT_EQ(fieldItem(menu, "EEEE")->text(), QStringLiteral("EEEE (Descriptive day of week: Monday)"));
    // 15:04 is 3 pm, so the two-digit 12-hour sample is "03".
    EXPECT_EQ(fieldItem(menu, "hh")->text(), QStringLiteral("hh (2-digits 12h hour: 03)"));
    menu->hide();
    // A QPointer turns null when its menu is destroyed, which lets the test tell a new menu from
    // the old one without comparing addresses.
    const QPointer<QMenu> first(menu);

    // The next opening shows its own moment, in the user's locale.
    now = QDateTime(QDate(2025, 3, 5), QTime(9, 0), QTimeZone::utc());
    {
        quillon::testing::ScopedLocale turkish("tr_TR.UTF-8");
        QMenu *again = openDateMenu();
        ASSERT_TRUE(again);
        // A new menu: the first one is gone (its address may be reused).
        EXPECT_TRUE(first.isNull());
        EXPECT_EQ(fieldItem(again, "MMMM")->text(), QStringLiteral("MMMM (Descriptive month full: Mart)"));
        EXPECT_EQ(fieldItem(again, "dd")->text(), QStringLiteral("dd (2-digits day of month: 05)"));
        again->hide();
    }
}

TEST_F(PreferencesWindowTest, ChosenFieldsAreAppendedToTheEndOfThePattern)
{
    // The stored pattern ends in a space, and the cursor is put at 0. Fields still go after "YYYY
    // ": "dd" then "MMM" give "YYYY ddMMM".
    UserDefaults::standard().setValue(key(defaults::kDateFormat), QStringLiteral("YYYY "));
    controller->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window(), 30000));
    QLineEdit *pattern = controller->dateFormatMetaDataTextField();
    pattern->setCursorPosition(0);
    QMenu *menu = openDateMenu();
    ASSERT_TRUE(menu);
    fieldItem(menu, "dd")->trigger();
    fieldItem(menu, "MMM")->trigger();
    EXPECT_EQ(pattern->text(), QStringLiteral("YYYY ddMMM"));
    EXPECT_EQ(stored(defaults::kDateFormat).toString(), QStringLiteral("YYYY ddMMM"));
    menu->hide();
}

TEST_F(PreferencesWindowTest, ClosingEndsTheModalRun)
{
    bool wasModal = false;
    // A zero-delay timer runs only once runModal's event loop is running. It records whether the
    // window is the active application-modal widget, opens the date menu and then closes the
    // window.
    QTimer::singleShot(0, controller.get(), [&] {
        QWidget *modal = QApplication::activeModalWidget();
        wasModal = modal == controller->window() && modal->windowModality() == Qt::ApplicationModal;
        // The date menu goes with the window.
        openDateMenu();
        controller->window()->close();
    });
    const quillon::testing::HangGuard guard;
    // Returns only after the close. The menu opened inside the loop must still exist but be
    // hidden.
    controller->runModal();
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(controller->window()->isVisible());
    ASSERT_TRUE(controller->shownDateFormatMenu());
    EXPECT_FALSE(controller->shownDateFormatMenu()->isVisible());
}

} // namespace
