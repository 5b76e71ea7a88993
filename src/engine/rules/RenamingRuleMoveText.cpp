/*
 * Rebuilds a name from pieces of itself. Each string of the Token list is parsed into a Range of
 * two Sides, each Side resolves to a position through calculatePositionFor, and the text between
 * the two positions is one piece. The pieces are joined in list order. Parsed ranges are cached
 * per list, and prepareForPass fills the cache before the per-name calls.
 */
#include "engine/rules/RenamingRuleMoveText.h"

#include "platform/Regex.h"

#include <QVarLengthArray>

#include <limits>
#include <memory>

namespace quillon {

namespace {

// "\+?[0-9]+" as a number, saturated at the 64-bit range.
qint64 parseCount(const QString &digits)
{
    // A '+' is skipped, and every other character is taken to be a digit, as the grammar's groups
    // ensure; an empty string gives 0. The check returns the maximum before n * 10 + digit would
    // pass it.
    qint64 n = 0;
    for (QChar c : digits) {
        if (c == u'+')
            continue;
        const int digit = c.unicode() - u'0';
        if (n > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::numeric_limits<qint64>::max();
        n = n * 10 + digit;
    }
    return n;
}

// The grammar's patterns, compiled once.
const Regex *grammarPattern(int which)
{
    // The sources must stay in Pattern order. In the third pattern, group 1 is the count, 3 the
    // quoted text, 4 beginning or end, 5 the optional shift clause, 6 minus or plus, and 7 the
    // shift count.
    static const QString sources[] = {
        QStringLiteral(R"(^(\+?[0-9]+)\schars after start$)"),
        QStringLiteral(R"(^(\+?[0-9]+)\schars before end$)"),
        QStringLiteral(R"(^(\+?[0-9]+)(st|nd|rd|th)?\s\'(.+)\'\sfrom\s(beginning|end)(\s(minus|plus)\s(\+?[0-9]+)\schars)?$)"),
    };
    // These statics are built once, on the first call; a pattern that fails to compile stays null,
    // and matchGrammar then reports no match.
    static const std::unique_ptr<Regex> compiled[3] = {
        Regex::compile(sources[0], false),
        Regex::compile(sources[1], false),
        Regex::compile(sources[2], false),
    };
    return compiled[which].get();
}

enum Pattern { AfterStart, BeforeEnd, Occurrence };

std::optional<Regex::Groups> matchGrammar(Pattern which, const QString &side)
{
    const Regex *regex = grammarPattern(which);
    return regex ? regex->firstMatch(side) : std::nullopt;
}

// Indices into Side::placement, in the order of calculatePositionFor.
enum Arg { StartRadio, EndRadio, FromStartRadio, FromEndRadio, CharRadio, FromStart, FromEnd, CharText, CharFrom,
           CharOccurence, CharShift };

} // namespace

RenamingRuleMoveText::RenamingRuleMoveText()
{
    initOptions();
    setName(QStringLiteral("Move Text"));
}

const QList<RenamingRule::OptionSpec> &RenamingRuleMoveText::optionSpecs() const
{
    static const QVariant zero = QVariant::fromValue<qint64>(0);
    static const QVariant one = QVariant::fromValue<qint64>(1);
    static const QList<OptionSpec> specs = {
        {QStringLiteral("moveTextToken"), OptionType::TextList, QStringList{QStringLiteral("{first --> last}")}},
        {QStringLiteral("moveTextIgnoreFileExtensionCheckBox"), OptionType::Flag, true},
        {QStringLiteral("moveTextStartAtFirstRadio"), OptionType::Flag, true},
        {QStringLiteral("moveTextStartAtPositionFromStartRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("moveTextStartAtPositionFromEndRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("moveTextStartAtCharacterRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("moveTextStartPositionFromStart"), OptionType::Integer, zero},
        {QStringLiteral("moveTextStartPositionFromEnd"), OptionType::Integer, zero},
        {QStringLiteral("moveTextStartCharacter"), OptionType::Text, QStringLiteral("-")},
        {QStringLiteral("moveTextStartCharacterFrom"), OptionType::Text, QStringLiteral("Beginning")},
        {QStringLiteral("moveTextStartCharacterOccurence"), OptionType::Integer, one},
        {QStringLiteral("moveTextStartCharacterShift"), OptionType::Integer, zero},
        {QStringLiteral("moveTextEndAtLastRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("moveTextEndAtPositionFromStartRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("moveTextEndAtPositionFromEndRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("moveTextEndAtCharacterRadio"), OptionType::Flag, true},
        {QStringLiteral("moveTextEndPositionFromStart"), OptionType::Integer, zero},
        {QStringLiteral("moveTextEndPositionFromEnd"), OptionType::Integer, zero},
        {QStringLiteral("moveTextEndCharacter"), OptionType::Text, QStringLiteral("-")},
        {QStringLiteral("moveTextEndCharacterFrom"), OptionType::Text, QStringLiteral("Beginning")},
        {QStringLiteral("moveTextEndCharacterOccurence"), OptionType::Integer, one},
        {QStringLiteral("moveTextEndCharacterShift"), OptionType::Integer, zero},
    };
    return specs;
}

RenamingRuleMoveText::Side RenamingRuleMoveText::parseSide(const QString &text)
{
    Side side;
    side.isDefault = false;
    auto &p = side.placement;
    // Only the exact lower-case "first" and "last" are keywords; "First" falls through and becomes
    // a default side.
    if (text == QLatin1String("first")) {
        p[StartRadio] = true;
        return side;
    }
    if (text == QLatin1String("last")) {
        p[EndRadio] = true;
        return side;
    }
    // The first test that applies decides; when its pattern fails, the side
    // takes its default and no later form is tried.
    std::optional<Regex::Groups> g;
    if (text.contains(QLatin1String("chars after start"))) {
        if ((g = matchGrammar(AfterStart, text))) {
            p[FromStartRadio] = true;
            // "3 chars after start" sets FromStartRadio with FromStart 3; the patterns are
            // anchored, so extra text or spaces at either end make the match fail.
            p[FromStart] = QVariant::fromValue(parseCount(g->value(1).value_or(QString())));
            return side;
        }
    } else if (text.contains(QLatin1String("chars before end"))) {
        if ((g = matchGrammar(BeforeEnd, text))) {
            p[FromEndRadio] = true;
            p[FromEnd] = QVariant::fromValue(parseCount(g->value(1).value_or(QString())));
            return side;
        }
    } else if (text.contains(QLatin1String("from beginning")) || text.contains(QLatin1String("from end"))) {
        // g->size() >= 8 ensures that groups 1 to 7 can be read. "2nd '-' from end minus 1 chars"
        // gives occurrence 2, text "-", from "End" and shift -1; the ordinal suffix is never
        // checked against the number.
        if ((g = matchGrammar(Occurrence, text)) && g->size() >= 8) {
            p[CharRadio] = true;
            p[CharOccurence] = QVariant::fromValue(parseCount(g->at(1).value_or(QString())));
            p[CharText] = g->at(3).value_or(QString());
            p[CharFrom] = g->at(4) == QLatin1String("beginning") ? QStringLiteral("Beginning") : QStringLiteral("End");
            qint64 shift = 0;
            if (g->at(5)) {
                const qint64 m = parseCount(g->at(7).value_or(QString()));
                shift = g->at(6) == QLatin1String("minus") ? -m : m;
            }
            p[CharShift] = QVariant::fromValue(shift);
            return side;
        }
    }
    // A fresh Side has isDefault set, so resolve maps it to 0 for a start and to the length for an
    // end.
    return Side{};
}

qint64 RenamingRuleMoveText::Side::resolve(const QString &input, bool defaultIsEnd) const
{
    if (isDefault)
        return defaultIsEnd ? input.size() : 0;
    const auto &p = placement;
    // Placement entries that parseSide did not set reach calculatePositionFor as null QVariants.
    return calculatePositionFor(input, p[StartRadio], p[EndRadio], p[FromStartRadio], p[FromEndRadio], p[CharRadio],
                                p[FromStart], p[FromEnd], p[CharText], p[CharFrom], p[CharOccurence], p[CharShift]);
}

RenamingRuleMoveText::Range RenamingRuleMoveText::parseRange(const QString &text)
{
    // Anything other than exactly one arrow leaves wholeName true, so the range selects the whole
    // name.
    const QStringList parts = text.split(kArrow);
    Range range;
    if (parts.size() != 2)
        return range;
    range.wholeName = false;
    range.start = parseSide(QString(parts[0]).remove(u'{'));
    range.end = parseSide(QString(parts[1]).remove(u'}'));
    return range;
}

QStringView RenamingRuleMoveText::Range::pieceOf(const QString &input) const
{
    if (wholeName)
        return input;
    const qint64 s = start.resolve(input, false);
    const qint64 e = end.resolve(input, true);
    // Equal positions give the whole name, not an empty piece. For "abc-def", s = 4 and e = 7 give
    // "def", and swapped positions give the same piece.
    if (s == e)
        return input;
    // sliced needs both positions within 0..length. The view points into input, which must outlive
    // it.
    return QStringView(input).sliced(qsizetype(std::min(s, e)), qsizetype(std::max(s, e) - std::min(s, e)));
}

QString RenamingRuleMoveText::extractComplexStringByHumanReadableFormat(const QString &range, const QString &input)
{
    return parseRange(range).pieceOf(input).toString();
}

qint64 RenamingRuleMoveText::calculatePositionForSingleStringByHumanReadableFormat(const QString &side,
                                                                                   const QString &input,
                                                                                   bool defaultIsEnd)
{
    return parseSide(side).resolve(input, defaultIsEnd);
}

const QList<RenamingRuleMoveText::Range> &RenamingRuleMoveText::parsedRanges()
{
    // Ranges do not depend on the name: parse them once per list.
    const QStringList list = textListAt(Token);
    // parseTried_ forces the first parse even when the list equals the empty parsedFor_. The
    // returned reference is valid only until a later call sees a changed list.
    if (!parseTried_ || list != parsedFor_) {
        parsed_.clear();
        parsed_.reserve(list.size());
        for (const QString &range : list)
            parsed_.append(parseRange(range));
        parsedFor_ = list;
        parseTried_ = true;
    }
    return parsed_;
}

void RenamingRuleMoveText::prepareForPass(const FileList &)
{
    parsedRanges();
}

QString RenamingRuleMoveText::applyRuleWithString(const QString &name, const File &, const FileList &)
{
    // The pieces first, so that the text is allocated once.
    QVarLengthArray<QStringView, 8> pieces;
    // An empty list gives an empty name. Pieces may repeat: two unparsable strings each select the
    // whole name, so "abc" becomes "abcabc".
    qsizetype size = 0;
    for (const Range &range : parsedRanges()) {
        pieces.append(range.pieceOf(name));
        size += pieces.back().size();
    }
    QString out;
    if (size > 0)
        out.reserve(size);
    for (QStringView piece : pieces)
        out.append(piece);
    return out;
}

bool RenamingRuleMoveText::shouldIgnoreFileExtension() const
{
    return flagAt(IgnoreFileExtensionCheckBox);
}

} // namespace quillon
