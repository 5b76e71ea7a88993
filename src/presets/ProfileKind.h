#pragma once

#include "engine/RenamingRule.h"

#include <QString>

#include <optional>

namespace quillon {

// The two rule kinds that are saved, shared and downloaded as profiles.
enum class ProfileKind { RegEx, AppleScript };

// The names a profile kind goes by.
struct ProfileKindInfo
{
    QString kindWord;        // "RegEx", shown in messages
    QString extension;       // of profile files, "qur"
    QString browseTree;      // every profile of the kind, in the data folder; the shipped set in the bundle
    QString userFolder;      // the user's own profiles, in the data folder
    QString sharePath;       // on the profile server
    QString downloadPattern; // on the profile server, %1 = build number
    QString commonFolder;    // the installed set, in the data folder

    static const ProfileKindInfo &of(ProfileKind kind);
    // The kind of a rule, or nothing for the other rule kinds.
    static std::optional<ProfileKind> kindOfRule(const RenamingRule &rule);
};

} // namespace quillon
