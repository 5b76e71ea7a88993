/*
 * Drives table-driven rule tests. check creates a rule of the named kind through the registry and
 * sets each row's options by name. It then runs the rule through the same preview pass the
 * application uses, on a one-file list, and compares the result with the row's expected name.
 */
#include "support/RuleCases.h"

#include "engine/PreviewPass.h"
#include "engine/RuleRegistry.h"

#include <gtest/gtest.h>

namespace quillon::testing {

void setOptions(RenamingRule &rule, const QList<OptionValue> &options)
{
    for (const OptionValue &o : options) {
        const QString name = QString::fromLatin1(o.name);
        EXPECT_GE(rule.optionIndex(name), 0) << o.name;
        rule.setOption(name, o.value);
    }
}

QVariant tokenText(const char16_t *plain)
{
    return QVariant::fromValue(RenamingRule::createAttrStringFromTokens(QString::fromUtf16(plain)));
}

QString applied(RenamingRule &rule, const QString &name, const MetaDictionary &meta)
{
    FilePtr file = File::fromPath(u"/tmp/"_qs + name, false);
    file->setMeta(meta);
    const FileList files{file};
    rule.prepareForPass(files);
    QStringList results;
    const QString out = PreviewPass::applyRules(
        name, *file, files, {std::shared_ptr<RenamingRule>(&rule, [](RenamingRule *) {})}, results);
    rule.finishPass();
    return out;
}

void RuleCaseTest::check(const QString &className, const MetaDictionary &meta)
{
    const RuleCase &c = GetParam();
    const RenamingRulePtr rule = RuleRegistry::shared().create(className);
    ASSERT_TRUE(rule) << className.toStdString();
    setOptions(*rule, c.options);
    EXPECT_EQ(applied(*rule, QString::fromUtf16(c.name), meta).toStdString(), QString::fromUtf16(c.expected).toStdString());
}

} // namespace quillon::testing
