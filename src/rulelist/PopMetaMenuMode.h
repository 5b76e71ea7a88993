#pragma once

#include <QtGlobal>

namespace quillon {

// Which entries precede the metadata categories in a token menu. Any other
// value behaves as PopMetaMenuModeMetadata.
enum PopMetaMenuMode : quint32 {
    PopMetaMenuModeMetadata = 0,
    PopMetaMenuModeSequence = 1, // "Sequence Index", then a separator
    PopMetaMenuModeRegEx = 2,    // "RegEx tokens" with "$1" to "$5", then a separator
};

} // namespace quillon
