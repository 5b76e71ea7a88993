#pragma once

#include "engine/File.h"
#include "mainwindow/FilesAddMode.h"

#include <QCollator>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>

namespace quillon {

// The add step without any window: expands chosen URLs into new items as
// an add mode says, leaves out those already listed and reads their
// metadata. Runs on the add worker; reads the cancel flag between items.
class FilesAdder
{
public:
    struct Progress {
        // Called once the expansion is done, before the metadata is read.
        std::function<void()> switchToAddingFiles;
        // Fraction of the new items whose metadata has been read.
        std::function<void(float)> setProgress;
    };

    explicit FilesAdder(const std::atomic<bool> &cancelFlag);

    // The new items for the URLs in order, or nothing when cancelled.
    std::optional<FileList> collect(const QList<QUrl> &urls, FilesAddMode mode,
                                    const QSet<QString> &listedUrlStrings,
                                    const Progress &progress = {}) const;

    // New items for one chosen URL; nullopt for a mode above 4.
    std::optional<FileList> fetchFilesOrFoldersForUrl(const QUrl &url, FilesAddMode mode) const;

    // New items inside the folder, depth first, each level in the order a
    // file manager shows it.
    FileList getFileObjectsForDirectory(const QString &folderPath, const QStringList *filterByExtensions,
                                        bool includeDirs, bool includeFiles, bool recursive) const;
    void enumerateDirectory(const QString &folderPath, const QStringList *filterByExtensions, bool includeDirs,
                            bool includeFiles, bool recursive, FileList &outputData) const;

    // The key under which items count as the same: the URL's absolute string.
    static QString urlKey(const QUrl &url);
    static QSet<QString> urlKeys(const FileList &files);
    // A local file URL in a clean form (no trailing slash, no "." parts).
    static QUrl normalizedUrl(const QUrl &url);

private:
    // Items per slice when metadata is read on several threads; fewer than
    // twice as many new items are read on the calling thread.
    static constexpr qsizetype kMinItemsPerSlice = 16;

    // Reads every item's metadata; false when cancelled.
    bool readMetaData(FileList &items, const Progress &progress) const;
    bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }

    const std::atomic<bool> &cancel_;
    // Orders every folder level of one add; for one thread at a time.
    const QCollator nameCollator_;
    // The subfolders of a listed folder are listed on several threads, each
    // by an adder (and a collator) of its own that lists them on its thread.
    bool subfoldersOnSeveralThreads_ = true;
};

} // namespace quillon
