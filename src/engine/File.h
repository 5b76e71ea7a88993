#pragma once

#include "engine/MetaDictionary.h"
#include "platform/DateFormat.h"
#include "platform/spotlight/FileTypeByName.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace quillon {

// Outcome of the last preview or batch for one item.
enum class RenamingState : quint32 {
    Ready = 0,
    ReadyCharsReplaced = 1,
    Failed = 2,
    SkippedSameName = 3,
    SkippedEmptyName = 4,
    SkippedDuplicateName = 5,
    SkippedExists = 6,
    SkippedCancelled = 7,
};


// One listed file or folder, or one entry of a renaming report. Items are
// compared by identity: lists hold shared pointers and compare the pointers.
class File
{
public:
    // initResourceWithUrl:isFolder:
    File(const QUrl &resourceUrl, bool isFolder);
    static std::shared_ptr<File> initResourceWithUrl(const QUrl &resourceUrl, bool isFolder);
    // Convenience for a local path.
    static std::shared_ptr<File> fromPath(const QString &path, bool isFolder);
    // The same when the caller has the path's last component at hand.
    static std::shared_ptr<File> fromPath(const QString &path, const QString &lastComponent, bool isFolder);

    File(const File &) = delete;
    File &operator=(const File &) = delete;

    QUrl resourceUrl() const;
    // Whether resourceUrl is the local file URL of resourceUrlPath, made
    // from the path on demand.
    bool resourceUrlIsLocalPath() const { return resourceUrl_.isEmpty() && !resourceUrlPath_.isEmpty(); }
    void setResourceUrl(const QUrl &url);
    // Path of resourceUrl, without a trailing slash (but for "/").
    const QString &resourceUrlPath() const { return resourceUrlPath_; }
    // Name with its extension as it was when added.
    const QString &resourceLastComponent() const { return resourceLastComponent_; }

    const QString &destinationPath() const { return destinationPath_; }
    void setDestinationPath(const QString &path) { destinationPath_ = path; }

    // Absent until addMetaData has run.
    const std::optional<MetaDictionary> &meta() const { return meta_; }
    void setMeta(std::optional<MetaDictionary> meta) { meta_ = std::move(meta); }
    // Fills meta (Spotlight stand-in, media details, EXIF, path keys). A set
    // cancel flag stops a media read at once; that item then has no media values.
    void addMetaData(const std::atomic<bool> *cancel = nullptr);
    // While one lives on a thread, addMetaData() there takes the locale as
    // it was when it was made, instead of asking for it item by item.
    class MetaDataBatch
    {
    private:
        DefaultLocaleSnapshot dates_;
        FileTypeByName::LocaleSnapshot types_;
    };

    const QStringList &lastRuleResults() const { return lastRuleResults_; }
    void setLastRuleResults(const QStringList &results) { lastRuleResults_ = results; }

    bool isFolder() const { return isFolder_; }
    void setIsFolder(bool isFolder) { isFolder_ = isFolder; }

    RenamingState renamingState() const { return renamingState_; }
    void setRenamingState(RenamingState state) { renamingState_ = state; }

    const std::optional<QString> &renamingOtherError() const { return renamingOtherError_; }
    void setRenamingOtherError(std::optional<QString> message) { renamingOtherError_ = std::move(message); }

    const std::optional<QString> &oldFilename() const { return oldFilename_; }
    void setOldFilename(std::optional<QString> path) { oldFilename_ = std::move(path); }

    // Position of this item in the list the current preview pass iterates,
    // written by the pass so that rules can find it without a search. Check
    // it against the list before use (files[i].get() == this).
    qsizetype listIndexHint() const { return listIndexHint_; }
    void setListIndexHint(qsizetype index) { listIndexHint_ = index; }

private:
    // Null when the URL is the local file URL of resourceUrlPath_: listed
    // items keep their path alone.
    QUrl resourceUrl_;
    QString resourceUrlPath_;
    QString resourceLastComponent_;
    QString destinationPath_ = QStringLiteral("");
    std::optional<MetaDictionary> meta_;
    QStringList lastRuleResults_;
    bool isFolder_ = false;
    RenamingState renamingState_ = RenamingState::Ready;
    std::optional<QString> renamingOtherError_;
    std::optional<QString> oldFilename_;
    qsizetype listIndexHint_ = -1;
};

using FilePtr = std::shared_ptr<File>;
using FileList = QList<FilePtr>;

// Index of the item in the list by identity, or -1. Uses the item's list
// index hint first, so that it is constant time inside a preview pass.
qsizetype indexOfFile(const FileList &files, const File *file);

} // namespace quillon
