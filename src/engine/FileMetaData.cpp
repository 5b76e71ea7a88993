#include "engine/File.h"

namespace quillon {

// Metadata collection is filled in by the metadata readers; until then an
// item gets an empty dictionary so that it counts as collected.
void File::addMetaData()
{
    if (!meta_)
        meta_ = MetaDictionary{};
}

} // namespace quillon
