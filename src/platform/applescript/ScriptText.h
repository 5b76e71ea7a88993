#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

// Text units and comparisons of the script language: characters are
// grapheme clusters, words follow the Unicode word rules, and comparisons
// honour the considering / ignoring attributes.
namespace quillon::applescript::text {

struct Span
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// Boundaries of the grapheme clusters: 0, ..., s.size() (one more entry than
// there are characters).
std::vector<qsizetype> graphemeBoundaries(QStringView s);
qsizetype characterCount(QStringView s);
// The same boundaries in 32 bits, for texts shorter than 2^31 code units;
// empty when every code unit is a character of its own (as for all
// text below U+0300).
std::vector<std::int32_t> compactGraphemeBoundaries(QStringView s);

std::vector<Span> characters(QStringView s);
std::vector<Span> words(QStringView s);
std::vector<Span> paragraphs(QStringView s);
// Split by the delimiters; all empty delimiters split into characters.
std::vector<Span> textItems(QStringView s, const QStringList &delimiters, std::uint32_t considered);

int compare(QStringView a, QStringView b, std::uint32_t considered);
bool equals(QStringView a, QStringView b, std::uint32_t considered);
bool contains(QStringView hay, QStringView needle, std::uint32_t considered);
bool startsWith(QStringView hay, QStringView needle, std::uint32_t considered);
bool endsWith(QStringView hay, QStringView needle, std::uint32_t considered);
// First match at or after `from`: its start in `hay`, or -1; `length` gets
// the length of the matched part of `hay`.
qsizetype find(QStringView hay, QStringView needle, qsizetype from, std::uint32_t considered, qsizetype &length);

// 1-based position of the first match in characters, 0 when there is none.
qsizetype offset(QStringView needle, QStringView hay, std::uint32_t considered);

// The 8-bit character set `ASCII character` and `ASCII number` use.
char32_t fromMacRoman(int code);
int toMacRoman(char32_t cp);   // -1 when it has no code

} // namespace quillon::applescript::text
