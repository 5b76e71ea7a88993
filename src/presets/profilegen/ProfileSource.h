#pragma once

#include "engine/RenamingRule.h"
#include "presets/ProfileKind.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillon {

// One name the profile makes of another: the examples of its description.
struct ProfileExample
{
    QString from;
    QString to;
};

// One shipped profile as its source describes it.
struct ProfileSourceEntry
{
    QString name;          // the rule's name and the file name without extension
    QString description;   // what the profile does, in one sentence
    QList<ProfileExample> examples;
    // A RegEx profile.
    QString pattern;
    QString replacement;
    bool caseSensitive = true;
    bool ignoreExtension = true;
    // An AppleScript profile: the script as its source file holds it.
    QString script;
};

// The readable source of one shipped profile set: a JSON file per kind
// ({"kind": "RegEx" or "AppleScript", "profiles": [...]}) from which the
// build writes the set's profile files. AppleScript profiles name a script
// file relative to the JSON file.
class ProfileSource
{
public:
    // The source in the file, or nothing with `error` set: unreadable JSON,
    // an unknown key, a missing value, a name unfit for a file name, two
    // profiles of one name, or a profile without description or examples.
    static std::optional<ProfileSource> readFromFile(const QString &path, QString *error);

    ProfileKind kind() const { return kind_; }
    // "RegEx" or "AppleScript", as the set's folder is named.
    QString kindName() const;
    // "qur" or "qus".
    QString extension() const;
    const QList<ProfileSourceEntry> &profiles() const { return profiles_; }

    // The profile's file name: the rule's whole name, a dot and the extension.
    QString fileName(const ProfileSourceEntry &entry) const;
    // The rule the profile file holds: its name, options, description (the
    // RegEx option, or a comment at the top of the script) and examples.
    RenamingRulePtr makeRule(const ProfileSourceEntry &entry) const;
    // The profile's file in the keyed archive format, or empty when it
    // cannot be archived.
    QByteArray archiveData(const ProfileSourceEntry &entry) const;

    // "Example: "from" -> "to"", one line per example.
    static QString exampleLines(const ProfileSourceEntry &entry);
    // The comment that opens a shipped script: its name, description and examples.
    static QString scriptComment(const ProfileSourceEntry &entry);

private:
    ProfileKind kind_ = ProfileKind::RegEx;
    QList<ProfileSourceEntry> profiles_;
};

} // namespace quillon
