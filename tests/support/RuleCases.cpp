#include "support/RuleCases.h"

#include "engine/PreviewPass.h"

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
    return PreviewPass::applyRules(name, *file, files, {std::shared_ptr<RenamingRule>(&rule, [](RenamingRule *) {})},
                                   results);
}

} // namespace quillon::testing
