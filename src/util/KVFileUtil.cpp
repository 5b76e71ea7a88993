/*
 * Manages the application's data and temporary folders and the copy, write, list and delete
 * operations on them. Overrides set for tests sit in one mutex-guarded struct and take precedence
 * over the standard locations. removeDirectoryOrFile, and any copy that replaces an existing item,
 * work through openGuardedParent. It yields a parent descriptor only for paths strictly below
 * tempDir or documentsDir, and removals and renames then happen relative to that descriptor.
 * Copies are built in a hidden staging folder beside the target, moved into place by
 * StagedPlacement, and the staging folder is removed afterwards.
 */
#include "util/KVFileUtil.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "platform/ReadOnlyFile.h"
#include "util/ErrorLog.h"
#include "util/FileTree.h"
#include "util/KVBundle.h"
#include "util/KVStringUtil.h"
#include "util/StagedPlacement.h"
#include "util/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillon {

namespace {

// One mutex guards both overrides; an empty string in either means the standard location is used.
struct Overrides
{
    QMutex mutex;
    QString dataDirectory;
    QString tempDirectory;
};

Overrides &overrides()
{
    static Overrides instance;
    return instance;
}

// Used only to render paths in log messages.
QString urlText(const QString &path)
{
    return fileUrlForPath(path).toString();
}

// A path whose text no bytes spell names another item: refused, and said so.
bool refuseUnfaithful(const char *what, const QString &path)
{
    // Returns true when the caller must stop; the logged name uses the display form, since the
    // path's own text spells no valid bytes.
    if (fileNameIsFaithful(path))
        return false;
    logError(QStringLiteral("Unable to %1 %2: its name is not valid UTF-8")
                 .arg(QLatin1String(what), fileNameForDisplay(path)));
    return true;
}

// The path made absolute and standard (no "." or ".." components).
QString standardPath(const QString &path)
{
    // Empty and relative paths both give an empty result, which callers treat as refused;
    // "/a/./b/../c" becomes "/a/c".
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    return QDir::cleanPath(path);
}

// The parent folder of an item that may be deleted, opened by walking down
// from the root it lies in with links refused at every step, and the item's
// name in it. Whatever is then done to the item is done relative to this
// folder, so swapping a folder on the way for a link changes nothing.
struct GuardedParent
{
    // Valid only when the path lay strictly below a root and every folder on the way down was a
    // real folder.
    UniqueFd folder;
    QByteArray name;
    int error = 0; // without a folder: 0 when refused, else why it failed
};

GuardedParent openGuardedParent(const QString &path)
{
    // Starts with no folder and error 0, the "refused" answer, for every early return.
    GuardedParent out;
    const QString standard = standardPath(path);
    // The file-system root never gets a parent, so it can never be removed or replaced.
    if (standard.isEmpty() || standard == u"/")
        return out;
    // Temp is tried before documents; the first form that matches ends the search, even when
    // opening then fails.
    for (const QString &root : {KVFileUtil::tempDir(), KVFileUtil::documentsDir()}) {
        // The roots are ours; a path may name one as it is set or as it resolves.
        for (const QString &form : {standardPath(root), filetree::canonicalPath(root)}) {
            // The added "/" demands a whole-component match and excludes the root itself: root
            // "/d/q" matches "/d/q/x" but neither "/d/qx/f" nor "/d/q".
            if (form.isEmpty() || form == u"/" || !standard.startsWith(form + u'/'))
                continue;
            // Root "/r" and path "/r/a/b" give "a/b".
            const QString relative = standard.mid(form.size() + 1);
            // The root itself is opened by its own path, following links; the refusal of links
            // starts below it.
            UniqueFd rootFolder(::open(fileNameEncode(form).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!rootFolder.isValid()) {
                out.error = errno;
                return out;
            }
            const int fd = filetree::openFolderBeneath(rootFolder.get(), path::deletingLastPathComponent(relative));
            if (fd >= 0) {
                out.folder.reset(fd);
                out.name = fileNameEncode(path::lastPathComponent(relative));
            } else if (fd != -ELOOP && fd != -EXDEV) {
                out.error = -fd;
            }
            return out;
        }
    }
    return out;
}

void logRefused(const QString &path)
{
    logError(QStringLiteral("remove check failed: %1").arg(urlText(path)));
}

void logRemoveFailure(const QString &path, int error)
{
    logError(QStringLiteral("Unable to empty folder: %1, msg: %2").arg(urlText(path), filetree::errorText(error)));
}

} // namespace

QString KVFileUtil::applicationSupportDirectory()
{
    QString folder;
    {
        Overrides &o = overrides();
        QMutexLocker lock(&o.mutex);
        // Copied under the lock; the lock is released before the folder is created.
        folder = o.dataDirectory;
    }
    if (folder.isEmpty()) {
        folder = path::appendingPathComponent(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), KVBundle::executableName());
    }
    // Runs on every call; a failure to create is not reported, so callers may get a path with
    // nothing there.
    mkdirAtPath(folder);
    return folder;
}

