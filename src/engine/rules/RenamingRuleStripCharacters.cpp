/*
 * Strips characters from a name. The set of characters to strip is built from fixed ASCII classes
 * and a custom list. The set is then trimmed from the front, trimmed from the back or removed
 * everywhere. Names and the custom list are read as code points through characterAt and
 * characterBefore, so a surrogate pair counts as one character and is kept or removed whole.
 */
#include "engine/rules/RenamingRuleStripCharacters.h"

#include <QSet>

namespace quillon {

namespace {

const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
const QString kDigits = QStringLiteral("0123456789");
// The "\\" in the literal is a single backslash character of the special class.
const QString kSpecial = QStringLiteral("!@#$%^&*_-+=~`?/\\.,");
const QString kBrackets = QStringLiteral("()[]{}");

// A set of Unicode characters (code points), so that a character outside the
// Basic Multilingual Plane is matched as its surrogate pair.
class CharacterSet
{
public:
    void addCharactersIn(const QString &s);
    // Code points below 128 go to a flag table and all others go to a hash set, so ASCII lookups
    // need no hashing.
    void addCharacter(char32_t c)
    {
        if (c < 128)
            ascii_[c] = true;
        else
            others_.insert(c);
    }
    // An empty set means no class was ticked or the custom text added nothing.
    bool isEmpty() const
    {
        for (bool b : ascii_) {
            if (b)
                return false;
        }
        return others_.isEmpty();
    }
    bool contains(char32_t c) const { return c < 128 ? ascii_[c] : others_.contains(c); }

private:
    bool ascii_[128] = {};
    QSet<char32_t> others_;
};

// The character (1 or 2 code units) that starts at i, and its length.
char32_t characterAt(const QString &s, qsizetype i, qsizetype &length)
{
    // A high surrogate at the end of the string, or one not followed by a low surrogate, is
    // returned alone with length 1.
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(s[i], s[i + 1]);
    }
    length = 1;
    return s[i].unicode();
}

// The character that ends at `end` (exclusive), and its length.
char32_t characterBefore(const QString &s, qsizetype end, qsizetype &length)
{
    // The caller must pass end > 0. The end >= 2 test comes before s[end - 2] is read, so a low
    // surrogate at index 0 is taken alone.
    if (s[end - 1].isLowSurrogate() && end >= 2 && s[end - 2].isHighSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(s[end - 2], s[end - 1]);
    }
    length = 1;
    return s[end - 1].unicode();
}

// Read as the name is: a pair is one character, a lone surrogate is one too.
void CharacterSet::addCharactersIn(const QString &s)
{
    qsizetype length = 0;
    // characterAt always sets length to 1 or 2, so the loop advances on every step.
    for (qsizetype i = 0; i < s.size(); i += length)
        addCharacter(characterAt(s, i, length));
}

} // namespace

RenamingRuleStripCharacters::RenamingRuleStripCharacters()
{
    initOptions();
    setName(QStringLiteral("Strip Characters"));
}

const QList<RenamingRule::OptionSpec> &RenamingRuleStripCharacters::optionSpecs() const
{
    static const QList<OptionSpec> specs = {
        {QStringLiteral("stripCharactersOccurencesBeginningRadio"), OptionType::Flag, {}},
        {QStringLiteral("stripCharactersOccurencesEndRadio"), OptionType::Flag, {}},
        {QStringLiteral("stripCharactersOccurencesEverywhereRadio"), OptionType::Flag, true},
        {QStringLiteral("stripCharactersLettersCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("stripCharactersDigitsCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("stripCharactersSpecialCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("stripCharactersBracketsCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("stripCharactersCustomCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("stripCharactersCustomText"), OptionType::Text, QStringLiteral("")},
        {QStringLiteral("stripCharactersCaseSensitiveCheckBox"), OptionType::Flag, false},
        {QStringLiteral("stripCharactersIgnoreFileExtensionCheckBox"), OptionType::Flag, true},
    };
    return specs;
}

QString RenamingRuleStripCharacters::applyRuleWithString(const QString &name, const File &, const FileList &)
{
    CharacterSet set;
    if (flagAt(Letters))
        set.addCharactersIn(kLetters);
    if (flagAt(Digits))
        set.addCharactersIn(kDigits);
    if (flagAt(Special))
        set.addCharactersIn(kSpecial);
    if (flagAt(Brackets))
        set.addCharactersIn(kBrackets);
    if (flagAt(Custom)) {
        const QString custom = textAt(CustomText);
        set.addCharactersIn(custom);
        // Case is folded only for the ASCII letters of the custom text, where ±32 maps 'A' (65) to
        // 'a' (97) and back. Other letters match only as typed, and the fixed classes already hold
        // both cases.
        if (!flagAt(CaseSensitive)) {
            for (QChar c : custom) {
                if (c >= u'A' && c <= u'Z')
                    set.addCharacter(c.unicode() + 32);
                else if (c >= u'a' && c <= u'z')
                    set.addCharacter(c.unicode() - 32);
            }
        }
    }
    // When the set is empty, or the name is empty, the name is returned before any radio is read.
    if (set.isEmpty() || name.isEmpty())
        return name;

    qsizetype length = 0;
    // The radios are tested in the order Beginning, End, Everywhere, and the first one that is set
    // decides.
    if (flagAt(OccurencesBeginningRadio)) {
        qsizetype begin = 0;
        // With the digit class ticked, "12ab3" stops at index 2 and gives "ab3".
        while (begin < name.size() && set.contains(characterAt(name, begin, length)))
            begin += length;
        return name.mid(begin);
    }
    if (flagAt(OccurencesEndRadio)) {
        qsizetype end = name.size();
        // Scanning backward over the same "12ab3", the scan stops after removing "3" and gives
        // "12ab".
        while (end > 0 && set.contains(characterBefore(name, end, length)))
            end -= length;
        return name.left(end);
    }
    if (flagAt(OccurencesEverywhereRadio)) {
        QString out;
        out.reserve(name.size());
        // Here "12ab3" gives "ab". A character that is kept is copied as its one or two code
        // units.
        for (qsizetype i = 0; i < name.size(); i += length) {
            const char32_t c = characterAt(name, i, length);
            if (!set.contains(c))
                out.append(QStringView(name).sliced(i, length));
        }
        return out;
    }
    // When no radio is set, the name is unchanged.
    return name;
}

} // namespace quillon
