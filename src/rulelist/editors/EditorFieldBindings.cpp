/*
 * Binds a line edit and a token field to rule options through the binder. Each pairs a refresh
 * callback that shows the stored value with a signal handler that writes only a changed value.
 * QPointer guards let the callbacks outlive their widgets. Connecting with the binding as context
 * ties each handler to the binding's lifetime.
 */
#include "rulelist/editors/EditorFieldBindings.h"

#include "engine/RenamingRule.h"
#include "rulelist/OptionBinding.h"
#include "rulelist/RuleOptionBinder.h"
#include "rulelist/TokenField.h"
#include "rulelist/editors/IntegerText.h"

#include <QLineEdit>
#include <QPointer>

namespace quillon {

OptionBinding *EditorFieldBindings::bindIntegerText(RuleOptionBinder &binder, QLineEdit *edit, const QString &option)
{
    const QPointer<QLineEdit> guard(edit);
    OptionBinding *binding = binder.bindDisplay(edit, OptionBinding::kValueBinding, option, [guard](const QVariant &v) {
        if (!guard)
            return;
        // An unparseable text never equals the stored number, so a refresh replaces it: "abc" over
        // a stored 5 becomes "5".
        if (v.isValid() ? IntegerText::exactValue(guard->text()) == RenamingRule::integerValue(v)
                        : guard->text().trimmed().isEmpty())
            return;
        guard->setText(v.isValid() ? QString::number(RenamingRule::integerValue(v)) : QString());
    });
    QObject::connect(edit, &QLineEdit::editingFinished, binding, [guard, binding] {
        // Without a rule there is nothing to write to.
        if (!guard || !binding->hasRule())
            return;
        const QVariant stored = binding->shownValue();
        // An emptied field is a value of its own: the option goes absent
        // (read as 0) instead of the stored number coming back.
        if (guard->text().trimmed().isEmpty()) {
            if (stored.isValid())
                binding->write(QVariant());
            return;
        }
        const std::optional<qint64> value = IntegerText::exactValue(guard->text());
        if (!value)
            return;
        if (stored.isValid() && RenamingRule::integerValue(stored) == *value)
            return;
        // Example: with 3 stored and "7" typed, 7 is written as a 64-bit integer.
        binding->write(QVariant::fromValue<qint64>(*value));
    });
    return binding;
}

OptionBinding *EditorFieldBindings::bindTokenField(RuleOptionBinder &binder, TokenField *field, const QString &option)
{
    const QPointer<TokenField> guard(field);
    OptionBinding *binding = binder.bindTextList(
        field, option, [guard] { return guard ? guard->tokens() : QStringList(); },
        [guard](const QStringList &tokens) {
            if (guard)
                guard->setTokens(tokens);
        });
    QObject::connect(field, &TokenField::tokensEdited, binding, [guard, binding] {
        // Comparing with the shown value first skips the write when the list is unchanged.
        if (guard && binding->hasRule() && guard->tokens() != RenamingRule::textListValue(binding->shownValue()))
            binding->writeCurrent();
    });
    return binding;
}

} // namespace quillon
