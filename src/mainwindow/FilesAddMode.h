#pragma once

#include <QtGlobal>

namespace quillon {

// How a chosen or dropped folder is expanded.
enum class FilesAddMode : quint32 {
    FilesInFolders = 0,
    FilesInFoldersRecursive = 1,
    FilesAndFolders = 2,
    FilesAndFoldersRecursive = 3,
    FoldersOnly = 4,
};

// The mode of an add-mode pop-up item's tag: tag - 1 for tags 1 to 5, else 0.
constexpr FilesAddMode filesAddModeForTag(qint64 tag)
{
    return (tag >= 1 && tag <= 5) ? FilesAddMode(quint32(tag - 1)) : FilesAddMode::FilesInFolders;
}

} // namespace quillon
