/*
 * Connects the editor controls of a rule row to the options of one rule, through OptionBindings
 * that all share one BindingTarget. Each bind method makes a binding as a child of the control and
 * gives it a show function that puts the option into the control. It connects the control's user
 * signals to write() and shows the current value at once. setRule() changes the rule for every
 * binding together, and refresh() shows them all again. Radio buttons are kept exclusive by hand
 * through the target's groups instead of by Qt.
 */
#include "rulelist/RuleOptionBinder.h"

#include "engine/Tokens.h"
#include "mainwindow/JNTextView.h"
#include "rulelist/BindingTarget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextDocument>

#include <algorithm>

namespace quillon {

namespace {

// Same text and the same token keys at the same places; other attributes
// (fonts read from an archive) do not count.
bool sameRuleText(const AttributedString &a, const AttributedString &b)
{
    if (a.string() != b.string())
        return false;
    const QString &text = a.string();
    // The strings are equal here, so an attachment at position i in one text sits at position i in
    // the other.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Two attachments count as the same when their token keys match, whatever else they carry.
        if (text[i] == AttributedString::kAttachmentCharacter
            && tokens::tokenKey(a.attachmentAt(i)) != tokens::tokenKey(b.attachmentAt(i)))
            return false;
    }
    return true;
}

QVariant comboItemValue(const QComboBox *box, int index)
{
    const QVariant data = box->itemData(index);
    // String data wins; an item with no data, or with data that is not text, stands for its
    // visible text.
    return data.typeId() == QMetaType::QString ? data : QVariant(box->itemText(index));
}

int comboIndexOf(const QComboBox *box, const QString &text)
{
    // Item data is matched first, then visible text, so a stored value may be either; -1 when
    // neither matches.
    const int byData = box->findData(text);
    return byData >= 0 ? byData : box->findText(text);
}

} // namespace

// The target is held through a shared pointer so that bindings can keep it alive and slots can
// watch it through weak pointers.
RuleOptionBinder::RuleOptionBinder() : target_(std::make_shared<BindingTarget>()) {}

RuleOptionBinder::~RuleOptionBinder() = default;

RenamingRulePtr RuleOptionBinder::rule() const
{
    return target_->rule();
}

void RuleOptionBinder::setRule(const RenamingRulePtr &rule)
{
    target_->setRule(rule);
}

void RuleOptionBinder::refresh()
{
    target_->refresh();
}

OptionBinding *RuleOptionBinder::bindFlag(QAbstractButton *box, const QString &option, const Options &options)
{
    // Made checkable, so a plain push button can serve as a flag too.
    box->setCheckable(true);
    auto *binding = new OptionBinding(box, OptionBinding::kValueBinding, target_, option, options.transformer,
                                      [box](const QVariant &v) { box->setChecked(RenamingRule::flagValue(v)); });
    // clicked comes only from the user or click(), never from setChecked(), so a show never writes
    // back.
    QObject::connect(box, &QAbstractButton::clicked, binding,
                     [binding](bool checked) { binding->write(checked); });
    binding->refresh();
    return binding;
}

OptionBinding *RuleOptionBinder::bindRadio(QAbstractButton *radio, const QString &option, const QString &group)
{
    radio->setCheckable(true);
    // Qt's exclusivity would switch the other buttons off as soon as one is
    // shown on; the group is kept by hand, on clicks only.
    radio->setAutoExclusive(false);
    // No transformer: the option is shown and written as a plain flag.
    auto *binding = new OptionBinding(radio, OptionBinding::kStateBinding, target_, option, {},
                                      [radio](const QVariant &v) { radio->setChecked(RenamingRule::flagValue(v)); });
    binding->setGroup(group);
    target_->addToGroup(group, radio);
    // A weak pointer, so the slot does not keep the target alive and does nothing once the target
    // is gone.
    const std::weak_ptr<BindingTarget> weakTarget = target_;
    QObject::connect(radio, &QAbstractButton::clicked, binding, [radio, binding, weakTarget] {
        const std::shared_ptr<BindingTarget> target = weakTarget.lock();
        if (!target)
            return;
        // Guarded, because the write below may destroy the radio before the group is propagated.
        const QPointer<QAbstractButton> clicked(radio);
        for (QAbstractButton *member : target->group(binding->group())) {
            const QSignalBlocker blocker(member);
            // Each member changes with its signals blocked, so switching the others off does not
            // run their toggled handlers; only the clicked button ends up checked.
            member->setChecked(member == radio);
        }
        // The clicked button's own binding, then the group's propagation.
        binding->write(1);
        if (clicked)
            target->propagateRadioGroup(clicked);
    });
    binding->refresh();
    return binding;
}

