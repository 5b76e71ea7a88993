#pragma once

#include "engine/RenamingRule.h"

#include <QByteArray>

namespace quillon {

// The bytes of a profile: the rule as the root object of a keyed archive,
// the same bytes as its profile file.
class ProfileArchive
{
public:
    ProfileArchive() = delete;

    // Empty when the rule cannot be archived.
    static QByteArray archivedData(const RenamingRulePtr &rule);
};

} // namespace quillon
