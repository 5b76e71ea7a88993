/*
 * Converts the letter case of a name in the style picked by the first set radio flag, then, when
 * PreserveCases is set, puts each protected word back in its listed spelling. The static helpers
 * work on words split at U+0020 and change ASCII letters themselves; only a non-ASCII first letter
 * is handed to transforms::toCapitalized.
 */
#include "engine/rules/RenamingRuleConvertCase.h"

#include "platform/StringTransforms.h"
#include "platform/TextSearch.h"

namespace quillon {

namespace {

// Only A to Z (and a to z in asciiUpper) move by 32; every other code unit, including non-ASCII
// letters, is returned unchanged.
QChar asciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c;
}

QChar asciiUpper(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c;
}

} // namespace

RenamingRuleConvertCase::RenamingRuleConvertCase()
{
    initOptions();
    setName(QStringLiteral("Convert Case"));
}

const QList<RenamingRule::OptionSpec> &RenamingRuleConvertCase::optionSpecs() const
{
    static const QList<OptionSpec> specs = {
        {QStringLiteral("convertCaseChangeCaseCheckBox"), OptionType::Flag, true},
        {QStringLiteral("convertCaseCamelCaseRadio"), OptionType::Flag, true},
        {QStringLiteral("convertCaseUppercaseRadio"), OptionType::Flag, {}},
        {QStringLiteral("convertCaseLowercaseRadio"), OptionType::Flag, {}},
        {QStringLiteral("convertCaseMixedCaseRadio"), OptionType::Flag, {}},
        {QStringLiteral("convertCaseCapitalizeOnlyFirstLetterRadio"), OptionType::Flag, {}},
        {QStringLiteral("convertCasePreserveCasesCheckBox"), OptionType::Flag, true},
        {QStringLiteral("convertPreserveWordsTokens"), OptionType::TextList,
         QStringList{QStringLiteral("(C)"), QStringLiteral("TM"), QStringLiteral("iPhone")}},
        {QStringLiteral("convertCaseIgnoreFileExtensionCheckBox"), OptionType::Flag, true},
    };
    return specs;
}

QString RenamingRuleConvertCase::applyRuleWithString(const QString &name, const File &, const FileList &)
{
    QString text = name;
    // The radios are tested in a fixed order, so if several are set the earliest wins; with
    // ChangeCase on and no radio set, the name becomes empty.
    if (flagAt(ChangeCase)) {
        if (flagAt(CamelCaseRadio))
            text = transforms::toCapitalized(name);
        else if (flagAt(UppercaseRadio))
            text = transforms::toUpper(name);
        else if (flagAt(LowercaseRadio))
            text = transforms::toLower(name);
        else if (flagAt(MixedCaseRadio))
            text = geekString(name);
        else if (flagAt(CapitalizeOnlyFirstLetterRadio))
            text = capitalizeFirstLetterOfString(name);
        else
            text = QStringLiteral("");
    }
    // This runs even when ChangeCase is off, so protected words are also restored in a name whose
    // case was not changed.
    if (flagAt(PreserveCases))
        text = restoreProtectedWords(text, textListAt(PreserveWordsTokens));
    return text;
}

// Trace for "hello  world": the space at 5 closes "hello" as "Hello", the space at 6 closes an
// empty word so only the space is kept, and i == size closes "world" with no space after it,
// giving "Hello  World". Letters after the first keep their case.
QString RenamingRuleConvertCase::capitalizeFirstLetterOfString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    qsizetype wordStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u' ')
            continue;
        if (i > wordStart) {
            const QChar first = text[wordStart];
            if (first.unicode() < 0x80)
                out.append(asciiUpper(first));
            else
                out.append(transforms::toCapitalized(QString(first)));
            out.append(QStringView(text).sliced(wordStart + 1, i - wordStart - 1));
        }
        if (i < text.size())
            out.append(u' ');
        wordStart = i + 1;
    }
    return out;
}

bool RenamingRuleConvertCase::isStringAlphaNumeric(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!plain)
            return false;
    }
    return true;
}

QString RenamingRuleConvertCase::geekString(const QString &text)
{
    // Runs of spaces give empty words; an empty word is not alphanumeric, so it adds nothing and
    // ends a camel-case run.
    const QList<QStringView> words = QStringView(text).split(u' ');
    QString out;
    out.reserve(text.size());
    int run = 0;
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QStringView word = words[w];
        // For "my file v2", "my" is lowered, then "file" and "v2" each drop the space before them
        // and start upper, giving "myFileV2". A word such as "café" is copied as it is and resets
        // run.
        if (isStringAlphaNumeric(word)) {
            if (run == 0) {
                for (QChar c : word)
                    out.append(asciiLower(c));
            } else {
                // This removes the separator added after the previous plain word, so the run joins
                // into one word.
                if (out.endsWith(u' '))
                    out.chop(1);
                out.append(asciiUpper(word[0]));
                for (QChar c : word.sliced(1))
                    out.append(asciiLower(c));
            }
            ++run;
        } else {
            out.append(word);
            run = 0;
        }
        if (w + 1 < words.size())
            out.append(u' ');
    }
    return out;
}

QString RenamingRuleConvertCase::restoreProtectedWords(const QString &text, const QStringList &words)
{
    QString out = text;
    for (const QString &word : words) {
        const QList<textsearch::Match> matches = textsearch::findAll(out, word, false, false);
        // From the last match back, so earlier positions stay valid.
        for (qsizetype m = matches.size() - 1; m >= 0; --m)
            out.replace(matches[m].start, matches[m].length, word);
    }
    return out;
}

} // namespace quillon
