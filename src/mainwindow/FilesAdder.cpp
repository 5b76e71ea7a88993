#include "mainwindow/FilesAdder.h"
#include "mainwindow/FilesAdder_p.h"

#include "mainwindow/FileSorting.h"
#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "platform/WorkerPool.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace quillon {

namespace {

filesadder::FolderOpenedHook folderOpenedHook;

enum class EntryKind { Unreadable, File, Folder, LinkToFolder };

// The kind of the entry `name` of the folder `prefix` (ending in a slash);
// the path is made only when the entry's type needs a look at it.
EntryKind kindOf(const QByteArray &prefix, const QByteArray &name, unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
        return EntryKind::File;
    default:
        break;
    }
    const QByteArray path = prefix + name;
    struct stat st;
    if (type != DT_LNK) {
        if (::lstat(path.constData(), &st) != 0)
            return EntryKind::Unreadable;
        if (!S_ISLNK(st.st_mode))
            return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::File;
    }
    // A link to a folder is listed as a folder but never descended, so a
    // link cycle cannot make the listing endless.
    if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return EntryKind::LinkToFolder;
    return EntryKind::File;
}

struct FolderEntry
{
    QByteArray bytes;
    unsigned char type;
    QString name;
};

// By one sort key per name; names that collate alike (letter case, leading
// zeros) by their bytes, so a listing always reads the same.
void sortInNameOrder(std::vector<FolderEntry> &entries, const QCollator &collator)
{
    for (FolderEntry &entry : entries)
        entry.name = fileNameDecode(entry.bytes);
    if (entries.size() < 2)
        return;
    std::vector<std::pair<QCollatorSortKey, size_t>> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        keys.emplace_back(collator.sortKey(entries[i].name), i);
    std::sort(keys.begin(), keys.end(), [&](const auto &a, const auto &b) {
        if (const int order = a.first.compare(b.first))
            return order < 0;
        return entries[a.second].bytes < entries[b.second].bytes;
    });
    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto &key : keys)
        sorted.push_back(std::move(entries[key.second]));
    entries = std::move(sorted);
}

