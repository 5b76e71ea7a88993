#include "util/KVFileUtil.h"

#include "platform/PathUtil.h"
#include "util/ErrorLog.h"
#include "util/FileTree.h"
#include "util/KVBundle.h"
#include "util/KVStringUtil.h"
#include "util/NoReplaceMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <plist/plist.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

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

QString urlText(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

// The path made absolute and standard (no "." or ".." components).
QString standardPath(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    return QDir::cleanPath(path);
}

// Resolves the parent folder of the path and keeps the last component as it
// is, so a link is judged (and deleted) as the link itself. Returns the
// resolved path when it lies strictly inside one of the roots.
std::optional<QString> resolveDeletable(const QString &path)
{
    const QString standard = standardPath(path);
    if (standard.isEmpty() || standard == u"/")
        return std::nullopt;
    const QString parent = QFileInfo(path::deletingLastPathComponent(standard)).canonicalFilePath();
    if (parent.isEmpty())
        return std::nullopt;
    const QString resolved = path::appendingPathComponent(parent, path::lastPathComponent(standard));
    for (const QString &root : {KVFileUtil::tempDir(), KVFileUtil::documentsDir()}) {
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        if (canonicalRoot.isEmpty() || canonicalRoot == u"/")
            continue;
        if (resolved.startsWith(canonicalRoot + u'/'))
            return resolved;
    }
    return std::nullopt;
}

std::optional<QString> checkDeletable(const QString &path)
{
    std::optional<QString> resolved = resolveDeletable(path);
    if (!resolved)
        logError(QStringLiteral("remove check failed: %1").arg(urlText(path)));
    return resolved;
}

// Puts the staged item at `destination`, replacing what is there. The old
// item ends up at `staged`'s place when it was exchanged.
int putInPlace(const QString &staged, const QString &destination, const QString &aside, bool replace)
{
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(destination);
    if (!replace)
        return moveNoReplace(from, to);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // No atomic exchange here: move the old item aside, then the new one in.
    const QByteArray old = QFile::encodeName(aside);
    if (::rename(to.constData(), old.constData()) != 0)
        return errno;
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::rename(old.constData(), to.constData());
        return error;
    }
    return 0;
}

} // namespace

QString KVFileUtil::applicationSupportDirectory()
{
    QString folder;
    {
        Overrides &o = overrides();
        QMutexLocker lock(&o.mutex);
        folder = o.dataDirectory;
    }
    if (folder.isEmpty()) {
        folder = path::appendingPathComponent(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), KVBundle::executableName());
    }
    mkdirAtPath(folder);
    return folder;
}

QString KVFileUtil::documentsDir()
{
    return applicationSupportDirectory();
}

QString KVFileUtil::docPathForResource(const QString &relativePath)
{
    return path::appendingPathComponent(documentsDir(), relativePath);
}

QString KVFileUtil::bundleDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString KVFileUtil::tempDir()
{
    {
        Overrides &o = overrides();
        QMutexLocker lock(&o.mutex);
        if (!o.tempDirectory.isEmpty())
            return o.tempDirectory;
    }
    // The shared temporary folder is world-writable: keep our own folder in it.
    return path::appendingPathComponent(QDir::tempPath(),
                                        QStringLiteral("quillon-") + QString::number(::geteuid()));
}

bool KVFileUtil::folderExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

bool KVFileUtil::fileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

void KVFileUtil::mkdirAtPath(const QString &path)
{
    if (path.isEmpty() || filetree::entryExists(path))
        return;
    QDir().mkpath(path);
}

bool KVFileUtil::copyFileOrFolder(const QString &source, const QString &destination)
{
    const bool resource = source.startsWith(u':');
    if (resource ? !QFileInfo::exists(source) : !filetree::entryExists(source))
        return false;
    const QString target = standardPath(destination);
    if (target.isEmpty() || target == u"/")
        return false;
    const QString parent = path::deletingLastPathComponent(target);
    const QString name = path::lastPathComponent(target);
    if (!folderExists(parent))
        return false;

    // A folder is never copied into itself.
    if (!resource) {
        const QString canonicalSource = QFileInfo(source).canonicalFilePath();
        const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
        if (canonicalParent == canonicalSource || canonicalParent.startsWith(canonicalSource + u'/'))
            return false;
    }

    bool replace = filetree::entryExists(target);
    if (replace && !checkDeletable(target))
        return false;

    // Beside the target, so the final rename stays on one file system.
    const QString staging = filetree::makeUniqueFolder(
        path::appendingPathComponent(parent, u'.' + name.left(64) + QStringLiteral(".copy-")));
    if (staging.isEmpty())
        return false;
    const QString staged = staging + QStringLiteral("/new");
    const QString aside = staging + QStringLiteral("/old");
    bool done = false;
    if (filetree::copyTree(source, staged) == 0) {
        int error = putInPlace(staged, target, aside, replace);
        if (error == EEXIST && !replace && checkDeletable(target))
            error = putInPlace(staged, target, aside, true);
        done = error == 0;
    }
    // The staging folder holds what was replaced, or the unfinished copy.
    if (const int error = filetree::removePath(staging))
        logError(QStringLiteral("Unable to empty folder: %1, msg: %2").arg(urlText(staging), filetree::errorText(error)));
    return done;
}

