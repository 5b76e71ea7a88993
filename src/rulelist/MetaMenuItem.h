#pragma once

#include <QMetaType>
#include <QString>

namespace quillon {

// What an item of a token menu stands for, kept in its action's data (an
// action's text may have gained a '&' from the desktop theme).
struct MetaMenuItem
{
    enum Tag { MetadataToken = 0, SequenceToken = 1, RegExGroup = 2 };

    QString key; // token name, "Sequence Index", or "$1" to "$5"
    int tag = MetadataToken;

    bool operator==(const MetaMenuItem &) const = default;
};

} // namespace quillon

Q_DECLARE_METATYPE(quillon::MetaMenuItem)
