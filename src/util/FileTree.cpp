/*
 * Performs file work at the level of POSIX descriptors and raw name bytes, converting paths with
 * fileNameEncode and fileNameDecode. Most calls return 0 or a positive errno, while
 * openFolderBeneath and the internal open helpers return a descriptor or a negative errno. Folders
 * are opened relative to a descriptor without following links, so a walk below a root cannot leave
 * it through a link. Tree removal and copying work by name inside an open folder. Two atomics let
 * tests force the per-component walk and replace the mode call, and each is read at the moment of
 * use.
 */
#include "util/FileTree.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "platform/ReadOnlyFile.h"
#include "util/KVStringUtil.h"
#include "util/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace quillon::filetree {

namespace {

// O_DIRECTORY refuses anything but a folder, and O_NOFOLLOW refuses a link as the last name, so a
// link swapped in is never entered.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// When true, openFolderBeneath skips openat2 and walks name by name. It is set only through
// setPerComponentWalkForTesting.
std::atomic<bool> perComponentWalk{false};
// Null means plain fchmod. Tests can put another call here to act like file systems without
// permissions.
std::atomic<ModeCall> modeCall{nullptr};

QByteArray native(const QString &path)
{
    return fileNameEncode(path);
}

// Two stat results name the same item when both device and inode match, whatever path reached
// them.
bool sameItem(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens one folder below `dirFd`. O_NOFOLLOW with O_DIRECTORY reports a
// link as "not a folder"; tell it apart so callers can see a link was met.
int openChildFolder(int dirFd, const char *name)
{
    const int fd = ::openat(dirFd, name, kFolderFlags);
    if (fd >= 0)
        return fd;
    // A negative errno lets one int carry either a descriptor or an error. For example, a missing
    // name gives -ENOENT.
    int error = errno;
    struct stat st;
    if (error == ENOTDIR && ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        error = ELOOP;
    return -error;
}

int openWithOpenat2(int rootFd, const QByteArray &relative)
{
    open_how how{};
    // Without O_NOFOLLOW: with it, a link at the end reports "not a folder"
    // rather than the ELOOP that RESOLVE_NO_SYMLINKS gives.
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // RESOLVE_BENEATH fails any step that would leave rootFd, and RESOLVE_NO_SYMLINKS fails at any
    // link along the way.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, rootFd, relative.constData(), &how, sizeof how);
    // Returns the descriptor or -errno, the same convention as openChildFolder.
    return fd >= 0 ? int(fd) : -errno;
}

int openPerComponent(int rootFd, const QList<QByteArray> &components)
{
    // Callers pass at least one component. With none, the loop never runs and -1 comes back.
    int current = -1;
    for (const QByteArray &component : components) {
        // The first name is opened below rootFd and each later one below the folder just opened.
        // rootFd itself is never closed here.
        const int fd = openChildFolder(current >= 0 ? current : rootFd, component.constData());
        // The parent is closed only after the child's open has been tried, so at most two
        // descriptors are held at once and a failure leaves none open.
        if (current >= 0)
            ::close(current);
        if (fd < 0)
            return fd;
        current = fd;
    }
    return current;
}

// Every name in the folder but "." and "..", read through a fresh handle so
// the caller's own handle stays as it is.
int listNames(int fd, std::vector<QByteArray> &names)
{
    // fdopendir takes over the descriptor it is given and readdir moves that descriptor's offset,
    // hence the separate descriptor opened through ".".
    const int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return errno;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        const int error = errno;
        ::close(copy);
        return error;
    }
    // readdir returns null both at the end and on an error. Clearing errno first lets the check
    // after the loop tell the two apart, with 0 meaning a full listing.
    errno = 0;
    while (const dirent *child = ::readdir(dir)) {
        if (std::strcmp(child->d_name, ".") != 0 && std::strcmp(child->d_name, "..") != 0)
            names.emplace_back(child->d_name);
    }
    // Names read before an error stay appended to names, and the caller also gets the errno.
    const int error = errno;
    ::closedir(dir);
    return error;
}

// One folder on the way down: its name in the folder above, its identity,
// and its contents as read when it was entered.
struct Level
{
    QByteArray name;
    // Compared with the folder reopened through ".." on the way back up.
    struct stat identity;
    // Listed once on entry. An item created later is not visited, so removing this folder would
    // then report ENOTEMPTY.
    std::vector<QByteArray> children;
    size_t next = 0;
};

// Only the folder being emptied is open. Going up reopens the folder above
// through ".." and checks it is the one we came down from, so the depth of
// the tree costs memory, never descriptors.
int removeFolderTree(int baseFd, const QByteArray &name)
{
    // This function returns a positive errno, unlike openChildFolder, so the negative value is
    // flipped here and below.
    UniqueFd current(openChildFolder(baseFd, name.constData()));
    if (!current.isValid())
        return -current.get();
    std::vector<Level> levels;
    // Records the folder now held in current, with its identity and child names, as a new level.
    const auto enter = [&](const QByteArray &entered) -> int {
        Level level;
        level.name = entered;
        if (::fstat(current.get(), &level.identity) != 0)
            return errno;
        if (const int error = listNames(current.get(), level.children))
            return error;
        levels.push_back(std::move(level));
        return 0;
    };
    if (const int error = enter(name))
        return error;

    while (true) {
        // This reference stays valid only until enter pushes another level.
        Level &level = levels.back();
        if (level.next < level.children.size()) {
            // next is advanced before the child is handled, so each child is taken once, even when
            // it is skipped.
            const QByteArray child = level.children[level.next++];
            struct stat st;
            if (::fstatat(current.get(), child.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // A child removed by someone else since the listing is not an error.
                if (errno == ENOENT)
                    continue; // gone already
                return errno;
            }
            // Anything but a folder, links included, is unlinked by name. A link's target is never
            // touched.
            if (!S_ISDIR(st.st_mode)) {
                if (::unlinkat(current.get(), child.constData(), 0) != 0 && errno != ENOENT)
                    return errno;
                continue;
            }
            // If a link has replaced the folder since the fstatat call, this fails with ELOOP
            // instead of entering it.
            const int fd = openChildFolder(current.get(), child.constData());
            if (fd < 0)
                return -fd;
            // The parent's descriptor is given up here, and the way back is through "..".
            current.reset(fd);
            if (const int error = enter(child))
                return error;
            continue;
        }
        // Back at the starting folder with every child handled: leave the loop and remove the
        // folder itself from baseFd.
        if (levels.size() == 1)
            break;
        // Copied before pop_back destroys the level that holds it.
        const QByteArray emptied = level.name;
        levels.pop_back();
        const int parent = ::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0)
            return errno;
        current.reset(parent);
        struct stat st;
        if (::fstat(current.get(), &st) != 0)
            return errno;
        if (!sameItem(st, levels.back().identity))
            return ESTALE; // the tree was moved while we were inside it
        // Removes the now-empty folder from its parent. ENOENT counts as done.
        if (::unlinkat(current.get(), emptied.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            return errno;
    }
    // Example: removing "a" that holds b/f enters a, then b, unlinks f, climbs back to a through
    // "..", checks its identity, removes b, then closes a here and removes it from baseFd.
    current.reset();
    return ::unlinkat(baseFd, name.constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

// Sets the mode of an item the copy has just created. Where the file system
// keeps no permissions (a FUSE vfat mount answers ENOSYS, an in-kernel one
// EPERM) the item keeps what it has.
int setModeOfNewItem(int fd, mode_t mode)
{
    // Loaded once, so this call uses one hook throughout.
    const ModeCall call = modeCall;
    const int error = call ? call(fd, mode) : (::fchmod(fd, mode) == 0 ? 0 : errno);
    if (error == ENOSYS || error == EOPNOTSUPP || error == EPERM)
        return 0;
    return error;
}

int writeAll(int fd, const char *data, qint64 size)
{
    // A short write moves the pointer forward. For example, 10 bytes with a write of 4 leave 6 for
    // the next round, and EINTR retries the same write.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

int copyFileAt(const QString &source, int dirFd, const QByteArray &name, mode_t mode)
{
    QFile in;
    if (isResourcePath(source)) {
        in.setFileName(source);
        if (!in.open(QIODevice::ReadOnly))
            return EACCES;
    } else {
        // errno is cleared first, so a failure for which openRegularFileForReading sets no errno
        // comes back as EACCES.
        errno = 0;
        if (!openRegularFileForReading(in, source))
            return errno ? errno : EACCES;
    }
    // O_EXCL never overwrites an existing name, and O_NOFOLLOW refuses a link there. The file
    // stays 0600 until its final mode is set after the data is written.
    UniqueFd out(::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.isValid())
        return errno;
    // Copied through one 256 KiB buffer. A read error maps to EIO.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    while (true) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return EIO;
        if (n == 0)
            break;
        if (const int error = writeAll(out.get(), buffer.constData(), n))
            return error;
    }
    // On any error here or above, the partly written file is not removed by this function.
    if (const int error = setModeOfNewItem(out.get(), mode))
        return error;
    // A delayed write error shows only when the file is closed.
    const int fd = out.get();
    // Released so that UniqueFd does not close the descriptor again.
    out.release();
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool entryExists(const QString &path)
{
    struct stat st;
    // Uses lstat, so a dangling link still counts as existing.
    return ::lstat(native(path).constData(), &st) == 0;
}

int folderNames(const QString &path, std::vector<QByteArray> &names)
{
    const UniqueFd folder(::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        return errno;
    std::vector<QByteArray> listed;
    if (const int error = listNames(folder.get(), listed))
        return error;
    // names is replaced only on success. On failure the caller's vector is left as it was.
    names = std::move(listed);
    return 0;
}

int forEachVisibleEntry(const QString &folderPath, const EntryVisit &visit)
{
    std::vector<QByteArray> names;
    if (const int error = folderNames(folderPath, names))
        return error;
    for (const QByteArray &name : names) {
        // Names starting with a dot are skipped. The rest come in readdir order, unsorted.
        if (name.startsWith('.'))
            continue;
        const QString entryName = fileNameDecode(name);
        const QString entryPath = path::appendingPathComponent(folderPath, entryName);
        struct stat st;
        // An entry that is gone or unreadable between listing and lstat is skipped without notice,
        // and the function still returns 0.
        if (::lstat(fileNameEncode(entryPath).constData(), &st) != 0)
            continue;
        visit(entryName, entryPath, st);
    }
    return 0;
}

QString canonicalPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    char resolved[PATH_MAX];
    // realpath resolves links and needs every part of the path to exist. A failure gives an empty
    // string, as empty input does.
    if (!::realpath(native(path).constData(), resolved))
        return {};
    return fileNameDecode(resolved);
}

int makePath(const QString &path)
{
    const QByteArray bytes = native(path);
    if (bytes.isEmpty())
        return ENOENT;
    // Each missing folder on the way, from the top down.
    for (qsizetype slash = bytes.indexOf('/', 1); ; slash = bytes.indexOf('/', slash + 1)) {
        // Starting the search at index 1 skips a leading slash. For "/a/b" the prefixes are "/a"
        // and then "/a/b".
        const QByteArray prefix = slash < 0 ? bytes : bytes.left(slash);
        // EEXIST is accepted for every prefix, even one that is a file, so the stat below checks
        // that the full path is a folder.
        if (::mkdir(prefix.constData(), 0777) != 0 && errno != EEXIST)
            return errno;
        if (slash < 0)
            break;
    }
    struct stat st;
    if (::stat(bytes.constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int writeFileAtomicallyWith(const QString &path, const std::function<int(int fd)> &write)
{
    const QByteArray bytes = native(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    // A path with no slash lives in ".", one like "/x" lives in "/", and any other lives in the
    // part before the last slash.
    const QByteArray folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : bytes.left(slash);
    const QByteArray name = bytes.mid(slash + 1);
    // A trailing slash, "." or ".." leaves no file name, so such a path is refused before any
    // folder is opened.
    if (name.isEmpty() || name == "." || name == "..")
        return EISDIR;
    const UniqueFd folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        return errno;
    struct stat existing;
    // The check does not follow links, so an existing link is replaced by the new file itself and
    // never written through.
    const bool replacing = ::fstatat(folder.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && S_ISDIR(existing.st_mode))
        return EISDIR;

    QByteArray aside;
    UniqueFd out;
    for (int attempt = 0; attempt < 100 && !out.isValid(); ++attempt) {
        // The temporary name is hidden and sits in the same folder, so the rename below stays
        // within one file system. At most 64 bytes of the name are kept, and 6 random characters
        // tell attempts apart.
        aside = '.' + name.left(64) + ".new-" + KVStringUtil::randomAlphanumericStringWithLength(6).toLatin1();
        // O_EXCL makes a name clash fail with EEXIST, which retries with new random characters up
        // to 100 times. Any other error ends the call.
        out.reset(::openat(folder.get(), aside.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!out.isValid() && errno != EEXIST)
            return errno;
    }
    if (!out.isValid())
        return EEXIST;
    // A file that is replaced keeps its permissions.
    int error = write(out.get());
    // Only a regular file passes its permission bits on. Otherwise the new file keeps the 0666 it
    // was created with, less the umask.
    if (!error && replacing && S_ISREG(existing.st_mode))
        error = setModeOfNewItem(out.get(), existing.st_mode & 07777);
    // The data reaches the disk before the rename points the name at it.
    if (!error && ::fsync(out.get()) != 0)
        error = errno;
    const int fd = out.release();
    if (::close(fd) != 0 && !error)
        error = errno;
    // renameat puts the new file under the name in one step, replacing any existing file or link.
    if (!error && ::renameat(folder.get(), aside.constData(), folder.get(), name.constData()) != 0)
        error = errno;
    // On any failure the temporary file is removed and the original is left untouched.
    if (error)
        ::unlinkat(folder.get(), aside.constData(), 0);
    return error;
}

int writeFileAtomically(const QString &path, const QByteArray &data)
{
    return writeFileAtomicallyWith(path, [&data](int fd) { return writeAll(fd, data.constData(), data.size()); });
}

void setPerComponentWalkForTesting(bool perComponent)
{
    perComponentWalk = perComponent;
}

void setModeCallForTesting(ModeCall call)
{
    modeCall = call;
}

int openFolderBeneath(int rootFd, const QString &relative)
{
    const QByteArray path = native(relative);
    // Absolute paths and embedded NULs are refused with -EXDEV, as are "." and ".." components
    // below.
    if (path.startsWith('/') || path.contains('\0'))
        return -EXDEV;
    QList<QByteArray> components;
    for (const QByteArray &component : path.split('/')) {
        // Empty segments from doubled or trailing slashes are dropped, so "a//b/" walks a, then b.
        if (component.isEmpty())
            continue;
        if (component == "." || component == "..")
            return -EXDEV;
        components.append(component);
    }
    // An empty relative path opens a new descriptor on rootFd itself.
    if (components.isEmpty()) {
        const int fd = ::openat(rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return fd >= 0 ? fd : -errno;
    }
    if (!perComponentWalk) {
        // openat2 checks the whole path in one call. The per-component walk below refuses links
        // and ".." one name at a time instead.
        const int fd = openWithOpenat2(rootFd, components.join('/'));
        // Anything but "no such call" (or a filter refusing it) is the answer.
        if (fd >= 0 || (fd != -ENOSYS && fd != -EPERM && fd != -E2BIG && fd != -EINVAL))
            return fd;
    }
    return openPerComponent(rootFd, components);
}

int removeAt(int dirFd, const QByteArray &name)
{
    struct stat st;
    // A link is treated as a file here, so the link itself is removed, not its target.
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dirFd, name.constData(), 0) == 0 ? 0 : errno;
    return removeFolderTree(dirFd, name);
}

// Copies source to name inside dirFd, descending into folders. Returns 0 or a positive errno,
// stops at the first error and leaves what was already copied.
int copyTreeAt(const QString &source, int dirFd, const QByteArray &name)
{
    mode_t folderMode = 0755;
    if (!isResourcePath(source)) {
        struct stat st;
        if (::lstat(native(source).constData(), &st) != 0)
            return errno;
        // A link is recreated with the same target text, not followed.
        if (S_ISLNK(st.st_mode)) {
            QByteArray target(PATH_MAX, '\0');
            // readlink adds no terminating NUL, so the buffer is cut to the n bytes it returned.
            const ssize_t n = ::readlink(native(source).constData(), target.data(), target.size());
            if (n < 0)
                return errno;
            target.truncate(n);
            return ::symlinkat(target.constData(), dirFd, name.constData()) == 0 ? 0 : errno;
        }
        // Regular files keep their 0777 bits, and set-id and sticky bits are dropped.
        if (S_ISREG(st.st_mode))
            return copyFileAt(source, dirFd, name, st.st_mode & 0777);
        if (!S_ISDIR(st.st_mode))
            return ENOTSUP;
        // The folder keeps the source's permissions, and stays ours to change.
        folderMode = (st.st_mode & 07777) | S_IRWXU;
    } else {
        const QFileInfo info(source);
        if (!info.exists())
            return ENOENT;
        // Resource files are read-only; the copy belongs to the user.
        if (!info.isDir())
            return copyFileAt(source, dirFd, name, 0644);
    }

    // Made 0700 so the children can be written even when the source folder is read-only. Its own
    // mode is set last.
    if (::mkdirat(dirFd, name.constData(), 0700) != 0)
        return errno;
    const int fd = openChildFolder(dirFd, name.constData());
    if (fd < 0)
        return -fd;
    UniqueFd folder(fd);
    std::vector<QByteArray> names;
    if (isResourcePath(source)) {
        // Resource names are Qt's own text, never stray bytes.
        const QStringList entries = QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                               | QDir::NoDotAndDotDot,
                                                           QDir::Name);
        for (const QString &child : entries)
            names.push_back(native(child));
    } else {
        if (const int error = folderNames(source, names))
            return error;
        // Sorted so the copy order does not depend on the directory's own order.
        std::sort(names.begin(), names.end());
    }
    for (const QByteArray &child : names) {
        // Recursion depth, and with it the number of open folder descriptors, grows with the depth
        // of the source tree.
        if (const int error = copyTreeAt(source + u'/' + fileNameDecode(child), folder.get(), child))
            return error;
    }
    return setModeOfNewItem(folder.get(), folderMode);
}

QByteArray makeUniqueFolderAt(int dirFd, const QByteArray &prefix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name is the prefix plus 6 random alphanumerics. A clash retries up to 100 times, any
        // other error stops at once, and either way an empty result means failure.
        const QByteArray name = prefix + KVStringUtil::randomAlphanumericStringWithLength(6).toLatin1();
        if (::mkdirat(dirFd, name.constData(), 0700) == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    return {};
}

bool isResourcePath(const QString &path)
{
    return path.startsWith(u':');
}

} // namespace quillon::filetree
