/*
 * Builds the preset name editor and passes its input to its owner. The constructor fills the
 * fields, and a factory then sets add or edit mode. OK, Return in the name field and Return in the
 * comment view all reach okBtnClicked, which checks the name and then makes the delegate's add or
 * edit request. Cancel, Escape and the close control all reach cancelBtnClicked. After OK the
 * editor never closes itself; the owner ends it with dismiss() or lets go of it with release().
 */
#include "presets/widgets/AddNewPresetWindowController.h"

#include "ui_AddNewPreset.h"

#include "presets/widgets/AddNewPresetDelegate.h"
#include "util/KVStringUtil.h"
#include "util/widgets/KVAlert.h"

#include <QKeyEvent>

namespace quillon {

AddNewPresetWindowController::AddNewPresetWindowController(const QString &title, const QString &name,
                                                           const QString &comments, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::AddNewPreset>())
{
    ui_->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(title);
    ui_->nameTextField->setText(name);
    ui_->commentsTextView->setPlainText(comments);

    // windowDidLoad: the controller takes the two fields' commands.
    ui_->nameTextField->installEventFilter(this);
    // Return, Tab and Shift-Tab in the comment view come here first. Taking them keeps a newline
    // or tab character out of the comment.
    ui_->commentsTextView->setCommandHandler(
        [this](MyTextViewWithPlaceHolder::Command command) { return commentsCommand(command); });
    connect(ui_->okBtn, &QPushButton::clicked, this, &AddNewPresetWindowController::okBtnClicked);
    connect(ui_->cancelBtn, &QPushButton::clicked, this, &AddNewPresetWindowController::cancelBtnClicked);
    ui_->nameTextField->setFocus();
}

AddNewPresetWindowController::~AddNewPresetWindowController() = default;

AddNewPresetWindowController *AddNewPresetWindowController::initAsAddPreset(QWidget *parent)
{
    auto *editor = new AddNewPresetWindowController(tr("New Preset"), QString(), QString(), parent);
    editor->editMode_ = false;
    return editor;
}

AddNewPresetWindowController *AddNewPresetWindowController::initAsEditPreset(const QString &name,
                                                                             const QString &comments,
                                                                             QWidget *parent)
{
    auto *editor = new AddNewPresetWindowController(tr("Edit Preset"), name, comments, parent);
    editor->editMode_ = true;
    // The name at opening, kept apart from the field, so the delegate can find the saved preset
    // after the user has typed a new name.
    editor->originalEditPresetName_ = name;
    return editor;
}

QLineEdit *AddNewPresetWindowController::nameTextField() const
{
    return ui_->nameTextField;
}

MyTextViewWithPlaceHolder *AddNewPresetWindowController::commentsTextView() const
{
    return ui_->commentsTextView;
}

QPushButton *AddNewPresetWindowController::okBtn() const
{
    return ui_->okBtn;
}

QPushButton *AddNewPresetWindowController::cancelBtn() const
{
    return ui_->cancelBtn;
}

int AddNewPresetWindowController::runModal()
{
    return exec();
}

void AddNewPresetWindowController::stopModal()
{
    // Only ends exec() with Accepted; closing the window is left to dismiss().
    QDialog::done(QDialog::Accepted);
}

void AddNewPresetWindowController::release(QPointer<AddNewPresetWindowController> &editor)
{
    // The delegate is cleared first, so nothing still queued for the editor reaches the owner. The
    // editor is deleted later because this runs inside the editor's own okBtnClicked, which is
    // still on the stack.
    if (editor) {
        editor->setDelegate(nullptr);
        editor->deleteLater();
    }
    editor = nullptr;
}

void AddNewPresetWindowController::dismiss(QPointer<AddNewPresetWindowController> &editor)
{
    if (editor) {
        // The loop is only marked to end; exec() returns in runModal's caller once this call stack
        // unwinds, after release has run.
        editor->stopModal();
        editor->close();
    }
    release(editor);
}

QString AddNewPresetWindowController::nameRefusal(const QString &name)
{
    // The checks run in order and the first refusal wins: "  " is empty, "a/b" has a slash, ".x"
    // begins with a dot, and "a.b" passes with the empty text.
    if (KVStringUtil::isStringEmptyOrWhitespace(name))
        return tr("Preset name can't be empty");
    if (name.contains(u'/'))
        return tr("Preset name can't contain \"/\"");
    // The file would be hidden, and hidden files are never listed.
    if (name.startsWith(u'.'))
        return tr("Preset name can't begin with \".\"");
    return {};
}

void AddNewPresetWindowController::okBtnClicked()
{
    const QString name = ui_->nameTextField->text();
    // A refused name shows the reason and leaves the editor open with the fields as typed.
    if (const QString refusal = nameRefusal(name); !refusal.isEmpty()) {
        KVAlert::showError(tr("Wrong preset name"), refusal);
        return;
    }
    if (!delegate_)
        return;
    const QString comments = ui_->commentsTextView->toPlainText();
    // Whether the editor then closes is up to the delegate; the presets manager leaves it open
    // when the new name already exists.
    if (editMode_)
        delegate_->shouldEditPreset(originalEditPresetName_, name, comments);
    else
        delegate_->shouldAddNewPreset(name, comments);
}

void AddNewPresetWindowController::cancelBtnClicked()
{
    // The loop ends and the window closes before the delegate is told, as the delegate's cancel
    // contract states.
    QDialog::done(QDialog::Rejected);
    close();
    if (delegate_)
        delegate_->shouldCancelNewPreset();
}

void AddNewPresetWindowController::reject()
{
    // Sends Escape and the close control through the cancel path so the delegate hears of them,
    // which QDialog::reject alone would not do.
    cancelBtnClicked();
}

bool AddNewPresetWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->nameTextField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            okBtnClicked();
            // Returning true keeps the key from reaching the line edit.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool AddNewPresetWindowController::commentsCommand(MyTextViewWithPlaceHolder::Command command)
{
    switch (command) {
    // Return confirms like OK. The view does not send Alt-Return here, so Alt-Return still types a
    // line break.
    case MyTextViewWithPlaceHolder::Command::InsertNewline:
        okBtnClicked();
        return true;
    case MyTextViewWithPlaceHolder::Command::InsertTab:
        focusNextPrevChild(true);
        return true;
    case MyTextViewWithPlaceHolder::Command::InsertBacktab:
        focusNextPrevChild(false);
        return true;
    }
    // False hands the key back to the view.
    return false;
}

} // namespace quillon
