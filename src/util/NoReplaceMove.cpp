#include "util/NoReplaceMove.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

int moveNoReplace(const QByteArray &from, const QByteArray &to)
{
    // A NUL would cut the path short and move the item somewhere else.
    if (from.contains('\0') || to.contains('\0'))
        return EILSEQ;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    // EINVAL also means "a folder into itself"; the fallback reports that too.
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
        return moveNoReplaceWithoutFlag(from, to);
    return error;
}

int moveNoReplaceWithoutFlag(const QByteArray &from, const QByteArray &to)
{
    struct stat info;
    if (::lstat(from.constData(), &info) != 0)
        return errno;

    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(to.constData(), 0700) != 0)
            return errno;
        if (::rename(from.constData(), to.constData()) == 0)
            return 0;
        const int error = errno;
        ::rmdir(to.constData());
        return error;
    }

    if (::link(from.constData(), to.constData()) == 0) {
        if (::unlink(from.constData()) == 0)
            return 0;
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    const int linkError = errno;
    // EPERM: no hard links on this file system, or links to files of other
    // users are forbidden (protected_hardlinks).
    if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != EMLINK)
        return linkError;
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    if (::rename(from.constData(), to.constData()) == 0)
        return 0;
    const int error = errno;
    ::unlink(to.constData());
    return error;
}

} // namespace quillon
