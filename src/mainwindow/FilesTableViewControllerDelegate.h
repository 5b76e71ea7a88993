#pragma once

#include "engine/File.h"

namespace quillon {

// Call-backs of the file list, implemented by the rules controller.
class FilesTableViewControllerDelegate
{
public:
    virtual ~FilesTableViewControllerDelegate() = default;
    // Items were added, removed, moved or sorted: recompute the preview.
    virtual void didUpdateFilesList() = 0;
    // One item was selected.
    virtual void didSelectFile(const FilePtr &file) = 0;
    // The list is about to sort by what the last pass wrote: a pass still
    // owed runs first. (A rename batch is announced by the notice that
    // turns user interaction off, which does the same.)
    virtual void willReadPreviewResults() {}
};

// Call-back of the metadata table, implemented by the file list.
class MetaDataTableViewControllerDelegate
{
public:
    virtual ~MetaDataTableViewControllerDelegate() = default;
    virtual void shouldSortFilesByMetaKey(const QString &key) = 0;
};

} // namespace quillon
