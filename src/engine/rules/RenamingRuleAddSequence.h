#pragma once

#include "engine/RenamingRule.h"

#include <vector>

namespace quillon {

// Inserts a running number (decimal, letters, Roman numerals or words),
// surrounded by a format text that may hold tokens, into every name.
class RenamingRuleAddSequence : public RenamingRule
{
public:
    enum Option {
        Format,
        Type,
        IndexStartAt,
        PadWithZeros,
        IndexPadWithZeros,
        IndexStep,
        RestartCountingAfter,
        RestartCountingAfterIndex,
        RestartCountingOnNewFolder,
        PlaceItAtStartRadio,
        PlaceItAtEndRadio,
        PlaceItAtPositionFromStartRadio,
        PlaceItAtPositionFromEndRadio,
        PlaceItAtCharTextRadio,
        PlacePositionFromStart,
        PlacePositionFromEnd,
        PlaceCharacter,
        PlaceCharacterFrom,
        PlaceCharacterOccurence,
        PlaceCharacterShift,
        IgnoreFileExtension,
    };

    // Pad widths beyond the longest file name are of no use.
    static constexpr qint64 kMaxPadWidth = 255;
    static inline const QString kSequenceIndexText = QStringLiteral(":Sequence Index:");
    // Items per slice when the folders of a long list are compared on several threads.
    static constexpr qsizetype kMinItemsPerSlice = 256;

    RenamingRuleAddSequence();

    QString className() const override { return QStringLiteral("RenamingRuleAddSequence"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override { return flagAt(IgnoreFileExtension); }
    // Numbers every item of the list in one walk.
    void prepareForPass(const FileList &files) override;

    // The number of the item at `index` in `files`, by the options.
    qint64 sequenceNumberAt(const FileList &files, qsizetype index) const;
    // The number as text in the style of addSequenceType, padded where asked.
    QString numberText(qint64 number) const;

    QString spellOutNumber(qint64 number) const;
    static QString alphabeticForNumber(qint64 number);
    static QString romanNumeralsForNumber(qint64 number);

    // Locale of the spelled-out words, for example "en"; empty (the default)
    // uses the user's current locale.
    void setSpellOutLocale(const QString &localeId) { spellOutLocale_ = localeId; }

private:
    struct Numbering
    {
        qint64 start = 0;
        qint64 step = 0;
        bool restartOnNewFolder = false;
        bool restartAfter = false;
        qint64 restartAfterCount = 0;
        bool operator==(const Numbering &) const = default;
    };
    Numbering numbering() const;
    // Numbers of items 0 ... count-1.
    static std::vector<qint64> numberItems(const FileList &files, qsizetype count, const Numbering &numbering);

    // Numbers of the list the last pass prepared.
    struct PassNumbers
    {
        Numbering numbering;
        const void *listData = nullptr;
        std::vector<const File *> items;
        std::vector<qint64> numbers;
    };
    PassNumbers pass_;
    QString spellOutLocale_;
};

} // namespace quillon
