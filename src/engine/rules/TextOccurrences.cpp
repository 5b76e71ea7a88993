/*
 * Turns the three occurrence radios into a choice and applies it. The All choice rebuilds the name
 * from the gaps between matches returned by findAll. First and Last look up a single match and
 * replace it in place.
 */
#include "engine/rules/TextOccurrences.h"

#include "platform/TextSearch.h"

namespace quillon {

std::optional<Occurrences> chosenOccurrences(bool all, bool first, bool last)
{
    if (all)
        return Occurrences::All;
    if (first)
        return Occurrences::First;
    if (last)
        return Occurrences::Last;
    return std::nullopt;
}

QString replaceOccurrences(const QString &name, const QString &needle, const QString &replacement,
                           Occurrences which, bool caseSensitive)
{
    if (needle.isEmpty())
        return name;
    if (which == Occurrences::All) {
        const QList<textsearch::Match> matches = textsearch::findAll(name, needle, caseSensitive, false);
        if (matches.isEmpty())
            return name;
        QString out;
        // The reserve is only a size hint. A canonically equivalent match can differ in length
        // from the needle, so the final size may differ too.
        out.reserve(name.size() + matches.size() * (replacement.size() - needle.size()));
        qsizetype at = 0;
        for (const textsearch::Match &m : matches) {
            // Copies the text between the end of the previous match and the start of this one,
            // then appends the replacement.
            out.append(QStringView(name).sliced(at, m.start - at));
            out.append(replacement);
            at = m.end();
        }
        out.append(QStringView(name).sliced(at));
        return out;
    }
    const textsearch::Match m = which == Occurrences::First ? textsearch::find(name, needle, 0, caseSensitive)
                                                            : textsearch::findLast(name, needle, caseSensitive);
    if (!m.found())
        return name;
    QString out = name;
    // The match's own length is used, not the needle's, so a canonically equivalent match of
    // another length is replaced whole.
    out.replace(m.start, m.length, replacement);
    return out;
}

} // namespace quillon
