#pragma once

#include "engine/File.h"
#include "engine/RenamingRule.h"

namespace quillon::bench {

// Files named like camera exports, each item with a Title in its metadata.
const FileList &cameraListing(int count, bool accented);

// Add, Replace, Remove, RegEx and Move Text, each set up as a user would.
RuleList fiveTextRules();

} // namespace quillon::bench
