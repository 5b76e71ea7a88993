#pragma once

#include <QString>

namespace quillon {

// The owner of a preset name editor. The editor sends the request of its
// mode; an owner that carries it out ends the editor's modal loop, closes
// its window and drops it, an owner that refuses leaves it open.
class AddNewPresetDelegate
{
public:
    virtual ~AddNewPresetDelegate() = default;

    // The editor was cancelled: its loop has ended and its window is closed.
    virtual void shouldCancelNewPreset() = 0;
    // Add mode: save a new preset.
    virtual void shouldAddNewPreset(const QString &name, const QString &comments)
    {
        Q_UNUSED(name);
        Q_UNUSED(comments);
    }
    // Edit mode: give the preset `oldName` a new name and comment.
    virtual void shouldEditPreset(const QString &oldName, const QString &newName, const QString &comments)
    {
        Q_UNUSED(oldName);
        Q_UNUSED(newName);
        Q_UNUSED(comments);
    }
};

} // namespace quillon