OptionBinding *RuleOptionBinder::bindText(QLineEdit *edit, const QString &option, const Options &options)
{
    auto *binding = new OptionBinding(edit, OptionBinding::kValueBinding, target_, option, options.transformer,
                                      [edit](const QVariant &v) {
                                          const QString text = RenamingRule::textValue(v);
                                          // The text is set only when it differs, which keeps the
                                          // cursor in place and avoids a needless change signal.
                                          if (edit->text() != text)
                                              edit->setText(text);
                                      });
    const QPointer<QLineEdit> guard(edit);
    // With continuous on, each user keystroke writes. textEdited is not emitted by setText(), so
    // shows do not loop.
    if (options.continuous) {
        QObject::connect(edit, &QLineEdit::textEdited, binding,
                         [binding](const QString &text) { binding->write(text); });
    }
    QObject::connect(edit, &QLineEdit::editingFinished, binding, [guard, binding] {
        // On finish, the text is written only if it still differs from the shown option, so text
        // already written keystroke by keystroke is not written twice. A destroyed edit or a
        // binding without a rule writes nothing.
        if (guard && binding->hasRule() && guard->text() != RenamingRule::textValue(binding->shownValue()))
            binding->write(guard->text());
    });
    binding->refresh();
    return binding;
}

OptionBinding *RuleOptionBinder::bindAttributedText(JNTextView *view, const QString &option, const Options &options)
{
    // Tab and Backtab move the focus; a rule text never holds a tab.
    view->setTabChangesFocus(true);
    auto *binding = new OptionBinding(view, OptionBinding::kValueBinding, target_, option, options.transformer,
                                      [view](const QVariant &v) {
                                          const AttributedString text = RenamingRule::attributedTextValue(v);
                                          // Leaves the cursor and undo history of an equal text alone.
                                          if (!sameRuleText(view->attributedString(), text))
                                              view->setAttributedString(text);
                                      });
    // The view writes whenever its text differs from the stored one: after
    // each edit and when editing ends. The document's own signal is taken,
    // after the view's handler of it, so the view reports the edited text
    // (QTextEdit's textChanged comes before that handler); blocking the
    // view's signals (as a refresh does) silences it like textChanged. The
    // document may also signal while the view is destroyed.
    const QPointer<JNTextView> guard(view);
    const auto writeIfChanged = [guard, binding] {
        if (!guard || guard->signalsBlocked() || !binding->hasRule())
            return;
        const AttributedString text = guard->attributedString();
        // Comparison is by text and token keys only, so a difference in fonts alone never causes a
        // write.
        if (!sameRuleText(text, RenamingRule::attributedTextValue(binding->shownValue())))
            binding->write(QVariant::fromValue(text));
    };
    // Both signals run the same check. When editing ends after an edit already written, the texts
    // compare equal and nothing is written.
    QObject::connect(view->document(), &QTextDocument::contentsChanged, binding, writeIfChanged);
    QObject::connect(view, &JNTextView::editingFinished, binding, writeIfChanged);
    binding->refresh();
    return binding;
}

OptionBinding *RuleOptionBinder::bindInteger(QSpinBox *box, const QString &option, const Options &options)
{
    auto *binding = new OptionBinding(box, OptionBinding::kValueBinding, target_, option, options.transformer,
                                      [box](const QVariant &v) {
                                          const qint64 value = RenamingRule::integerValue(v);
                                          // An out-of-range option is clamped for display only:
                                          // 500 in a 0 to 99 box shows 99, while the option keeps
                                          // 500 until the user changes the box.
                                          box->setValue(int(std::clamp<qint64>(value, box->minimum(), box->maximum())));
                                      });
    // valueChanged also fires on setValue(), but shows run with the box's signals blocked. Typing
    // or stepping writes at once, as a 64-bit integer.
    QObject::connect(box, &QSpinBox::valueChanged, binding,
                     [binding](int value) { binding->write(QVariant::fromValue<qint64>(value)); });
    binding->refresh();
    return binding;
}

