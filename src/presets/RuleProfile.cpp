/*
 * Builds a profile of a RegEx or AppleScript rule and writes it to the user's folder of that kind.
 * `ofRule` fixes the name, folder, path and archived bytes at once, and `save` only writes those
 * bytes. `ruleFromFile` reads such a file back into a rule.
 */
#include "presets/RuleProfile.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "util/KVFileUtil.h"

namespace quillon {

std::optional<RuleProfile> RuleProfile::ofRule(const RenamingRulePtr &rule)
{
    if (!rule)
        return std::nullopt;
    const std::optional<ProfileKind> kind = ProfileKindInfo::kindOfRule(*rule);
    if (!kind)
        return std::nullopt;
    const ProfileKindInfo &info = ProfileKindInfo::of(*kind);
    RuleProfile profile;
    profile.ruleName_ = rule->name();
    profile.folder_ = KVFileUtil::docPathForResource(info.userFolder);
    // The whole name, dots included, then the extension.
    profile.path_ = profile.folder_ + u'/' + profile.ruleName_ + u'.' + info.extension;
    // An unusable name leaves the bytes empty, which makes `save` refuse.
    if (isUsableName(profile.ruleName_))
        profile.data_ = archivedDataWithRule(rule);
    return profile;
}

bool RuleProfile::save() const
{
    if (!isUsableName(ruleName_) || data_.isEmpty())
        return false;
    // The result is not checked here; a folder that could not be made shows up as a failed write.
    KVFileUtil::mkdirAtPath(folder_);
    return KVFileUtil::writeDataAtomically(path_, data_);
}

bool RuleProfile::isUsableName(const QString &name)
{
    // An empty name would give the hidden ".qur".
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(QChar(0));
}

QByteArray RuleProfile::archivedDataWithRule(const RenamingRulePtr &rule)
{
    if (!rule)
        return {};
    // The same keyed-archive form as `ProfileArchive`, with the rule as the root object.
    return KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue<KeyedCodingPtr>(rule));
}

RenamingRulePtr RuleProfile::ruleFromFile(const QString &path)
{
    // The unarchiver is limited to the classes a rule archive may contain, and `fromArchivedValue`
    // turns the root into a rule.
    return RenamingRule::fromArchivedValue(
        KeyedUnarchiver::unarchiveObjectWithFile(path, RenamingRule::archiveClasses()));
}

} // namespace quillon
