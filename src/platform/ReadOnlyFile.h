#pragma once

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace quillon {

// A file opened for positioned reads only. Opening never blocks (a FIFO or
// a device opens at once); regular-file checks are the caller's.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool isRegular() const { return regular_; }
    std::uint64_t size() const { return size_; }

    // Reads exactly size bytes at offset; false on an error or a short file.
    bool read(void *into, std::size_t size, std::uint64_t offset) const;

private:
    int fd_ = -1;
    bool regular_ = false;
    std::uint64_t size_ = 0;
};

// Opens a regular file into `file` for reading, reaching the path by its
// bytes (QFile's own open turns a name that is not UTF-8 into another one).
// False, and `file` left closed, for anything else.
bool openRegularFileForReading(QFile &file, const QString &path);

} // namespace quillon
