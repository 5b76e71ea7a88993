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

// How a long operation answers to its caller's limits: it reports its work
// as it goes, and asks before it makes storage it keeps only while it runs.
// The caller may throw from check() or reserve() to stop the operation.
class Budget
{
public:
    // Work roughly worth `units` code units of a plain scan; check() runs
    // once enough has piled up, so calling this often is cheap.
    void work(qsizetype units)
    {
        due_ -= units;
        if (due_ < 0) {
            due_ = kWorkPerCheck;
            check();
        }
    }
    // Storage of `bytes` about to be made, then given back once the
    // operation is done with it.
    virtual void reserve(std::int64_t bytes) { (void)bytes; }
    virtual void release(std::int64_t bytes) { (void)bytes; }

    static constexpr qsizetype kWorkPerCheck = qsizetype(1) << 18;

protected:
    Budget() = default;
    ~Budget() = default;
    virtual void check() {}

private:
    qsizetype due_ = kWorkPerCheck;
};

// Boundaries of the grapheme clusters: 0, ..., s.size() (one more entry than
// there are characters).
// The operations below that run over a whole text report to `budget`.
std::vector<qsizetype> graphemeBoundaries(QStringView s, Budget &budget);
qsizetype characterCount(QStringView s, Budget &budget);
// The same boundaries in 32 bits, for texts shorter than 2^31 code units;
// empty when every code unit is a character of its own (as for all
// text below U+0300).
std::vector<std::int32_t> compactGraphemeBoundaries(QStringView s, Budget &budget);

std::vector<Span> characters(QStringView s, Budget &budget);
std::vector<Span> words(QStringView s, Budget &budget);
std::vector<Span> paragraphs(QStringView s, Budget &budget);
// Split by the delimiters; all empty delimiters split into characters.
std::vector<Span> textItems(QStringView s, const QStringList &delimiters, std::uint32_t considered, Budget &budget);

int compare(QStringView a, QStringView b, std::uint32_t considered, Budget &budget);
bool equals(QStringView a, QStringView b, std::uint32_t considered, Budget &budget);
bool contains(QStringView hay, QStringView needle, std::uint32_t considered, Budget &budget);
bool startsWith(QStringView hay, QStringView needle, std::uint32_t considered, Budget &budget);
bool endsWith(QStringView hay, QStringView needle, std::uint32_t considered, Budget &budget);
// First match at or after `from`: its start in `hay`, or -1; `length` gets
// the length of the matched part of `hay`.
qsizetype find(QStringView hay, QStringView needle, qsizetype from, std::uint32_t considered, qsizetype &length,
               Budget &budget);

// 1-based position of the first match in characters, 0 when there is none.
qsizetype offset(QStringView needle, QStringView hay, std::uint32_t considered, Budget &budget);

// a followed by b; long texts are copied in slices, so that the copy can be
// stopped.
QString concatenated(const QString &a, const QString &b, Budget &budget);

// The 8-bit character set `ASCII character` and `ASCII number` use.
char32_t fromMacRoman(int code);
int toMacRoman(char32_t cp);   // -1 when it has no code

} // namespace quillon::applescript::text
