#include "util/FileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillon::filetree {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool isResourcePath(const QString &path)
{
    return path.startsWith(u':');
}

int copyFile(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.copy(destination))
        return in.error() == QFileDevice::OpenError ? EACCES : EIO;
    if (isResourcePath(source)) {
        // Resource files are read-only; the copy belongs to the user.
        QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    return 0;
}

} // namespace

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool entryExists(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0;
}

int removeAt(int dirFd, const QString &name)
{
    const QByteArray entry = native(name);
    struct stat st;
    if (::fstatat(dirFd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dirFd, entry.constData(), 0) == 0 ? 0 : errno;

    const int fd = ::openat(dirFd, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // Collect first: the folder is changed while we walk it.
    std::vector<QByteArray> children;
    errno = 0;
    while (const dirent *child = ::readdir(dir)) {
        if (std::strcmp(child->d_name, ".") != 0 && std::strcmp(child->d_name, "..") != 0)
            children.emplace_back(child->d_name);
    }
    int error = errno;
    for (const QByteArray &child : children) {
        if (error)
            break;
        error = removeAt(fd, QFile::decodeName(child));
    }
    ::closedir(dir);
    if (error)
        return error;
    return ::unlinkat(dirFd, entry.constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int removePath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0 || slash == path.size() - 1)
        return EINVAL;
    const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash);
    const int fd = ::open(native(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = removeAt(fd, path.mid(slash + 1));
    ::close(fd);
    return error;
}

int copyTree(const QString &source, const QString &destination)
{
    if (!isResourcePath(source)) {
        struct stat st;
        if (::lstat(native(source).constData(), &st) != 0)
            return errno;
        if (S_ISLNK(st.st_mode)) {
            QByteArray target(PATH_MAX, '\0');
            const ssize_t n = ::readlink(native(source).constData(), target.data(), target.size());
            if (n < 0)
                return errno;
            target.truncate(n);
            return ::symlink(target.constData(), native(destination).constData()) == 0 ? 0 : errno;
        }
        if (S_ISREG(st.st_mode))
            return copyFile(source, destination);
        if (!S_ISDIR(st.st_mode))
            return ENOTSUP;
    } else {
        const QFileInfo info(source);
        if (!info.exists())
            return ENOENT;
        if (!info.isDir())
            return copyFile(source, destination);
    }

    if (::mkdir(native(destination).constData(), 0700) != 0)
        return errno;
    const QDir folder(source);
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                   | QDir::NoDotAndDotDot,
                                               QDir::Name);
    for (const QString &name : names) {
        if (const int error = copyTree(source + u'/' + name, destination + u'/' + name))
            return error;
    }
    // The folder keeps the source's permissions once it is filled.
    if (!isResourcePath(source)) {
        struct stat st;
        if (::stat(native(source).constData(), &st) == 0)
            ::chmod(native(destination).constData(), (st.st_mode & 07777) | S_IRWXU);
    } else {
        ::chmod(native(destination).constData(), 0755);
    }
    return 0;
}

QString makeUniqueFolder(const QString &prefix)
{
    QByteArray pattern = native(prefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return {};
    return QFile::decodeName(pattern);
}

} // namespace quillon::filetree
