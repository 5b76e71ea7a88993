#pragma once

#include "engine/RenamingRule.h"

#include <array>

namespace quillon {

// Rebuilds the name from pieces of itself: each range string of the list
// ("{first --> 1st '-' from end}") selects a piece, and the pieces are joined
// in list order.
class RenamingRuleMoveText : public RenamingRule
{
public:
    enum Option : int {
        Token,
        IgnoreFileExtensionCheckBox,
        StartAtFirstRadio,
        StartAtPositionFromStartRadio,
        StartAtPositionFromEndRadio,
        StartAtCharacterRadio,
        StartPositionFromStart,
        StartPositionFromEnd,
        StartCharacter,
        StartCharacterFrom,
        StartCharacterOccurence,
        StartCharacterShift,
        EndAtLastRadio,
        EndAtPositionFromStartRadio,
        EndAtPositionFromEndRadio,
        EndAtCharacterRadio,
        EndPositionFromStart,
        EndPositionFromEnd,
        EndCharacter,
        EndCharacterFrom,
        EndCharacterOccurence,
        EndCharacterShift,
    };

    static inline const QString kArrow = QStringLiteral(" --> ");

    RenamingRuleMoveText();

    QString className() const override { return QStringLiteral("RenamingRuleMoveText"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override;
    void prepareForPass(const FileList &files) override;

    // The piece one range string selects from the name.
    static QString extractComplexStringByHumanReadableFormat(const QString &range, const QString &input);
    // The position (0 ... length) one side of a range string names.
    static qint64 calculatePositionForSingleStringByHumanReadableFormat(const QString &side, const QString &input,
                                                                       bool defaultIsEnd);

    // One side, parsed: the arguments of calculatePositionFor it sets, or
    // none for a side that takes its default.
    struct Side
    {
        bool isDefault = true;
        std::array<QVariant, 11> placement;
        qint64 resolve(const QString &input, bool defaultIsEnd) const;
    };
    struct Range
    {
        bool wholeName = true;
        Side start, end;
        QStringView pieceOf(const QString &input) const;
    };
    static Side parseSide(const QString &side);
    static Range parseRange(const QString &range);

private:
    const QList<Range> &parsedRanges();

    QStringList parsedFor_;
    QList<Range> parsed_;
    bool parseTried_ = false;
};

} // namespace quillon
