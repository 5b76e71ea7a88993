/*
 * Drives KVAlert's message boxes and input dialog by answering each modal window from a callback
 * set up before the call that opens it, then checks what the window showed and what the call
 * returned. readAndConfirm copies a message box's icon, texts, buttons and modality into a
 * SeenAlert and presses its first button. The parameterised input test either leaves or replaces
 * the field's default text and presses OK or Cancel by label.
 */
#include "util/widgets/KVAlert.h"

#include "ModalAnswer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace quillon;

namespace {

struct SeenAlert
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text, informative;
    QStringList buttons;
    Qt::WindowModality modality = Qt::NonModal;
};

// Reads the open alert and presses its "OK".
void readAndConfirm(SeenAlert &seen)
{
    // Set up before the show call: the checks after that call expect these fields already filled,
    // so the box has to be read and closed by the time the call returns.
    answerNextModal([&seen](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        seen.icon = box->icon();
        seen.text = box->text();
        seen.informative = box->informativeText();
        seen.modality = box->windowModality();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text();
        // The first button is pressed because each of these alerts is expected to offer only OK.
        box->buttons().first()->click();
    });
}

QPushButton *buttonNamed(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

TEST(KVAlertTest, ErrorsWarnAndInfosInformWithOneOkButton)
{
    SeenAlert error;
    readAndConfirm(error);
    KVAlert::showError("Unable to save preset", "Disk full");
    EXPECT_EQ(error.icon, QMessageBox::Warning);
    EXPECT_EQ(error.text, "Unable to save preset");
    EXPECT_EQ(error.informative, "Disk full");
    EXPECT_EQ(error.buttons, QStringList{"OK"});
    EXPECT_EQ(error.modality, Qt::ApplicationModal);

    SeenAlert info;
    readAndConfirm(info);
    KVAlert::showInfo("Saved");
    EXPECT_EQ(info.icon, QMessageBox::Information);
    EXPECT_EQ(info.text, "Saved");
    EXPECT_EQ(info.informative, "");
    EXPECT_EQ(info.buttons, QStringList{"OK"});

    SeenAlert plain;
    readAndConfirm(plain);
    KVAlert::showMsg("Message", "Details", KVAlert::Informational);
    EXPECT_EQ(plain.icon, QMessageBox::Information);
    EXPECT_EQ(plain.informative, "Details");
}

struct InputCase
{
    const char *name;
    const char *typed;     // replaces the default value; null leaves it
    const char *button;
    std::optional<QString> result;
};

class InputAlertTest : public ::testing::TestWithParam<InputCase>
{
};

TEST_P(InputAlertTest, ReturnsTheTextOnlyAfterOk)
{
    const InputCase &c = GetParam();
    bool focused = false;
    QSize fieldSize;
    QString shownDefault, prompt, details;
    answerNextModal([&](QWidget *w) {
        auto *field = w->findChild<QLineEdit *>("field");
        ASSERT_NE(field, nullptr);
        shownDefault = field->text();
        fieldSize = field->size();
        // Focus has to be on the field when the dialog opens, so typing goes straight into it.
        focused = w->focusWidget() == field;
        prompt = w->findChild<QLabel *>("message")->text();
        details = w->findChild<QLabel *>("details")->text();
        if (c.typed) {
            // Selecting everything first makes the typed text replace the default instead of
            // adding to it.
            field->selectAll();
            QTest::keyClicks(field, c.typed);
        }
        QPushButton *button = buttonNamed(w, c.button);
        ASSERT_NE(button, nullptr);
        button->click();
    });
    // Cancel gives no value, even after typing, while OK gives the field's text, unchanged default
    // included.
    EXPECT_EQ(KVAlert::inputAlertWithPrompt("Change rule name to:", "Details", "Add Text"), c.result);
    EXPECT_EQ(shownDefault, "Add Text");
    EXPECT_EQ(prompt, "Change rule name to:");
    EXPECT_EQ(details, "Details");
    EXPECT_TRUE(focused);
    EXPECT_EQ(fieldSize, QSize(200, 24));
}

INSTANTIATE_TEST_SUITE_P(Cases, InputAlertTest, ::testing::Values(
    InputCase{"okKeepsDefault", nullptr, "OK", QString("Add Text")},
    InputCase{"okTyped", "My rule", "OK", QString("My rule")},
    InputCase{"cancelAfterTyping", "My rule", "Cancel", std::nullopt},
    InputCase{"cancelUntouched", nullptr, "Cancel", std::nullopt}),
    [](const ::testing::TestParamInfo<InputCase> &info) { return std::string(info.param.name); });

TEST(KVAlertTest, InputAlertOkWithEmptyTextGivesEmptyText)
{
    // Return is pressed in the cleared field, so the dialog accepts through its default button; an
    // empty answer still comes back as a value, not as a cancel.
    answerNextModal([](QWidget *w) {
        w->findChild<QLineEdit *>("field")->clear();
        QTest::keyClick(w->findChild<QLineEdit *>("field"), Qt::Key_Return);
    });
    const std::optional<QString> result = KVAlert::inputAlertWithPrompt("E-mail:", QString(), "x@y");
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isEmpty());
}