QList<QUrl> KVFileUtil::getUrlsForDirectory(const QUrl &folder, const std::optional<QStringList> &extensions,
                                            bool includeDirs, bool includeFiles, bool recursive)
{
    QList<QUrl> output;
    enumerateDirectory(folder, extensions, includeDirs, includeFiles, recursive, output);
    return output;
}

void KVFileUtil::enumerateDirectory(const QUrl &folder, const std::optional<QStringList> &extensions,
                                    bool includeDirs, bool includeFiles, bool recursive, QList<QUrl> &output)
{
    if (!folder.isLocalFile())
        return;
    const QDir dir(folder.toLocalFile());
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QUrl url = QUrl::fromLocalFile(entry.filePath());
        if (entry.isDir() && !entry.isSymLink()) {
            if (includeDirs)
                output.append(url);
            if (recursive)
                enumerateDirectory(url, extensions, includeDirs, includeFiles, recursive, output);
            continue;
        }
        if (!includeFiles)
            continue;
        if (!extensions || extensions->contains(path::pathExtension(entry.fileName())))
            output.append(url);
    }
}

bool KVFileUtil::emptyDirectory(const QUrl &folder)
{
    if (!folder.isLocalFile())
        return false;
    const QString path = folder.toLocalFile();
    const QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                       | QDir::NoDotAndDotDot,
                                                   QDir::Name);
    for (const QString &name : names) {
        if (!removeDirectoryOrFile(path::appendingPathComponent(path, name)))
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
    return removeDirectoryOrFile(url.toLocalFile());
}

bool KVFileUtil::removeDirectoryOrFile(const QString &path)
{
    const std::optional<QString> resolved = checkDeletable(path);
    if (!resolved)
        return false;
    if (const int error = filetree::removePath(*resolved)) {
        logError(QStringLiteral("Unable to empty folder: %1, msg: %2").arg(urlText(path), filetree::errorText(error)));
        return false;
    }
    return true;
}

std::optional<qint64> KVFileUtil::readDirectoryVersion(const QString &folderPath)
{
    QFile file(path::appendingPathComponent(folderPath, u"KVInfo.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    constexpr qint64 kMaxSize = 1 << 20;
    const QByteArray data = file.read(kMaxSize);
    if (data.isEmpty())
        return std::nullopt;

    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    if (!root)
        return std::nullopt;
    std::optional<qint64> version;
    if (plist_get_node_type(root) == PLIST_DICT) {
        plist_t node = plist_dict_get_item(root, "directoryVersion");
        if (node && plist_get_node_type(node) == PLIST_UINT) {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            version = qint64(value); // negative numbers come back as their two's complement
        }
    }
    plist_free(root);
    return version;
}

bool KVFileUtil::syncSourceFolderIfNeeded(const QString &sourceFolder, const QString &destinationFolder)
{
    if (!folderExists(destinationFolder))
        mkdirAtPath(destinationFolder);
    const std::optional<qint64> sourceVersion = readDirectoryVersion(sourceFolder);
    const std::optional<qint64> installedVersion = readDirectoryVersion(destinationFolder);
    if (installedVersion && *installedVersion >= sourceVersion.value_or(0))
        return false;
    // The installed set stays until the new copy is complete.
    return copyFileOrFolder(sourceFolder, destinationFolder);
}

QUrl KVFileUtil::createTempFolder()
{
    const QString base = tempDir();
    const QString owner = path::appendingPathComponent(base, KVBundle::productId());
    if (!ensurePrivateFolder(base) || !ensurePrivateFolder(owner)) {
        logError(QStringLiteral("Temporary folder is not private: %1").arg(base));
        return {};
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString folder = path::appendingPathComponent(owner, KVStringUtil::randomAlphanumericStringWithLength(16));
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0)
            return QUrl::fromLocalFile(folder);
        if (errno != EEXIST)
            break;
    }
    logError(QStringLiteral("Unable to create a scratch folder in: %1").arg(owner));
    return {};
}

bool KVFileUtil::ensurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

void KVFileUtil::setDataDirectoryForTesting(const QString &path)
{
    Overrides &o = overrides();
    QMutexLocker lock(&o.mutex);
    o.dataDirectory = path;
}

void KVFileUtil::setTempDirectoryForTesting(const QString &path)
{
    Overrides &o = overrides();
    QMutexLocker lock(&o.mutex);
    o.tempDirectory = path;
}

} // namespace quillon
