#pragma once

#include <QStringView>

namespace quillon {

// Nothing but white space: space separators and the tab (line breaks count
// as text). The empty text answers true.
inline bool isEmptyOrWhitespace(QStringView text)
{
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t')
            continue;
        if (c.unicode() < 0x80 || c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

} // namespace quillon
