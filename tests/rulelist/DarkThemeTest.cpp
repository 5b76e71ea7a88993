#include "RulesAreaFixture.h"

#include "engine/RuleRegistry.h"
#include "history/widgets/RenamingLogWindowController.h"
#include "history/widgets/UndoManagerWindowController.h"
#include "mainwindow/PreferencesWindowController.h"
#include "presets/widgets/AddNewPresetWindowController.h"
#include "presets/widgets/PresetsManagerWindowController.h"
#include "rulelist/ResponsiveNSStepperTableView.h"
#include "rulelist/TokenField.h"
#include "rulelist/RuleTableCellView.h"
#include "rulelist/editors/AppleScriptRuleTableCellView.h"
#include "rulelist/editors/AppleScriptSyntaxHighlighter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <map>

namespace quillon::testing {
namespace {

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, QColor(235, 235, 235));
    p.setColor(QPalette::Base, QColor(35, 35, 35));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    p.setColor(QPalette::Text, QColor(235, 235, 235));
    p.setColor(QPalette::Button, QColor(60, 60, 60));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour that covers most of a rectangle of the picture: what the text sits on.
QColor backgroundIn(const QImage &shot, const QRect &rect)
{
    std::map<QRgb, int> counts;
    const QRect inside = rect.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (const auto &[rgb, n] : counts) {
        if (n > best) {
            best = n;
            most = rgb;
        }
    }
    return QColor::fromRgb(most);
}

// Every enabled, visible label, button and text view of root shows its text
// colour on a background it stands out from.
void expectReadable(QWidget *root, const std::string &where)
{
    const QImage shot = root->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const qreal scale = shot.devicePixelRatio();
    const auto check = [&](QWidget *w, QWidget *area, QPalette::ColorRole textRole, const QString &what) {
        if (!w->isVisibleTo(root) || !w->isEnabled() || area->width() < 4 || area->height() < 4)
            return;
        const QRect rect(area->mapTo(root, QPoint(0, 0)) * scale, area->size() * scale);
        if (!shot.rect().intersects(rect))
            return;
        const QColor text = w->palette().color(textRole);
        const QColor background = backgroundIn(shot, rect);
        EXPECT_GE(contrast(text, background), 3.0)
            << where << ": " << w->metaObject()->className() << " " << w->objectName().toStdString() << " \""
            << what.left(30).toStdString() << "\" text " << text.name().toStdString() << " on "
            << background.name().toStdString();
    };
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            check(label, label, label->foregroundRole(), label->text());
    }
    // Push buttons are the style's own bevels; check boxes, radios and tool
    // buttons show what lies beneath them.
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!button->text().isEmpty() && !qobject_cast<QPushButton *>(button))
            check(button, button, button->foregroundRole(), button->text());
    }
    for (QTextEdit *edit : root->findChildren<QTextEdit *>())
        check(edit, edit->viewport(), QPalette::Text, edit->toPlainText());
    for (QPlainTextEdit *edit : root->findChildren<QPlainTextEdit *>())
        check(edit, edit->viewport(), QPalette::Text, edit->toPlainText());
    // Token capsules paint their own fill: their text must stand out from it.
    for (TokenField *field : root->findChildren<TokenField *>()) {
        if (!field->isVisibleTo(root))
            continue;
        const QImage tokens = field->viewport()->grab().toImage();
        const qreal ratio = tokens.devicePixelRatio();
        for (int i = 0; i < field->tokens().size(); ++i) {
            // Inside the capsule's rounded ends and border: only fill and text.
            const QRect token = field->tokenRect(i);
            const int inset = token.height() / 2;
            const QRect rect(QPoint(token.left() + inset, token.top() + 2) * ratio,
                             QPoint(token.right() - inset, token.bottom() - 2) * ratio);
            if (rect.width() < 4 || rect.height() < 4)
                continue;
            const QColor fill = backgroundIn(tokens, rect);
            double best = 1.0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    best = std::max(best, contrast(fill, tokens.pixelColor(x, y)));
            EXPECT_GE(best, 3.0) << where << ": token \"" << field->tokens().at(i).toStdString() << "\" on "
                                 << fill.name().toStdString();
        }
    }
}

// Fusion with a dark palette for the whole application, put back afterwards.
class DarkThemeTest : public RulesAreaTest
{
protected:
    void SetUp() override
    {
        savedStyle = QApplication::style()->name();
        savedPalette = QApplication::palette();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
        RulesAreaTest::SetUp();
    }