OptionBinding *RuleOptionBinder::bindComboText(QComboBox *box, const QString &option, const Options &options)
{
    auto *binding = new OptionBinding(box, OptionBinding::kSelectedValueBinding, target_, option,
                                      options.transformer, [box](const QVariant &v) {
                                          const QString text = RenamingRule::textValue(v);
                                          const int index = comboIndexOf(box, text);
                                          // An unmatched text leaves no item selected (index -1);
                                          // an editable box then shows the text itself.
                                          box->setCurrentIndex(index);
                                          if (index < 0 && box->isEditable())
                                              box->setEditText(text);
                                      });
    const QPointer<QComboBox> guard(box);
    // activated comes only from the user's choice, so selecting an item during a show writes
    // nothing.
    QObject::connect(box, &QComboBox::activated, binding, [guard, binding](int index) {
        if (guard && index >= 0)
            binding->write(comboItemValue(guard, index));
    });
    // Editable boxes also write typed text when editing ends.
    if (QLineEdit *edit = box->lineEdit()) {
        QObject::connect(edit, &QLineEdit::editingFinished, binding, [guard, binding] {
            if (!guard || !binding->hasRule())
                return;
            // Typed text that matches an item's visible text is stored as that item's value,
            // meaning its string data if it has some; any other text is stored as typed.
            const int index = guard->findText(guard->currentText());
            const QVariant value = index >= 0 ? comboItemValue(guard, index) : QVariant(guard->currentText());
            // Unchanged text writes nothing.
            if (value.toString() != RenamingRule::textValue(binding->shownValue()))
                binding->write(value);
        });
    }
    binding->refresh();
    return binding;
}

OptionBinding *RuleOptionBinder::bindComboIndex(QComboBox *box, const QString &option, const Options &options)
{
    auto *binding = new OptionBinding(box, OptionBinding::kSelectedIndexBinding, target_, option,
                                      options.transformer, [box](const QVariant &v) {
                                          const qint64 index = RenamingRule::integerValue(v);
                                          // Indexes outside 0 to count-1 clear the selection; for
                                          // example 5 in a three-item box selects nothing.
                                          box->setCurrentIndex(index >= 0 && index < box->count() ? int(index) : -1);
                                      });
    QObject::connect(box, &QComboBox::activated, binding, [binding](int index) {
        if (index >= 0)
            binding->write(QVariant::fromValue<qint64>(index));
    });
    binding->refresh();
    return binding;
}

OptionBinding *RuleOptionBinder::bindTextList(QObject *control, const QString &option,
                                              std::function<QStringList()> getter,
                                              std::function<void(const QStringList &)> setter, const Options &options)
{
    // No control signal is connected here: the owner has to call writeCurrent(), which reads the
    // list through getter.
    auto *binding = new OptionBinding(control, OptionBinding::kValueBinding, target_, option, options.transformer,
                                      [setter](const QVariant &v) { setter(RenamingRule::textListValue(v)); });
    binding->setRead([getter] { return QVariant(getter()); });
    binding->refresh();
    return binding;
}

OptionBinding *RuleOptionBinder::bindDisplay(QObject *control, const QString &name, const QString &option,
                                             OptionBinding::Show show, const ValueTransformer &transformer)
{
    // One-way: the option is shown, but no control signal leads to write().
    auto *binding = new OptionBinding(control, name, target_, option, transformer, std::move(show), true);
    binding->refresh();
    return binding;
}

void RuleOptionBinder::propagateBtnStateForRadioGroupOfRadioButton(QAbstractButton *radio) const
{
    // Handled by the target, which holds the groups that bindRadio() registered.
    target_->propagateRadioGroup(radio);
}

} // namespace quillon
