#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The one search used for rule texts: canonically equivalent sequences match,
// letter case is ignored unless asked for (full case folding), a match starts
// and ends on grapheme-cluster boundaries, and an empty needle finds nothing.
namespace quillon::textsearch {

struct Match
{
    qsizetype start = -1;
    qsizetype length = 0;
    bool found() const { return start >= 0; }
    qsizetype end() const { return start + length; }
};

// First match starting at or after `from` (UTF-16 index).
Match find(QStringView haystack, QStringView needle, qsizetype from, bool caseSensitive);

// Last match.
Match findLast(QStringView haystack, QStringView needle, bool caseSensitive);

// Every match from the start; with `overlapping` the next search starts one
// position after the previous match start, otherwise after its end.
QList<Match> findAll(QStringView haystack, QStringView needle, bool caseSensitive, bool overlapping);

// Equality that ignores letter case and treats canonically equivalent
// sequences as equal.
bool equalsIgnoringCase(QStringView a, QStringView b);

} // namespace quillon::textsearch