    void TearDown() override
    {
        RulesAreaTest::TearDown();
        QApplication::setStyle(QStyleFactory::create(savedStyle));
        QApplication::setPalette(savedPalette);
    }

    QColor rowPixel(int row)
    {
        // Inside a row, left of its frame: only the row's fill is there.
        ResponsiveNSStepperTableView *table = area->rulesTableView();
        const QRect rect = table->visualRect(table->model()->index(row, 0));
        const QImage shot = table->viewport()->grab().toImage();
        return shot.pixelColor(QPoint(rect.left() + 2, rect.top() + 2) * shot.devicePixelRatio());
    }

    QString savedStyle;
    QPalette savedPalette;
};

TEST_F(DarkThemeTest, EveryRuleEditorAndThePaletteAreReadable)
{
    installRulesArea();
    window->resize(1100, 800);
    showWindow();
    for (const QString &kind : RuleRegistry::shared().classNames()) {
        RenamingRulePtr rule = RuleRegistry::shared().create(kind);
        rule->setDisclosureBtnMode(true);
        rules->setRules({rule});
        QTest::qWait(10);
        // Move Text's range field shows its capsules once it holds a range.
        if (auto *add = window->findChild<QPushButton *>(QStringLiteral("moveTextAddTextRangeToTokenField")))
            add->click();
        QTest::qWait(10);
        SCOPED_TRACE(kind.toStdString());
        EXPECT_EQ(rowPixel(0), QApplication::palette().color(QPalette::Base));
        expectReadable(window.get(), kind.toStdString());
    }
    // A disabled rule: its grey fill under the same light labels.
    RenamingRulePtr off = RuleRegistry::shared().create(QStringLiteral("RenamingRuleAddText"));
    off->setDisclosureBtnMode(true);
    off->setEnabled(false);
    rules->setRules({off});
    QTest::qWait(10);
    expectReadable(window.get(), "disabled rule");
}

TEST_F(DarkThemeTest, SecondaryWindowsAreReadable)
{
    PreferencesWindowController preferences;
    FilePtr renamed = File::fromPath(tree.path() + QStringLiteral("/a.txt"), false);
    renamed->setOldFilename(tree.path() + QStringLiteral("/a.txt"));
    renamed->setDestinationPath(tree.path() + QStringLiteral("/b.txt"));
    RenamingLogWindowController log(QDateTime::currentDateTime());
    log.writeReportWithFilesArray({renamed});
    UndoManagerWindowController history;
    PresetsManagerWindowController presets;
    std::unique_ptr<AddNewPresetWindowController> newPreset(AddNewPresetWindowController::initAsAddPreset());
    const std::pair<const char *, QDialog *> windows[] = {
        {"preferences", preferences.window()}, {"renaming log", &log}, {"rename history", &history},
        {"presets manager", &presets},         {"new preset", newPreset.get()},
    };
    for (const auto &[name, dialog] : windows) {
        ASSERT_NE(dialog, nullptr) << name;
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000)) << name;
        expectReadable(dialog, name);
        dialog->hide();
    }
}

// A change of theme while the program runs repaints the rows, the rule text
// and the script colours.
TEST_F(DarkThemeTest, FollowsAPaletteChangeAtRunTime)
{
    installRulesArea();
    RenamingRulePtr replace = RuleRegistry::shared().create(QStringLiteral("RenamingRuleReplaceText"));
    replace->setDisclosureBtnMode(true);
    rules->setRules({replace, RuleRegistry::shared().create(QStringLiteral("RenamingRuleAppleScript"))});
    showWindow();
    auto *script = window->findChild<AppleScriptRuleTableCellView *>();
    ASSERT_NE(script, nullptr);
    const auto keywordContrast = [script] {
        return contrast(script->highlighter()->keywordFormat().foreground().color(),
                        script->codeEditorView()->palette().color(QPalette::Base));
    };

    QApplication::setPalette(QApplication::style()->standardPalette());
    QTest::qWait(10);
    EXPECT_EQ(rowPixel(0), QColor(Qt::white));
    EXPECT_GE(keywordContrast(), 3.0);
    expectReadable(window.get(), "light");

    QApplication::setPalette(darkPalette());
    QTest::qWait(10);
    EXPECT_EQ(rowPixel(0), darkPalette().color(QPalette::Base));
    EXPECT_GE(keywordContrast(), 3.0);
    expectReadable(window.get(), "dark again");
}

} // namespace
} // namespace quillon::testing
