/*
 * Turns a rule into profile bytes by making it the root object of a keyed archive; a null rule
 * gives empty bytes.
 */
#include "presets/ProfileArchive.h"

#include "platform/KeyedArchiver.h"

namespace quillon {

QByteArray ProfileArchive::archivedData(const RenamingRulePtr &rule)
{
    if (!rule)
        return {};
    return KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(KeyedCodingPtr(rule)));
}

} // namespace quillon
