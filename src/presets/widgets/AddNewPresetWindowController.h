#pragma once

#include "presets/widgets/MyTextViewWithPlaceHolder.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class AddNewPreset;
}

namespace quillon {

class AddNewPresetDelegate;

// The preset name editor ("AddNewPreset"): an application-modal window for
// a preset's name and comment, in add mode (a new preset from the rule list)
// or in edit mode (a new name or comment for a saved preset). It refuses
// names it cannot use and leaves every other check, and closing it after a
// carried-out request, to its owner.
class AddNewPresetWindowController : public QDialog
{
    Q_OBJECT

public:
    // initWithWindowTitle:presetName:comments:
    AddNewPresetWindowController(const QString &title, const QString &name, const QString &comments,
                                 QWidget *parent = nullptr);
    ~AddNewPresetWindowController() override;

    // "New Preset" with an empty name and comment.
    static AddNewPresetWindowController *initAsAddPreset(QWidget *parent = nullptr);
    // "Edit Preset" with the preset's name and comment.
    static AddNewPresetWindowController *initAsEditPreset(const QString &name, const QString &comments,
                                                          QWidget *parent = nullptr);

    AddNewPresetDelegate *delegate() const { return delegate_; }
    void setDelegate(AddNewPresetDelegate *delegate) { delegate_ = delegate; }
    bool editMode() const { return editMode_; }
    const QString &originalEditPresetName() const { return originalEditPresetName_; }

    QLineEdit *nameTextField() const;
    MyTextViewWithPlaceHolder *commentsTextView() const;
    QPushButton *okBtn() const;
    QPushButton *cancelBtn() const;

    // Runs the window application-modally until stopModal() or Cancel.
    int runModal();
    void stopModal();

    // An owner lets go of its editor: the delegate is cleared, the editor is
    // deleted later and the pointer cleared. Nothing for a null pointer.
    static void release(QPointer<AddNewPresetWindowController> &editor);
    // After a carried-out request: ends the loop, closes the window and
    // releases the editor.
    static void dismiss(QPointer<AddNewPresetWindowController> &editor);

    void okBtnClicked();
    void cancelBtnClicked();

    // The details of the refusal of a name, or the empty text for a usable one.
    static QString nameRefusal(const QString &name);

protected:
    // Escape and the window's close control cancel.
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool commentsCommand(MyTextViewWithPlaceHolder::Command command);

    std::unique_ptr<Ui::AddNewPreset> ui_;
    AddNewPresetDelegate *delegate_ = nullptr;
    QString originalEditPresetName_;
    bool editMode_ = false;
};

} // namespace quillon
