#include "presets/ProfileKind.h"

namespace quillon {

const ProfileKindInfo &ProfileKindInfo::of(ProfileKind kind)
{
    // Both tables are function-local statics built on the first call, so the references returned
    // stay valid for the program's life.
    static const ProfileKindInfo regEx{
        QStringLiteral("RegEx"), QStringLiteral("qur"), QStringLiteral("Profiles/RegEx"),
        QStringLiteral("Profiles/RegEx/User"), QStringLiteral("/quillon/share/regex"),
        QStringLiteral("/downloads/quillon/profiles/regex/qu_regex_profiles_%1.zip"),
        QStringLiteral("Profiles/RegEx/Common")};
    static const ProfileKindInfo appleScript{
        QStringLiteral("AppleScript"), QStringLiteral("qus"), QStringLiteral("Profiles/AppleScript"),
        QStringLiteral("Profiles/AppleScript/User"), QStringLiteral("/quillon/share/applescript"),
        QStringLiteral("/downloads/quillon/profiles/applescript/qu_applescript_profiles_%1.zip"),
        QStringLiteral("Profiles/AppleScript/Common")};
    // Any kind other than RegEx gets the AppleScript table.
    return kind == ProfileKind::RegEx ? regEx : appleScript;
}

std::optional<ProfileKind> ProfileKindInfo::kindOfRule(const RenamingRule &rule)
{
    // The kind is chosen by the rule's class name, compared exactly and case-sensitively; any
    // other class gives nothing.
    const QString name = rule.className();
    if (name == u"RenamingRuleRegEx")
        return ProfileKind::RegEx;
    if (name == u"RenamingRuleAppleScript")
        return ProfileKind::AppleScript;
    return std::nullopt;
}

} // namespace quillon
