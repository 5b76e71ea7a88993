#pragma once

#include "engine/RenamingRule.h"
#include "presets/ProfileKind.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillon {

// A rule of one of the two scriptable kinds (RegEx, AppleScript) saved as a
// file of its own: a keyed archive whose root is the rule. Users' profiles
// live in "Profiles/<kind>/User" of the data folder, named after the rule.
class RuleProfile
{
public:
    // The profile of the rule as it is now, archived at once (main thread):
    // the save itself only writes these bytes and may run on any thread.
    // Nothing for a rule of another kind.
    static std::optional<RuleProfile> ofRule(const RenamingRulePtr &rule);

    const QString &ruleName() const { return ruleName_; }
    // "<data folder>/Profiles/<kind>/User/<name>.<extension>".
    const QString &path() const { return path_; }
    const QByteArray &data() const { return data_; }

    // Creates the folder when nothing is at its path and writes the file,
    // replacing one of that name. False when nothing was written: a name
    // that cannot be a visible file name of that folder (see isUsableName),
    // a rule that could not be archived, or a failed write.
    bool save() const;

    // A name holding "/" or NUL, or whose file would begin with "." (an
    // empty name or one beginning with "."; hidden, so never listed), is not
    // used as a file name.
    static bool isUsableName(const QString &name);

    // The bytes of a profile file: the keyed archive with the rule as root.
    // Empty when the rule cannot be archived.
    static QByteArray archivedDataWithRule(const RenamingRulePtr &rule);
    // The rule a profile file holds, or null: no file, not a keyed archive,
    // or a root that is not a rule.
    static RenamingRulePtr ruleFromFile(const QString &path);

private:
    RuleProfile() = default;

    QString ruleName_;
    QString folder_;
    QString path_;
    QByteArray data_;
};

} // namespace quillon
