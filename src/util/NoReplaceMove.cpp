#include "util/NoReplaceMove.h"

#include "util/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

bool sameItem(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True while the item at the name is still `expected`.
bool stillThere(int dir, const char *name, const struct stat &expected, const NoReplaceMoveCalls &calls)
{
    struct stat now;
    return calls.stat(dir, name, now) == 0 && sameItem(now, expected);
}

// Deletes our own placeholder (or link), not whatever took the name since.
// Without an unlink by handle a small window stays between the check and
// the unlink; it is as narrow as the system allows.
void removeIfStillOurs(int dir, const char *name, const struct stat &ours, int flags,
                       const NoReplaceMoveCalls &calls)
{
    if (stillThere(dir, name, ours, calls))
        ::unlinkat(dir, name, flags);
}

// Drops the new name of a linked file while the file has another name
// besides it. The count is read here, as the last look before the unlink:
// a name the file has lost since the link must not be counted.
void dropLinkUnlessLastName(int dir, const char *name, const struct stat &linked, const NoReplaceMoveCalls &calls)
{
    struct stat now;
    if (calls.stat(dir, name, now) == 0 && sameItem(now, linked) && now.st_nlink > 1)
        ::unlinkat(dir, name, 0);
}

int moveFolderWithoutFlag(int fromDir, const char *from, int toDir, const char *to,
                          const NoReplaceMoveCalls &calls)
{
    if (::mkdirat(toDir, to, 0700) != 0)
        return errno;
    struct stat placeholder;
    if (const int error = calls.stat(toDir, to, placeholder))
        return error;
    // Held open, the placeholder keeps its inode number: nothing made in
    // its place can pass for it.
    const int fd = calls.open(toDir, to, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    const UniqueFd pin(fd);
    int openError = 0;
    struct stat pinned;
    if (!pin.isValid())
        openError = -fd;
    else if (::fstat(pin.get(), &pinned) != 0)
        openError = errno;
    else if (!sameItem(pinned, placeholder))
        openError = EEXIST;
    if (openError != 0) {
        removeIfStillOurs(toDir, to, placeholder, AT_REMOVEDIR, calls);
        return openError;
    }
    const int error = calls.rename(fromDir, from, toDir, to);
    if (error == 0)
        return 0;
    if (!stillThere(toDir, to, placeholder, calls)) {
        struct stat taken;
        return calls.stat(toDir, to, taken) == 0 ? EEXIST : error;
    }
    ::unlinkat(toDir, to, AT_REMOVEDIR);
    // Some file systems refuse every rename over a folder, even an empty one
    // (a FUSE vfat mount does). A plain rename is never tried instead.
    if (error == EPERM || error == EEXIST || error == ENOTEMPTY)
        return kFolderMoveUnsafe;
    return error;
}

int moveFileWithoutFlag(int fromDir, const char *from, int toDir, const char *to, const struct stat &source,
                        const NoReplaceMoveCalls &calls)
{
    const int linkError = calls.link(fromDir, from, toDir, to);
    if (linkError == 0) {
        struct stat linked;
        if (const int error = calls.stat(toDir, to, linked))
            return error;
        // The old name goes only while it still holds the file we linked.
        if (stillThere(fromDir, from, linked, calls)) {
            // Either way the new name is a second name of the item at the
            // old one, so dropping it loses nothing.
            if (!sameItem(linked, source)) {
                dropLinkUnlessLastName(toDir, to, linked, calls);
                return ESTALE;
            }
            if (::unlinkat(fromDir, from, 0) == 0)
                return 0;
            const int error = errno;
            dropLinkUnlessLastName(toDir, to, linked, calls);
            return error;
        }
        // Another item took the old name after the link. The new name stays
        // unless the linked file still has a name besides it.
        dropLinkUnlessLastName(toDir, to, linked, calls);
        return ESTALE;
    }
    // EPERM: no hard links on this file system, or links to files of other
    // users are forbidden (protected_hardlinks).
    if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != EMLINK)
        return linkError;

    // Held open until the name is settled, so its inode number is not reused.
    const int fd = calls.open(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -fd;
    const UniqueFd pin(fd);
    struct stat placeholder;
    if (::fstat(pin.get(), &placeholder) != 0)
        return errno;
    // Replace the placeholder only while it is still ours.
    if (!stillThere(toDir, to, placeholder, calls))
        return EEXIST;
    const int error = calls.rename(fromDir, from, toDir, to);
    if (error == 0)
        return 0;
    removeIfStillOurs(toDir, to, placeholder, 0, calls);
    return error;
}

} // namespace

const NoReplaceMoveCalls &NoReplaceMoveCalls::system()
{
    static const NoReplaceMoveCalls calls{
        [](int fromDir, const char *from, int toDir, const char *to) {
            return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
        },
        [](int fromDir, const char *from, int toDir, const char *to) {
            return ::linkat(fromDir, from, toDir, to, 0) == 0 ? 0 : errno;
        },
        [](int dir, const char *name, int flags, mode_t mode) {
            const int fd = ::openat(dir, name, flags, mode);
            return fd >= 0 ? fd : -errno;
        },
        [](int dir, const char *name, struct stat &st) {
            return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
        },
    };
    return calls;
}

int moveNoReplace(const QByteArray &from, const QByteArray &to)
{
    return moveNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

int moveNoReplaceAt(int fromDir, const QByteArray &from, int toDir, const QByteArray &to)
{
    // A NUL would cut the path short and move the item somewhere else.
    if (from.contains('\0') || to.contains('\0'))
        return EILSEQ;
    if (::renameat2(fromDir, from.constData(), toDir, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    // EINVAL also means "a folder into itself"; the fallback reports that too.
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
        return moveNoReplaceWithoutFlagAt(fromDir, from, toDir, to);
    return error;
}

int moveNoReplaceWithoutFlag(const QByteArray &from, const QByteArray &to, const NoReplaceMoveCalls &calls)
{
    return moveNoReplaceWithoutFlagAt(AT_FDCWD, from, AT_FDCWD, to, calls);
}

int moveNoReplaceWithoutFlagAt(int fromDir, const QByteArray &from, int toDir, const QByteArray &to,
                               const NoReplaceMoveCalls &calls)
{
    if (from.contains('\0') || to.contains('\0'))
        return EILSEQ;
    struct stat source;
    if (const int error = calls.stat(fromDir, from.constData(), source))
        return error;
    if (S_ISDIR(source.st_mode))
        return moveFolderWithoutFlag(fromDir, from.constData(), toDir, to.constData(), calls);
    return moveFileWithoutFlag(fromDir, from.constData(), toDir, to.constData(), source, calls);
}

} // namespace quillon
