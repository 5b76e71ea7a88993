#pragma once

#include "engine/RenamingRule.h"

#include <QList>
#include <QVariant>

namespace quillon::testing {

// One option of a table row, set by name.
struct OptionValue
{
    const char *name;
    QVariant value;
};

// Sets the options by name; fails the test for a name the kind does not declare.
void setOptions(RenamingRule &rule, const QList<OptionValue> &options);

// Rule text with tokens from its plain form (":Title:").
QVariant tokenText(const char16_t *plain);

// The name after the rule for an item with that metadata, the extension set
// aside when the rule asks (as the preview does).
QString applied(RenamingRule &rule, const QString &name, const MetaDictionary &meta = {});

} // namespace quillon::testing
