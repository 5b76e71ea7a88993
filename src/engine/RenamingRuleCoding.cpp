// Keyed archiving of rules, generic over each kind's option table.
#include "engine/RenamingRule.h"

#include "engine/RuleRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <optional>

namespace quillon {

namespace {

// Writes a rule to a keyed archive and reads it back. The three common keys (disclosure mode,
// enabled, name) come first. Then each option in the kind's option table that isObservedOption
// accepts is stored under its own option name. Reading checks each decoded value against the
// option's declared type and rejects the rule at the first mismatch or coder failure.
// archiveClasses builds, from the shared registry, the class-name-to-decoder table the unarchiver
// uses, and fromArchivedValue turns a decoded object back into a rule.
const QString kDisclosureKey = QStringLiteral("disclosureBtnMode");
const QString kEnabledKey = QStringLiteral("enabled");
const QString kNameKey = QStringLiteral("name");

// Bool counts as a number, so a flag archived as true or false passes the same check as an
// integer; strings and every other type fail.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isAttributedText(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<AttributedString>();
}

// The value as the option keeps it, or nullopt for a type it cannot hold.
std::optional<QVariant> optionValue(RenamingRule::OptionType type, const QVariant &v)
{
    // An absent key decodes to an invalid QVariant, which every option type accepts and passes
    // through unchanged, so a missing option is set to the invalid value instead of failing.
    if (!v.isValid())
        return v;
    switch (type) {
    case RenamingRule::OptionType::Flag:
    case RenamingRule::OptionType::Integer:
        return isNumber(v) ? std::optional(v) : std::nullopt;
    case RenamingRule::OptionType::Text:
    case RenamingRule::OptionType::AttributedText:
        // Both text kinds accept a plain QString or an AttributedString and keep the value in the
        // form it was read, without converting it.
        return v.typeId() == QMetaType::QString || isAttributedText(v) ? std::optional(v) : std::nullopt;
    case RenamingRule::OptionType::TextList: {
        if (v.typeId() != QMetaType::QVariantList)
            return std::nullopt;
        QStringList list;
        // A text list must arrive as a QVariantList and is rebuilt as a QStringList; a single
        // non-string item, e.g. ["a", 3], rejects the whole option.
        for (const QVariant &item : v.toList()) {
            if (item.typeId() != QMetaType::QString)
                return std::nullopt;
            list.append(item.toString());
        }
        return QVariant(list);
    }
    }
    return std::nullopt;
}

} // namespace

QStringList RenamingRule::archiveSuperclasses() const
{
    return {QStringLiteral("RenamingRule"), QStringLiteral("NSObject")};
}

void RenamingRule::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(disclosureBtnModeValue(), kDisclosureKey);
    coder.encodeObject(enabledValue(), kEnabledKey);
    coder.encodeObject(name(), kNameKey);
    const QList<OptionSpec> &specs = optionSpecs();
    for (int i = 0; i < specs.size(); ++i) {
        // Only observed options are written, and initWithCoder applies the same filter, so the
        // keys written and the keys read stay aligned.
        if (!isObservedOption(specs[i].name))
            continue;
        QVariant value = optionAt(i);
        // Rule text is an attributed string wherever it is read back.
        if (specs[i].type == OptionType::AttributedText && value.typeId() == QMetaType::QString)
            value = QVariant::fromValue(AttributedString(value.toString()));
        coder.encodeObject(value, specs[i].name);
    }
}

bool RenamingRule::initWithCoder(KeyedUnarchiver &coder)
{
    const QVariant disclosure = coder.decodeObjectForKey(kDisclosureKey);
    const QVariant enabled = coder.decodeObjectForKey(kEnabledKey);
    const QVariant name = coder.decodeObjectForKey(kNameKey);
    // Each of the three keys may be absent, but one that is present with the wrong type rejects
    // the rule before anything is set.
    if ((disclosure.isValid() && !isNumber(disclosure)) || (enabled.isValid() && !isNumber(enabled))
        || (name.isValid() && name.typeId() != QMetaType::QString))
        return false;
    setDisclosureBtnModeValue(disclosure);
    setEnabledValue(enabled);
    // A missing name becomes the empty string, while the disclosure and enabled values are passed
    // on even when invalid.
    setName(name.isValid() ? name.toString() : QStringLiteral(""));

    const QList<OptionSpec> &specs = optionSpecs();
    for (int i = 0; i < specs.size(); ++i) {
        if (!isObservedOption(specs[i].name))
            continue;
        const std::optional<QVariant> value = optionValue(specs[i].type, coder.decodeObjectForKey(specs[i].name));
        // coder.failed() is checked after every decode, so a coder error stops reading even when
        // the value passed its type check; options set before that point stay set on this rule.
        if (!value || coder.failed())
            return false;
        setOptionAt(i, *value);
    }
    return true;
}

KeyedClassTable RenamingRule::archiveClasses()
{
    KeyedClassTable table;
    const RuleRegistry &registry = RuleRegistry::shared();
    for (const QString &className : registry.classNames()) {
        // Each decoder captures its class name by value and asks the registry at decode time, so
        // every decoded object is a fresh default rule filled from the coder; a failed init yields
        // null.
        table.insert(className, [className](KeyedUnarchiver &coder) -> KeyedCodingPtr {
            RenamingRulePtr rule = RuleRegistry::shared().create(className);
            if (!rule || !rule->initWithCoder(coder))
                return nullptr;
            return rule;
        });
    }
    return table;
}

std::shared_ptr<RenamingRule> RenamingRule::fromArchivedValue(const QVariant &value)
{
    // Only a value holding a KeyedCodingPtr qualifies; a decoded object of another class gives
    // null through dynamic_pointer_cast.
    if (value.metaType() != QMetaType::fromType<KeyedCodingPtr>())
        return nullptr;
    return std::dynamic_pointer_cast<RenamingRule>(value.value<KeyedCodingPtr>());
}

} // namespace quillon
