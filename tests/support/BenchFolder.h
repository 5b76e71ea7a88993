#pragma once

#include "engine/File.h"

#include <QString>

#include <functional>

namespace quillon::testing {

using PrepareItem = std::function<void(File &)>;

// A temporary folder of `count` empty files named by `nameFormat` ("%1" is
// the 6-digit index), each listed as an item and given to `prepare`. Made
// once per name format and count, and kept for the whole run.
const FileList &benchFolder(const QString &nameFormat, int count, const PrepareItem &prepare = {});

} // namespace quillon::testing
