#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// What the text search compares: grapheme-cluster boundaries and the
// comparison form of a text. Texts in the Basic Multilingual Plane made of
// ordinary letters, combining marks and control characters take a fast path
// (per-character tables built from ICU on first use); everything else goes
// to ICU's break iterator and normalizer. Both paths give the same answers.
namespace quillon::comparisonkeys {

// The grapheme-cluster boundaries of the text, 0 and its size included.
void clusterBoundaries(QStringView text, std::vector<qsizetype> &bounds);

// Appends the comparison form of `piece`: its canonical decomposition (NFD),
// and for a caseless comparison NFD(fold(NFD(piece))), the canonical caseless
// form.
void appendKey(QStringView piece, bool caseSensitive, QString &out);

// A text in comparison form cluster by cluster: the key of the whole text is
// the keys of its clusters joined.
struct KeyedText
{
    std::vector<qsizetype> bounds; // cluster boundaries in the text, 0 and its size included
    std::vector<qsizetype> keyAt;  // key offset of each boundary
    QString key;
};
// Fills `out` (its storage is reused).
void keyedText(QStringView text, bool caseSensitive, KeyedText &out);

// The same answers from ICU alone.
void clusterBoundariesByIcu(QStringView text, std::vector<qsizetype> &bounds);
void appendKeyByIcu(QStringView piece, bool caseSensitive, QString &out);

} // namespace quillon::comparisonkeys
