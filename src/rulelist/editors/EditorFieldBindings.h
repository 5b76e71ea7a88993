#pragma once

#include <QString>

class QLineEdit;

namespace quillon {

class OptionBinding;
class RuleOptionBinder;
class TokenField;

// Bindings of the token editors' text fields that the binder has no form for.
class EditorFieldBindings
{
public:
    EditorFieldBindings() = delete;

    // A line edit for an integer option ("value"). What the user types stays
    // in the field as typed; when editing ends, a text that spells an
    // integer writes it (when it differs from the stored one), an empty or
    // blank text makes the option absent, and any other text writes nothing,
    // so the stored value survives a bad entry. A refresh shows the stored
    // value unless the field already spells it ("+2" stays "+2" over a
    // stored 2); an absent value shows as an empty field.
    static OptionBinding *bindIntegerText(RuleOptionBinder &binder, QLineEdit *edit, const QString &option);

    // A token field for a list option ("value"): every change the user makes
    // to the list writes it, when it differs from the stored one.
    static OptionBinding *bindTokenField(RuleOptionBinder &binder, TokenField *field, const QString &option);
};

} // namespace quillon
