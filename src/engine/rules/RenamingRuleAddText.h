#pragma once

#include "engine/RenamingRule.h"

namespace quillon {

// Inserts a text (which may hold tokens) at a start, end, counted or anchored
// position of the name.
class RenamingRuleAddText : public RenamingRule
{
public:
    enum Option : int {
        InsertText,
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
        IgnoreFileExtensionCheckBox,
    };

    RenamingRuleAddText();

    QString className() const override { return QStringLiteral("RenamingRuleAddText"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override;
};

} // namespace quillon
