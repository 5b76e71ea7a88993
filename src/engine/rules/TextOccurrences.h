#pragma once

#include <QString>

#include <optional>

namespace quillon {

// Which occurrences of a search text a rule acts on.
enum class Occurrences { All, First, Last };

// The radio group's choice: the flags are tested in the order All, First,
// Last and the first that is YES decides; none YES chooses nothing.
std::optional<Occurrences> chosenOccurrences(bool all, bool first, bool last);

// `name` with the chosen occurrences of `needle` replaced by `replacement`,
// which is inserted literally. All: every match from the start, without
// overlap, and nothing a replacement brings in is searched again. Last: the
// match that starts last. Searches with textsearch (canonical equivalence,
// case ignored unless `caseSensitive`); an empty needle finds nothing.
QString replaceOccurrences(const QString &name, const QString &needle, const QString &replacement,
                           Occurrences which, bool caseSensitive);

} // namespace quillon
