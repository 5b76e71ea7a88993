/*
 * Creates folders of empty files for benchmarks and caches each one by its name format and count.
 * Repeated calls with the same pair reuse the same files and the items already prepared from them.
 */
#include "support/BenchFolder.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace quillon::testing {

namespace {

struct Folder
{
    QTemporaryDir dir;
    FileList files;
};

} // namespace

const FileList &benchFolder(const QString &nameFormat, int count, const PrepareItem &prepare)
{
    // Each Folder is kept until the program exits, when its QTemporaryDir removes the folder from
    // disk.
    static std::map<std::pair<QString, int>, std::unique_ptr<Folder>> made;
    auto &slot = made[{nameFormat, count}];
    if (!slot) {
        slot = std::make_unique<Folder>();
        slot->files.reserve(count);
        for (int i = 0; i < count; ++i) {
            // Index 7 with the format "f%1" gives "f000007": six digits, base 10, padded with
            // zeros.
            const QString full = slot->dir.filePath(nameFormat.arg(i, 6, 10, QLatin1Char('0')));
            const int fd = ::open(QFile::encodeName(full).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
            FilePtr file = File::fromPath(full, false);
            if (prepare)
                prepare(*file);
            slot->files.append(std::move(file));
        }
    }
    return slot->files;
}

} // namespace quillon::testing
