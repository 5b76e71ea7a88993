/*
 * Opens files through their encoded byte name, with flags that keep open from blocking or
 * attaching a controlling terminal. ReadOnlyFile records whether the descriptor is a regular file
 * and its size, then reads at explicit offsets with pread, so no file position is shared between
 * reads. openRegularFileForReading uses the same open and hands the descriptor to QFile only once
 * it is known to be a regular file.
 */
#include "platform/ReadOnlyFile.h"

#include "platform/FileNameCodec.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

ReadOnlyFile::ReadOnlyFile(const QString &path)
    : fd_(::open(fileNameEncode(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY))
{
    struct stat st;
    // If open or fstat fails, regular_ stays false and size_ stays 0.
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) {
        regular_ = S_ISREG(st.st_mode);
        size_ = st.st_size > 0 ? std::uint64_t(st.st_size) : 0;
    }
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ReadOnlyFile::read(void *into, std::size_t size, std::uint64_t offset) const
{
    auto *bytes = static_cast<unsigned char *>(into);
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so the loop continues until done. EINTR is retried,
    // and a return of 0 means the file ended before size bytes.
    while (done < size) {
        const ssize_t got = ::pread(fd_, bytes + done, size - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

bool openRegularFileForReading(QFile &file, const QString &path)
{
    const int fd = ::open(fileNameEncode(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    // On success QFile owns the descriptor (AutoCloseHandle); on any failure it is closed here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace quillon