bool isExistingNonFolder(const QString &path)
{
    struct stat st;
    const QByteArray encoded = fileNameEncode(path);
    return ::stat(encoded.constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

void filesadder::setFolderOpenedHookForTesting(FolderOpenedHook hook)
{
    folderOpenedHook = std::move(hook);
}

FilesAdder::FilesAdder(const std::atomic<bool> &cancelFlag)
    : cancel_(cancelFlag), nameCollator_(filesorting::fileNameCollator())
{
}

QUrl FilesAdder::normalizedUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return url;
    return fileUrlForPath(QDir::cleanPath(pathOfFileUrl(url)));
}

QString FilesAdder::urlKey(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

QSet<QString> FilesAdder::urlKeys(const FileList &files)
{
    QSet<QString> keys;
    keys.reserve(files.size());
    for (const FilePtr &file : files)
        keys.insert(urlKey(file->resourceUrl()));
    return keys;
}

std::optional<FileList> FilesAdder::collect(const QList<QUrl> &urls, FilesAddMode mode,
                                            const QSet<QString> &listedUrlStrings,
                                            const Progress &progress) const
{
    FileList found;
    for (const QUrl &url : urls) {
        if (cancelled())
            return std::nullopt;
        if (std::optional<FileList> items = fetchFilesOrFoldersForUrl(url, mode)) {
            if (found.isEmpty())
                found = std::move(*items);
            else
                found.append(*items);
        }
    }
    if (cancelled())
        return std::nullopt;

    // Items whose URL is made from their path are matched by path first:
    // the URL's string is made only when a listed item has the same path.
    // The paths cost a read of every listed URL, which pays only when at
    // least as many items were found.
    const bool byPathFirst = found.size() >= listedUrlStrings.size();
    QSet<QString> listedPaths;
    if (byPathFirst) {
        listedPaths.reserve(listedUrlStrings.size());
        for (const QString &key : listedUrlStrings) {
            const QUrl listed(key);
            if (listed.isLocalFile())
                listedPaths.insert(File(listed, false).resourceUrlPath());
        }
    }
    auto isListed = [&](const File &file) {
        if (byPathFirst && file.resourceUrlIsLocalPath() && !listedPaths.contains(file.resourceUrlPath()))
            return false;
        return listedUrlStrings.contains(urlKey(file.resourceUrl()));
    };
    FileList fresh;
    if (listedUrlStrings.isEmpty()) {
        fresh = std::move(found);
    } else {
        // The test reads every item: on several threads, the order kept.
        std::vector<char> listed(size_t(found.size()), 0);
        WorkerPool::shared().forEachSlice(found.size(), kMinItemsPerSlice, [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i)
                listed[size_t(i)] = isListed(*found.at(i));
        });
        fresh.reserve(found.size());
        for (qsizetype i = 0; i < found.size(); ++i) {
            if (!listed[size_t(i)])
                fresh.append(std::move(found[i]));
        }
    }
    found.clear();

    if (progress.switchToAddingFiles)
        progress.switchToAddingFiles();
    if (!readMetaData(fresh, progress))
        return std::nullopt;
    return fresh;
}

bool FilesAdder::readMetaData(FileList &items, const Progress &progress) const
{
    // Several items at once, each on one thread, the items keeping their
    // order; more threads than cores, as media reads wait on their helpers.
    // A cancel is seen before every item and stops the media reads in
    // flight; it counts once it is seen before the last item is done.
    const qsizetype count = items.size();
    std::atomic<bool> stopped{false};
    std::mutex progressMutex;
    qsizetype done = 0;
    WorkerPool &pool = WorkerPool::shared();
    pool.forEachSlice(count, kMinItemsPerSlice, [&](qsizetype begin, qsizetype end) {
        const File::MetaDataBatch batch;
        for (qsizetype i = begin; i < end; ++i) {
            if (cancelled()) {
                stopped = true;
                return;
            }
            items[i]->addMetaData(&cancel_);
            if (cancelled()) {
                stopped = true;
                return;
            }
            if (!progress.setProgress)
                continue;
            std::lock_guard<std::mutex> lock(progressMutex);
            // The fill reads 0 after the first item and (n - 1)/n after the last.
            progress.setProgress(float(done) / float(count));
            ++done;
        }
    }, pool.waitingThreadCount());
    return !stopped;
}

std::optional<FileList> FilesAdder::fetchFilesOrFoldersForUrl(const QUrl &chosen, FilesAddMode mode) const
{
    const QUrl url = normalizedUrl(chosen);
    const QString path = pathOfFileUrl(url);
    if (isExistingNonFolder(path)) {
        if (mode == FilesAddMode::FoldersOnly)
            return FileList{};
        return FileList{File::initResourceWithUrl(url, false)};
    }
    switch (mode) {
    case FilesAddMode::FilesInFolders:
        return getFileObjectsForDirectory(path, nullptr, false, true, false);
    case FilesAddMode::FilesInFoldersRecursive:
        return getFileObjectsForDirectory(path, nullptr, false, true, true);
    case FilesAddMode::FilesAndFolders:
        return getFileObjectsForDirectory(path, nullptr, true, true, false);
    case FilesAddMode::FilesAndFoldersRecursive:
        return getFileObjectsForDirectory(path, nullptr, true, true, true);
    case FilesAddMode::FoldersOnly:
        return getFileObjectsForDirectory(path, nullptr, true, false, false);
    }
    return std::nullopt;
}

FileList FilesAdder::getFileObjectsForDirectory(const QString &folderPath, const QStringList *filterByExtensions,
                                                bool includeDirs, bool includeFiles, bool recursive) const
{
    FileList output;
    enumerateDirectory(folderPath, filterByExtensions, includeDirs, includeFiles, recursive, output);
    return output;
}

void FilesAdder::enumerateDirectory(const QString &folderPath, const QStringList *filterByExtensions,
                                    bool includeDirs, bool includeFiles, bool recursive,
                                    FileList &outputData) const
{
    // A cancel is seen before a folder is opened and at every entry read:
    // the folders found before it are not read or sorted any more.
    if (cancelled())
        return;
    const QByteArray encodedFolder = fileNameEncode(folderPath);
    DIR *dir = ::opendir(encodedFolder.constData());
    if (!dir)
        return;
    if (folderOpenedHook)
        folderOpenedHook(encodedFolder);
    // One level, hidden names skipped, in name order: the same on every
    // file system, and as a file manager shows it.
    std::vector<FolderEntry> entries;
    while (const dirent *entry = ::readdir(dir)) {
        if (cancelled())
            break;
        if (entry->d_name[0] == '.')
            continue;
        entries.push_back({QByteArray(entry->d_name), entry->d_type, {}});
    }
    ::closedir(dir);
    if (cancelled())
        return;
    sortInNameOrder(entries, nameCollator_);

    QByteArray prefix = encodedFolder;
    if (!prefix.endsWith('/'))
        prefix.append('/');
    // Decoding stops at the slash, so a path is the decoded folder and name.
    const QString decodedPrefix = fileNameDecode(prefix);
    // This level's items; each subfolder's contents go right after the
    // item at its place.
    FileList level;
    struct Subfolder
    {
        qsizetype at;
        QString path;
        FileList contents;
    };
    std::vector<Subfolder> subfolders;
    for (const FolderEntry &entry : entries) {
        if (cancelled())
            break;
        const EntryKind kind = kindOf(prefix, entry.bytes, entry.type);
        if (kind == EntryKind::Unreadable)
            continue;
        const QString path = decodedPrefix + entry.name;
        auto newFile = [&](bool isFolder) { return File::fromPath(path, entry.name, isFolder); };
        if (kind == EntryKind::Folder || kind == EntryKind::LinkToFolder) {
            if (includeDirs)
                level.append(newFile(true));
            if (recursive && kind == EntryKind::Folder)
                subfolders.push_back({level.size(), path, {}});
            continue;
        }
        if (!includeFiles)
            continue;
        if (!filterByExtensions) {
            level.append(newFile(false));
            continue;
        }
        const QString extension = path::pathExtension(path);
        for (const QString &wanted : *filterByExtensions) {
            if (wanted == extension)
                level.append(newFile(false));
        }
    }

    // The subfolders are listed each into its own list, on several threads
    // from the first level on.
    auto listSubfolders = [&](const FilesAdder &adder, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end && !cancelled(); ++i) {
            Subfolder &sub = subfolders[size_t(i)];
            adder.enumerateDirectory(sub.path, filterByExtensions, includeDirs, includeFiles, recursive, sub.contents);
        }
    };
    if (subfoldersOnSeveralThreads_ && subfolders.size() > 1) {
        WorkerPool::shared().forEachSlice(qsizetype(subfolders.size()), 1, [&](qsizetype begin, qsizetype end) {
            if (cancelled())
                return;
            FilesAdder adder(cancel_);
            adder.subfoldersOnSeveralThreads_ = false;
            listSubfolders(adder, begin, end);
        });
    } else {
        listSubfolders(*this, 0, qsizetype(subfolders.size()));
    }
    qsizetype total = level.size();
    for (const Subfolder &sub : subfolders)
        total += sub.contents.size();
    outputData.reserve(outputData.size() + total);
    qsizetype next = 0;
    for (Subfolder &sub : subfolders) {
        for (; next < sub.at; ++next)
            outputData.append(std::move(level[next]));
        for (FilePtr &file : sub.contents)
            outputData.append(std::move(file));
    }
    for (; next < level.size(); ++next)
        outputData.append(std::move(level[next]));
}

} // namespace quillon
