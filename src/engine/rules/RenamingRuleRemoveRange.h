/*
 * Declares the remove-range rule, whose options form two matching groups: one locates the start of
 * the deleted stretch and the other locates its end.
 */
#pragma once

#include "engine/RenamingRule.h"

namespace quillon {

// Deletes the stretch of the name between a computed start and end position.
class RenamingRuleRemoveRange : public RenamingRule
{
public:
    // Each value is the index of the entry of the same name in optionSpecs. The ten Start values
    // and the ten End values line up pair by pair, and that order is kept in both lists.
    enum Option {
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
        // The last value, which reads the checkbox entry that closes optionSpecs.
        IgnoreFileExtension,
    };

    RenamingRuleRemoveRange();

    QString className() const override { return QStringLiteral("RenamingRuleRemoveRange"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override { return flagAt(IgnoreFileExtension); }
};

} // namespace quillon
