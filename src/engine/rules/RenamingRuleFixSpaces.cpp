/*
 * Cleans the spacing of a name through a fixed chain of edits on a copy. Single-character and
 * URL-encoded separators become spaces, runs of spaces collapse, a space splits ASCII
 * lower-to-upper pairs, and the ends are trimmed. Each step runs only when its flag is set, and
 * the order lets later steps tidy what earlier ones produce.
 */
#include "engine/rules/RenamingRuleFixSpaces.h"

namespace quillon {

namespace {

// Space separators of Unicode and the tab; line breaks are not trimmed.
bool isTrimmedSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Compacts in place: out never passes i, so each character is read before its slot is overwritten.
// Only U+0020 runs shrink, so "a   b" gives "a b", while tabs and other spaces stay.
void collapseSpaceRuns(QString &s)
{
    qsizetype out = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u' ' && out > 0 && s[out - 1] == u' ')
            continue;
        s[out++] = s[i];
    }
    s.truncate(out);
}

bool isAsciiLower(QChar c) { return c >= u'a' && c <= u'z'; }
bool isAsciiUpper(QChar c) { return c >= u'A' && c <= u'Z'; }

// A space between an ASCII lower-case letter and a directly following
// upper-case one; matches do not overlap ("aBcD" gives "a Bc D").
void splitCapitals(QString &s)
{
    QString out;
    // At most one space is added per two characters, so half the size again is enough.
    out.reserve(s.size() + s.size() / 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        out.append(s[i]);
        if (i + 1 < s.size() && isAsciiLower(s[i]) && isAsciiUpper(s[i + 1])) {
            out.append(u' ');
            // Skipping the copied capital keeps it from starting another pair.
            out.append(s[++i]);
        }
    }
    s = std::move(out);
}

void trim(QString &s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isTrimmedSpace(s[begin]))
        ++begin;
    while (end > begin && isTrimmedSpace(s[end - 1]))
        --end;
    if (begin > 0 || end < s.size())
        s = s.mid(begin, end - begin);
}

} // namespace

RenamingRuleFixSpaces::RenamingRuleFixSpaces()
{
    initOptions();
    setName(QStringLiteral("Fix Spaces"));
}

const QList<RenamingRule::OptionSpec> &RenamingRuleFixSpaces::optionSpecs() const
{
    static const QList<OptionSpec> specs = {
        {QStringLiteral("fixSpacesReplaceUnderscoreCheckBox"), OptionType::Flag, true},
        {QStringLiteral("fixSpacesReplaceDashCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("fixSpacesReplaceCommaCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("fixSpacesReplaceDotCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("fixSpacesReplaceUrlEncodingCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("fixSpacesRemoveExtraSpacesCheckBox"), OptionType::Flag, true},
        {QStringLiteral("fixSpacesAddSpaceInFrontOfCapitalsCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("fixSpacesRemoveLeadingOrTrailingSpacesCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("fixSpacesIgnoreFileExtensionCheckBox"), OptionType::Flag, true},
    };
    return specs;
}

QString RenamingRuleFixSpaces::applyRuleWithString(const QString &name, const File &, const FileList &)
{
    QString s = name;
    if (flagAt(ReplaceUnderscore))
        s.replace(u'_', u' ');
    if (flagAt(ReplaceDash))
        s.replace(u'-', u' ');
    if (flagAt(ReplaceComma))
        s.replace(u',', u' ');
    if (flagAt(ReplaceDot))
        s.replace(u'.', u' ');
    // '+' is replaced before "%20", and no other percent escape is decoded.
    if (flagAt(ReplaceUrlEncoding)) {
        s.replace(u'+', u' ');
        s.replace(QLatin1String("%20"), QLatin1String(" "));
    }
    // Collapsing after the replacements makes "a_-b" with both flags give "a b". splitCapitals
    // adds a space only between two letters, so it never makes a new run.
    if (flagAt(RemoveExtraSpaces))
        collapseSpaceRuns(s);
    if (flagAt(AddSpaceInFrontOfCapitals))
        splitCapitals(s);
    // Trimming last removes spaces that the replacements left at either end, and also the tabs and
    // Unicode spaces that collapsing leaves.
    if (flagAt(RemoveLeadingOrTrailingSpaces))
        trim(s);
    return s;
}

} // namespace quillon
