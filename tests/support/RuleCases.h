#pragma once

#include "engine/RenamingRule.h"

#include <QList>
#include <QVariant>

#include <gtest/gtest.h>

namespace quillon::testing {

// One option of a table row, set by name.
struct OptionValue
{
    const char *name;
    QVariant value;
};

inline QVariant yes() { return true; }
inline QVariant no() { return false; }
inline QVariant n(qint64 v) { return QVariant::fromValue(v); }
inline QVariant s(const char16_t *text) { return QString::fromUtf16(text); }

// Sets the options by name; fails the test for a name the kind does not declare.
void setOptions(RenamingRule &rule, const QList<OptionValue> &options);

// Rule text with tokens from its plain form (":Title:").
QVariant tokenText(const char16_t *plain);

// The name after the rule for an item with that metadata, the extension set
// aside when the rule asks (as the preview does).
QString applied(RenamingRule &rule, const QString &name, const MetaDictionary &meta = {});

// One row of a kind's table: a name, the options that differ from a new
// rule's, and the name the rule makes of it.
struct RuleCase
{
    const char16_t *name;
    QList<OptionValue> options;
    const char16_t *expected;
};

class RuleCaseTest : public ::testing::TestWithParam<RuleCase>
{
protected:
    // A new rule of the kind with the row's options, applied to the row's name.
    void check(const QString &className, const MetaDictionary &meta = {});
};

} // namespace quillon::testing
