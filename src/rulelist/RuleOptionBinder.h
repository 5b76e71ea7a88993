#pragma once

#include "engine/RenamingRule.h"
#include "rulelist/OptionBinding.h"
#include "rulelist/ValueTransformer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QObject;
class QSpinBox;

namespace quillon {

class BindingTarget;
class JNTextView;

struct BindingOptions
{
    ValueTransformer transformer;
    // Line edits: write on every edit instead of when editing ends.
    bool continuous = false;
};

// Wires an editor's controls to the options of its rule: a control's user
// change writes its option (every write notifies the rule's delegate, also
// of an equal value), and a refresh shows every option in its control with
// the control's signals blocked, so showing writes nothing. The rule is held
// weakly: a write after it is gone does nothing.
class RuleOptionBinder
{
public:
    using Options = BindingOptions;

    RuleOptionBinder();
    ~RuleOptionBinder();
    RuleOptionBinder(const RuleOptionBinder &) = delete;
    RuleOptionBinder &operator=(const RuleOptionBinder &) = delete;

    RenamingRulePtr rule() const;
    // Points every binding at this rule; does not refresh.
    void setRule(const RenamingRulePtr &rule);
    // Shows every bound option in its control; writes nothing.
    void refresh();

    // Check box ("value"): a click writes YES or NO.
    OptionBinding *bindFlag(QAbstractButton *box, const QString &option, const Options &options = {});
    // Radio button ("state") of the group `group`. Groups are told apart by
    // their id alone, whatever the buttons' parents. The button is made
    // non-exclusive: it shows its flag as stored, also when several or no
    // flags of the group are set. A click turns it on and the rest of its
    // group off, writes its own flag, then every flag of the group in group
    // order (propagateRadioGroup), each write notifying.
    OptionBinding *bindRadio(QAbstractButton *radio, const QString &option, const QString &group);
    // Line edit ("value"): writes its text when editing ends and the text
    // differs from the stored one, or on every edit when continuous.
    OptionBinding *bindText(QLineEdit *edit, const QString &option, const Options &options = {});
    // Token text view ("value"): writes its text after every edit and when
    // editing ends, whenever it differs from the stored one (a change of
    // formatting alone writes nothing). Tab moves the focus.
    OptionBinding *bindAttributedText(JNTextView *view, const QString &option, const Options &options = {});
    // Number field ("value"): every value change by the user writes the
    // integer; a stored value beyond the box's range is shown clamped.
    OptionBinding *bindInteger(QSpinBox *box, const QString &option, const Options &options = {});
    // Pop-up or combo box ("selectedValue"): a chosen item writes its data
    // when it has text data, else its text; an editable box also writes its
    // edited text when editing ends and the text differs.
    OptionBinding *bindComboText(QComboBox *box, const QString &option, const Options &options = {});
    // Pop-up ("selectedIndex"): a chosen item writes its index.
    OptionBinding *bindComboIndex(QComboBox *box, const QString &option, const Options &options = {});
    // A list of texts ("value") shown through a setter and read through a
    // getter: the binding's writeCurrent() (connect the control's change
    // signal to it) writes the getter's list; BindingPropagation pushes any.
    OptionBinding *bindTextList(QObject *control, const QString &option, std::function<QStringList()> getter,
                                std::function<void(const QStringList &)> setter, const Options &options = {});
    // One-way binding: shows the option in the control after every refresh
    // and after every write through this editor's bindings.
    OptionBinding *bindDisplay(QObject *control, const QString &name, const QString &option,
                               OptionBinding::Show show, const ValueTransformer &transformer = {});

    // Writes the state of every button of the radio's group into the rule.
    void propagateBtnStateForRadioGroupOfRadioButton(QAbstractButton *radio) const;

private:
    std::shared_ptr<BindingTarget> target_;
};

} // namespace quillon
