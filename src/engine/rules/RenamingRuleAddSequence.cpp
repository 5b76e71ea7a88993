/*
 * Numbers the items of the rename list and inserts each number into its name, rendered as decimal,
 * letters, Roman numerals or words and wrapped in a tokenised format text. prepareForPass numbers
 * the whole list once and keeps the numbers together with the option values, list buffer and item
 * pointers they came from. sequenceNumberAt reuses those numbers only while all of these still
 * match, and otherwise renumbers up to the requested item. applyRuleWithString resolves tokens,
 * swaps the sequence token for the rendered number and splices the result in at the computed
 * position.
 */
#include "engine/rules/RenamingRuleAddSequence.h"

#include "platform/PathUtil.h"
#include "platform/StringTransforms.h"
#include "platform/WorkerPool.h"

#include <algorithm>

namespace quillon {

namespace {

const QString kFilePathKey = QStringLiteral("File path");

// The folder the item lies in: its "File path" value, or the folder of its
// path when the item has no metadata yet.
QString folderOf(const File &file)
{
    if (file.meta()) {
        auto it = file.meta()->constFind(kFilePathKey);
        if (it != file.meta()->constEnd())
            return it.value();
    }
    return path::deletingLastPathComponent(file.resourceUrlPath());
}

quint64 magnitude(qint64 v)
{
    // Negation is done in unsigned arithmetic, so the lowest qint64 value still gets its magnitude
    // without signed overflow.
    return v < 0 ? 0 - quint64(v) : quint64(v);
}

} // namespace

RenamingRuleAddSequence::RenamingRuleAddSequence()
{
    initOptions();
    setName(QStringLiteral("Add Sequence"));
}

const QList<RenamingRule::OptionSpec> &RenamingRuleAddSequence::optionSpecs() const
{
    static const QList<OptionSpec> specs = {
        {QStringLiteral("addSequenceFormat"), OptionType::AttributedText,
         QVariant::fromValue(createAttrStringFromTokens(QStringLiteral(":Sequence Index:. ")))},
        {QStringLiteral("addSequenceType"), OptionType::Text, QStringLiteral("Numeric")},
        {QStringLiteral("addSequenceIndexStartAt"), OptionType::Integer, QVariant::fromValue<qint64>(1)},
        {QStringLiteral("addSequencePadWithZerosCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("addSequenceIndexPadWithZeros"), OptionType::Integer, QVariant::fromValue<qint64>(2)},
        {QStringLiteral("addSequenceIndexStep"), OptionType::Integer, QVariant::fromValue<qint64>(1)},
        {QStringLiteral("addSequenceRestartCountingAfterCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("addSequenceRestartCountingAfterIndex"), OptionType::Integer, QVariant::fromValue<qint64>(10)},
        {QStringLiteral("addSequenceRestartCountingOnNewFolderCheckBox"), OptionType::Flag, {}},
        {QStringLiteral("addSequencePlaceItAtStartRadio"), OptionType::Flag, true},
        {QStringLiteral("addSequencePlaceItAtEndRadio"), OptionType::Flag, {}},
        {QStringLiteral("addSequencePlaceItAtPositionFromStartRadio"), OptionType::Flag, {}},
        {QStringLiteral("addSequencePlaceItAtPositionFromEndRadio"), OptionType::Flag, {}},
        {QStringLiteral("addSequencePlaceItAtCharTextRadio"), OptionType::Flag, {}},
        {QStringLiteral("addSequencePlacePositionFromStart"), OptionType::Integer, QVariant::fromValue<qint64>(0)},
        {QStringLiteral("addSequencePlacePositionFromEnd"), OptionType::Integer, QVariant::fromValue<qint64>(0)},
        {QStringLiteral("addSequencePlaceCharacter"), OptionType::Text, QStringLiteral("-")},
        {QStringLiteral("addSequencePlaceCharacterFrom"), OptionType::Text, QStringLiteral("Beginning")},
        {QStringLiteral("addSequencePlaceCharacterOccurence"), OptionType::Integer, QVariant::fromValue<qint64>(1)},
        {QStringLiteral("addSequencePlaceCharacterShift"), OptionType::Integer, QVariant::fromValue<qint64>(0)},
        {QStringLiteral("addSequenceIgnoreFileExtensionCheckBox"), OptionType::Flag, true},
    };
    return specs;
}

RenamingRuleAddSequence::Numbering RenamingRuleAddSequence::numbering() const
{
    return {integerAt(IndexStartAt), integerAt(IndexStep), flagAt(RestartCountingOnNewFolder),
            flagAt(RestartCountingAfter), integerAt(RestartCountingAfterIndex)};
}

std::vector<qint64> RenamingRuleAddSequence::numberItems(const FileList &files, qsizetype count,
                                                         const Numbering &numbering)
{
    std::vector<qint64> numbers;
    // sequenceNumberAt always asks for index + 1 items, at least one, so the back() it reads has
    // an element.
    if (count <= 0)
        return numbers;
    // Where an item lies in another folder than the one before it; the
    // folders are compared on several threads.
    std::vector<unsigned char> newFolder;
    if (numbering.restartOnNewFolder) {
        newFolder.assign(size_t(count), 0);
        WorkerPool::shared().forEachSlice(count, kMinItemsPerSlice, [&](qsizetype begin, qsizetype end) {
            // Each slice starts from the folder of the item just before it, so slices share no
            // state and each writes only its own entries. Item 0 keeps its 0 flag.
            QString previous = folderOf(*files[std::max<qsizetype>(begin, 1) - 1]);
            for (qsizetype j = std::max<qsizetype>(begin, 1); j < end; ++j) {
                QString next = folderOf(*files[j]);
                newFolder[size_t(j)] = next != previous;
                previous = std::move(next);
            }
        });
    }
    // Item j gets start + step * m, m being the items counted since the last
    // restart. Unsigned arithmetic: a huge start or step wraps around instead
    // of overflowing, as adding the step item by item does.
    numbers.resize(size_t(count));
    qint64 counted = 0;
    numbers[0] = numbering.start;
    for (qsizetype j = 1; j < count; ++j) {
        ++counted;
        if (!newFolder.empty() && newFolder[size_t(j)])
            counted = 0;
        // Take start 1, step 1 and a restart count of 3: items get 1, 2, 3, 1, 2, 3. A restart
        // count of 0 or less resets at every item, so all items get the start number.
        if (numbering.restartAfter && counted >= numbering.restartAfterCount)
            counted = 0;
        numbers[size_t(j)] = qint64(quint64(numbering.start) + quint64(numbering.step) * quint64(counted));
    }
    return numbers;
}

void RenamingRuleAddSequence::prepareForPass(const FileList &files)
{
    pass_.numbering = numbering();
    // The buffer address and the item pointers let sequenceNumberAt tell when it is given a
    // different or reordered list.
    pass_.listData = files.constData();
    pass_.items.clear();
    pass_.items.reserve(size_t(files.size()));
    for (const FilePtr &f : files)
        pass_.items.push_back(f.get());
    pass_.numbers = numberItems(files, files.size(), pass_.numbering);
}

qint64 RenamingRuleAddSequence::sequenceNumberAt(const FileList &files, qsizetype index) const
{
    const Numbering current = numbering();
    // Out-of-range indexes get the start number.
    if (index < 0 || index >= files.size())
        return current.start;
    // Cached numbers serve only if the options, the list buffer, its length and the item at this
    // index all match the prepared pass. Otherwise items 0 to index are renumbered, at a cost that
    // grows with index.
    if (current == pass_.numbering && files.constData() == pass_.listData && size_t(files.size()) == pass_.items.size()
        && pass_.items[size_t(index)] == files[index].get())
        return pass_.numbers[size_t(index)];
    return numberItems(files, index + 1, current).back();
}

QString RenamingRuleAddSequence::alphabeticForNumber(qint64 number)
{
    if (number == 0)
        return QStringLiteral("0");
    quint64 v = magnitude(number);
    char16_t letters[16];
    int at = 16;
    // This is bijective base 26 with A as 1: 1 gives A, 26 gives Z, 27 gives AA and 28 gives AB.
    // The sign is dropped, and a 64-bit magnitude needs at most 14 letters, which fits in the 16
    // slots.
    while (v > 0) {
        const quint64 b = v - 1;
        letters[--at] = char16_t(u'A' + b % 26);
        v = b / 26;
    }
    return QString(reinterpret_cast<const QChar *>(letters + at), 16 - at);
}

QString RenamingRuleAddSequence::romanNumeralsForNumber(qint64 number)
{
    static const char *const units[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    static const char *const tens[] = {"X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
    static const char *const hundreds[] = {"C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
    static const char *const thousands[] = {"M",      "MM",      "MMM",      "MMMM",     "MMMMM",
                                            "MMMMMM", "MMMMMMM", "MMMMMMMM", "MMMMMMMMM"};
    if (number == 0)
        return QStringLiteral("0");
    quint64 v;
    if (number < 0)
        v = magnitude(number);
    else
        v = number >= 10000 ? quint64(number) % 9999 : quint64(number);
    QString out;
    const quint64 digits[] = {(v / 1000) % 10, (v / 100) % 10, (v / 10) % 10, v % 10};
    const char *const *tables[] = {thousands, hundreds, tens, units};
    for (int place = 0; place < 4; ++place) {
        if (digits[place] > 0)
            out.append(QLatin1String(tables[place][digits[place] - 1]));
    }
    return out;
}

QString RenamingRuleAddSequence::spellOutNumber(qint64 number) const
{
    return transforms::spellOut(number, spellOutLocale_);
}

QString RenamingRuleAddSequence::numberText(qint64 number) const
{
    // Types other than the four named here give plain decimal text with no padding.
    const QString type = textAt(Type);
    if (type == QLatin1String("Roman"))
        return romanNumeralsForNumber(number);
    if (type == QLatin1String("Spell out"))
        return spellOutNumber(number);
    const bool alphabetic = type == QLatin1String("Alphabetic");
    QString text = alphabetic ? alphabeticForNumber(number) : QString::number(number);
    // Padding applies only to Numeric and Alphabetic text. Numeric pads with 0, so 7 at width 3
    // gives 007, and Alphabetic pads with A.
    if (!flagAt(PadWithZeros) || !(alphabetic || type == QLatin1String("Numeric")))
        return text;
    // The width is capped at kMaxPadWidth, and a width no larger than the text length leaves the
    // text as it is.
    const qint64 width = std::min(integerAt(IndexPadWithZeros), kMaxPadWidth);
    if (width <= text.size())
        return text;
    // One allocation: the pad characters, then the text at the tail.
    QString padded(qsizetype(width), alphabetic ? u'A' : u'0');
    std::copy(text.cbegin(), text.cend(), padded.data() + (width - text.size()));
    return padded;
}

QString RenamingRuleAddSequence::applyRuleWithString(const QString &name, const File &file, const FileList &files)
{
    const qint64 position = calculatePositionFor(
        name, optionAt(PlaceItAtStartRadio), optionAt(PlaceItAtEndRadio), optionAt(PlaceItAtPositionFromStartRadio),
        optionAt(PlaceItAtPositionFromEndRadio), optionAt(PlaceItAtCharTextRadio), optionAt(PlacePositionFromStart),
        optionAt(PlacePositionFromEnd), optionAt(PlaceCharacter), optionAt(PlaceCharacterFrom),
        optionAt(PlaceCharacterOccurence), optionAt(PlaceCharacterShift));
    QString inserted = parseAttrStringWithTokens(optionAt(Format), file);
    // The number is worked out only when the format holds the sequence token, which avoids a
    // possible renumbering when the token is absent.
    if (inserted.contains(kSequenceIndexText))
        inserted.replace(kSequenceIndexText, numberText(sequenceNumberAt(files, indexOfFile(files, &file))));
    // An empty insertion leaves the name unchanged.
    if (inserted.isEmpty())
        return name;
    QString out;
    out.reserve(name.size() + inserted.size());
    // The position was taken on the incoming name, before anything is inserted.
    out.append(QStringView(name).first(position));
    out.append(inserted);
    out.append(QStringView(name).sliced(position));
    return out;
}

} // namespace quillon
