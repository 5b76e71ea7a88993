/*
 * Checks the user-dialog-input kind built through the registry: its display name, its three
 * archived options with their defaults, and that it ignores the file extension. It then checks
 * that an option write reaches the delegate once and that applying the rule returns each name
 * unchanged, including an empty name and one with a colon.
 */
#include "engine/RuleRegistry.h"
#include "engine/rules/RenamingRuleUserDlgInput.h"
#include "support/RuleCases.h"
#include "support/TestRules.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

TEST(UserDlgInputRule, KeepsNamesAndOptions)
{
    auto rule = RuleRegistry::shared().create(u"RenamingRuleUserDlgInput"_qs);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->name(), u"User Dialog Input"_qs);
    EXPECT_EQ(rule->archivedOptionNames(),
              (QStringList{u"userDlgInputTitle"_qs, u"userDlgInputEditModeCheckBox"_qs, u"userDlgInputEditModeValue"_qs}));
    EXPECT_EQ(rule->option(u"userDlgInputTitle"_qs), QVariant(u""_qs));
    EXPECT_EQ(rule->option(u"userDlgInputEditModeCheckBox"_qs), QVariant(true));
    EXPECT_EQ(rule->option(u"userDlgInputEditModeValue"_qs), QVariant(u"test"_qs));
    EXPECT_TRUE(rule->shouldIgnoreFileExtension());

    CountingDelegate delegate;
    rule->setDelegate(&delegate);
    rule->setOption(u"userDlgInputTitle"_qs, u"Title"_qs);
    EXPECT_EQ(delegate.changes, 1);
    // The delegate is detached before applying, so the applied calls below do not depend on it.
    rule->setDelegate(nullptr);
    for (const QString &name : {u"photo.jpg"_qs, u""_qs, u"a:b"_qs})
        EXPECT_EQ(applied(*rule, name), name);
}