QString KVFileUtil::documentsDir()
{
    // Documents and application support are the same folder.
    return applicationSupportDirectory();
}

QString KVFileUtil::docPathForResource(const QString &relativePath)
{
    return path::appendingPathComponent(documentsDir(), relativePath);
}

QString KVFileUtil::bundleDir()
{
    // The user's Documents location, unrelated to the data folder.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString KVFileUtil::tempDir()
{
    {
        Overrides &o = overrides();
        QMutexLocker lock(&o.mutex);
        // An override is answered as set, without being created.
        if (!o.tempDirectory.isEmpty())
            return o.tempDirectory;
    }
    // The shared temporary folder is world-writable: keep our own folder in it.
    return path::appendingPathComponent(QDir::tempPath(),
                                        QStringLiteral("quillon-") + QString::number(::geteuid()));
}

namespace {

// By the path's bytes: QFileInfo would look at another name for one that is
// not UTF-8. Absent when nothing is there.
std::optional<bool> isFolderByBytes(const QString &path)
{
    struct stat st;
    // A NUL cannot pass as a C path, so such a path counts as absent; stat follows links, so a
    // link to a folder counts as a folder.
    if (path.contains(QChar(u'\0')) || ::stat(fileNameEncode(path).constData(), &st) != 0)
        return std::nullopt;
    // A dangling link makes stat fail, so it is neither a file nor a folder here.
    return S_ISDIR(st.st_mode);
}

} // namespace

bool KVFileUtil::folderExists(const QString &path)
{
    return isFolderByBytes(path).value_or(false);
}

bool KVFileUtil::fileExists(const QString &path)
{
    const std::optional<bool> folder = isFolderByBytes(path);
    // True for anything present that is not a folder, devices and sockets included.
    return folder && !*folder;
}

void KVFileUtil::mkdirAtPath(const QString &path)
{
    // Anything already at the path, even a file or a dangling link, leaves it alone; makePath's
    // answer is not checked.
    if (path.isEmpty() || filetree::entryExists(path) || refuseUnfaithful("create", path))
        return;
    filetree::makePath(path);
}

bool KVFileUtil::copyFileOrFolder(const QString &source, const QString &destination)
{
    // A resource source skips the byte checks on existence and the self-copy check below.
    const bool resource = filetree::isResourcePath(source);
    if (refuseUnfaithful("copy", source) || refuseUnfaithful("copy onto", destination))
        return false;
    if (resource ? !QFileInfo::exists(source) : !filetree::entryExists(source))
        return false;
    const QString target = standardPath(destination);
    // The destination must be absolute, and "/" is never a target.
    if (target.isEmpty() || target == u"/")
        return false;
    const QString parent = path::deletingLastPathComponent(target);
    const QString name = path::lastPathComponent(target);
    // Missing parent folders are not created.
    if (!folderExists(parent))
        return false;

    // A folder is never copied into itself.
    if (!resource) {
        const QString canonicalSource = filetree::canonicalPath(source);
        const QString canonicalParent = filetree::canonicalPath(parent);
        // Source "/d/a" with a target parent "/d/a/b" is refused; canonical forms keep a link from
        // hiding the nesting.
        if (canonicalParent == canonicalSource || canonicalParent.startsWith(canonicalSource + u'/'))
            return false;
    }

    // Replacing is deleting: only in a folder the guarded delete reaches.
    GuardedParent guarded = openGuardedParent(target);
    const bool deletable = guarded.folder.isValid();
    // Outside the roots the parent is opened plainly and only a new name may be created there.
    UniqueFd parentFolder = deletable ? std::move(guarded.folder)
                                      : UniqueFd(::open(fileNameEncode(parent).constData(),
                                                        O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFolder.isValid())
        return false;
    const QByteArray targetName = fileNameEncode(name);
    struct stat existing;
    // A link at the name, followed or not, counts as an item to replace.
    const bool replace = ::fstatat(parentFolder.get(), targetName.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (replace && !deletable) {
        logRefused(target);
        return false;
    }

    // Beside the target, so the final rename stays on one file system.
    const QByteArray stagingName = filetree::makeUniqueFolderAt(
        parentFolder.get(), fileNameEncode(u'.' + name.left(64) + QStringLiteral(".copy-")));
    // The dot prefix keeps the staging folder out of forEachVisibleEntry; the name is cut to 64
    // characters to bound the staging name's length.
    if (stagingName.isEmpty())
        return false;
    // This path is used only in log messages.
    const QString staging = path::appendingPathComponent(parent, fileNameDecode(stagingName));
    StagedPlacement::Result placed;
    {
        // O_NOFOLLOW refuses a link swapped in at the staging name; the block closes this
        // descriptor before the staging folder is removed.
        const UniqueFd stagingFolder(::openat(parentFolder.get(), stagingName.constData(),
                                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        placed.error = stagingFolder.isValid()
                           ? filetree::copyTreeAt(source, stagingFolder.get(), StagedPlacement::kNewName)
                           : errno;
        if (placed.error == 0) {
            placed = StagedPlacement::place(stagingFolder.get(), parentFolder.get(), targetName, replace);
            // Something appeared at the name after the fstatat check; it is replaced only where
            // the guarded delete reaches.
            if (placed.error == EEXIST && !replace) {
                if (deletable)
                    placed = StagedPlacement::place(stagingFolder.get(), parentFolder.get(), targetName, true);
                else
                    logRefused(target);
            }
        }
    }
    // The staging folder is kept, since removing it would destroy the old item.
    if (placed.oldItemKept) {
        // The staging folder holds the only copy of what was at the name.
        logError(QStringLiteral("Unable to put back %1 after a failed copy, msg: %2; the previous item is kept at %3")
                     .arg(urlText(target), filetree::errorText(placed.rollBackError),
                          urlText(path::appendingPathComponent(staging, QString::fromLatin1(StagedPlacement::kOldName)))));
        return false;
    }
    // What is left in the staging folder is what was replaced, or the unfinished copy.
    if (const int error = filetree::removeAt(parentFolder.get(), stagingName))
        logRemoveFailure(staging, error);
    return placed.error == 0;
}

bool KVFileUtil::writeDataAtomically(const QString &path, const QByteArray &data)
{
    // An unfaithful name is refused before any file is created.
    return !refuseUnfaithful("write", path) && filetree::writeFileAtomically(path, data) == 0;
}

QList<QUrl> KVFileUtil::getUrlsForDirectory(const QUrl &folder, const std::optional<QStringList> &extensions,
                                            bool includeDirs, bool includeFiles, bool recursive)
{
    QList<QUrl> output;
    // One list is filled by every level of the recursion.
    enumerateDirectory(folder, extensions, includeDirs, includeFiles, recursive, output);
    return output;
}

void KVFileUtil::enumerateDirectory(const QUrl &folder, const std::optional<QStringList> &extensions,
                                    bool includeDirs, bool includeFiles, bool recursive, QList<QUrl> &output)
{
    if (!folder.isLocalFile())
        return;
    const QString folderPath = pathOfFileUrl(folder);
    // In the order the folder hands its entries out; the presets menu and manager show it as it comes.
    filetree::forEachVisibleEntry(folderPath, [&](const QString &entryName, const QString &entryPath,
                                                  const struct stat &st) {
        const QUrl url = fileUrlForPath(entryPath);
        // The stat is an lstat, so a link to a folder is neither descended into nor listed as a
        // folder; it is treated as a file.
        if (S_ISDIR(st.st_mode)) {
            if (includeDirs)
                output.append(url);
            if (recursive)
                enumerateDirectory(url, extensions, includeDirs, includeFiles, recursive, output);
            return;
        }
        if (!includeFiles)
            return;
        // Without extensions every file is taken; an empty list takes none, and matching is
        // case-sensitive.
        if (!extensions || extensions->contains(path::pathExtension(entryName)))
            output.append(url);
    });
}

bool KVFileUtil::emptyDirectory(const QUrl &folder)
{
    if (!folder.isLocalFile())
        return false;
    const QString path = pathOfFileUrl(folder);
    std::vector<QByteArray> names;
    if (filetree::folderNames(path, names) != 0)
        return !filetree::entryExists(path); // nothing there is nothing to delete
    // Byte order fixes the order of deletion; hidden entries are removed too, and the first
    // failure stops the loop with later entries still in place.
    std::sort(names.begin(), names.end());
    for (const QByteArray &name : names) {
        // Each entry goes through the guarded delete, so the folder must lie below a root.
        if (!removeDirectoryOrFile(path::appendingPathComponent(path, fileNameDecode(name))))
            return false;
    }
    return true;
}

bool KVFileUtil::removeDirectoryOrFile(const QUrl &url)
{
    if (!url.isLocalFile()) {
        logError(QStringLiteral("remove check failed: %1").arg(url.toString()));
        return false;
    }
    return removeDirectoryOrFile(pathOfFileUrl(url));
}

bool KVFileUtil::removeDirectoryOrFile(const QString &path)
{
    const GuardedParent parent = openGuardedParent(path);
    if (!parent.folder.isValid()) {
        // A nonzero error means opening failed; zero means the path was outside the roots, was a
        // root, or met a link or escape on the way.
        if (parent.error)
            logRemoveFailure(path, parent.error);
        else
            logRefused(path);
        return false;
    }
    if (const int error = filetree::removeAt(parent.folder.get(), parent.name)) {
        logRemoveFailure(path, error);
        return false;
    }
    return true;
}

std::optional<qint64> KVFileUtil::readDirectoryVersion(const QString &folderPath, QString *problem)
{
    // Writes the reason only when the caller asked for one, and answers no version.
    const auto none = [problem](const char *why) {
        if (problem)
            *problem = QString::fromLatin1(why);
        return std::nullopt;
    };
    const QString infoPath = path::appendingPathComponent(folderPath, u"KVInfo.plist");
    // Checked first so that "absent" and "unreadable" give different reasons.
    if (!filetree::entryExists(infoPath))
        return none("there is no KVInfo.plist");
    QFile file;
    if (!openRegularFileForReading(file, infoPath))
        return none("KVInfo.plist cannot be read");
    constexpr qint64 kMaxSize = 1 << 20;
    // Only the first MiB is read; a longer file is parsed from that prefix alone.
    const QByteArray data = file.read(kMaxSize);
    if (data.isEmpty())
        return none("KVInfo.plist cannot be read");

    plist_t root = nullptr;
    // libplist takes XML or binary plists; root stays null when parsing fails.
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    if (!root)
        return none("KVInfo.plist cannot be read");
    std::optional<qint64> version;
    if (plist_get_node_type(root) == PLIST_DICT) {
        plist_t node = plist_dict_get_item(root, "directoryVersion");
        // Only an unsigned integer counts; a real or a string under the key gives no version.
        if (node && plist_get_node_type(node) == PLIST_UINT) {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            version = qint64(value); // negative numbers come back as their two's complement
        }
    }
    // Freed before returning; the version has already been copied out.
    plist_free(root);
    if (!version)
        return none("KVInfo.plist holds no directoryVersion");
    return version;
}

KVFileUtil::SyncResult KVFileUtil::syncSourceFolder(const QString &sourceFolder, const QString &destinationFolder)
{
    // The destination is made first; as it then exists, the copy below replaces it, which the
    // guarded delete allows only below a root.
    mkdirAtPath(destinationFolder);
    // Without an installed version the source's is not needed.
    const std::optional<qint64> installedVersion = readDirectoryVersion(destinationFolder);
    // Installed 3 against source 2, or against a source with no version (taken as 0), is UpToDate;
    // no installed version always copies, and the source is then never read.
    if (installedVersion && *installedVersion >= readDirectoryVersion(sourceFolder).value_or(0))
        return SyncResult::UpToDate;
    // The installed set stays until the new copy is complete.
    return copyFileOrFolder(sourceFolder, destinationFolder) ? SyncResult::Copied : SyncResult::CopyFailed;
}

bool KVFileUtil::syncSourceFolderIfNeeded(const QString &sourceFolder, const QString &destinationFolder)
{
    // UpToDate also answers false.
    return syncSourceFolder(sourceFolder, destinationFolder) == SyncResult::Copied;
}

QUrl KVFileUtil::createTempFolder()
{
    const QString base = tempDir();
    const QString owner = path::appendingPathComponent(base, KVBundle::productId());
    // Both levels must be private: the per-user base and the level named by productId.
    if (!ensurePrivateFolder(base) || !ensurePrivateFolder(owner)) {
        logError(QStringLiteral("Temporary folder is not private: %1").arg(base));
        return {};
    }
    // Up to 100 random 16-character names; any error but EEXIST ends the attempts at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString folder = path::appendingPathComponent(owner, KVStringUtil::randomAlphanumericStringWithLength(16));
        if (::mkdir(fileNameEncode(folder).constData(), 0700) == 0)
            return fileUrlForPath(folder);
        if (errno != EEXIST)
            break;
    }
    logError(QStringLiteral("Unable to create a scratch folder in: %1").arg(owner));
    return {};
}

bool KVFileUtil::ensurePrivateFolder(const QString &path)
{
    const QByteArray native = fileNameEncode(path);
    // An existing folder is accepted here and then checked.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // O_NOFOLLOW makes a link at the path fail, so only a real folder passes.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    // Any group or other bit makes it exactly 0700, e.g. 0755 becomes 0700; a folder already at
    // 0500 is left as it is.
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

void KVFileUtil::setDataDirectoryForTesting(const QString &path)
{
    Overrides &o = overrides();
    QMutexLocker lock(&o.mutex);
    // An empty path restores the standard location.
    o.dataDirectory = path;
}

void KVFileUtil::setTempDirectoryForTesting(const QString &path)
{
    Overrides &o = overrides();
    QMutexLocker lock(&o.mutex);
    o.tempDirectory = path;
}

} // namespace quillon
