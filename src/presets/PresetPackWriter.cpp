/*
 * Builds a ZIP pack of preset files with minizip, writing through a QFile on the descriptor that
 * filetree::writeFileAtomicallyWith supplies. Each file becomes a deflated entry named by its last
 * path component, carrying its modification time and Unix permission bits, and is copied in 64 KiB
 * reads. All names are checked before anything is written, and a failure comes back from the
 * writer as an errno code that is turned into one log line.
 */
#include "presets/PresetPackWriter.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "platform/ReadOnlyFile.h"
#include "presets/ZipDeviceIo.h"
#include "util/ErrorLog.h"
#include "util/FileTree.h"

#include <QDateTime>
#include <QFile>

#include <minizip/zip.h>

#include <cerrno>
#include <sys/stat.h>

namespace quillon {

namespace {

// Bit 11 of the ZIP general purpose flags marks an entry name as UTF-8.
constexpr uLong kUtf8NameFlag = 1u << 11;
// Version made by: the Unix host (3) in the high byte and ZIP version 2.0 in the low byte.
constexpr int kVersionMadeByUnix = (3 << 8) | 20;
constexpr qint64 kChunk = 64 * 1024;

zip_fileinfo entryInfo(const struct stat &st)
{
    zip_fileinfo info{};
    // ZIP dates are local times from 1980 on.
    QDateTime modified = QDateTime::fromSecsSinceEpoch(qint64(st.st_mtime)).toLocalTime();
    // A time before 1980, or one that cannot be converted, becomes 1 January 1980 at midnight.
    if (!modified.isValid() || modified.date().year() < 1980)
        modified = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    info.tmz_date.tm_year = uInt(modified.date().year());
    info.tmz_date.tm_mon = uInt(modified.date().month() - 1);
    info.tmz_date.tm_mday = uInt(modified.date().day());
    info.tmz_date.tm_hour = uInt(modified.time().hour());
    info.tmz_date.tm_min = uInt(modified.time().minute());
    info.tmz_date.tm_sec = uInt(modified.time().second());
    // The file type and permission bits sit in the high 16 bits; a mode of 0644 gives (0100000 |
    // 0644) << 16.
    info.external_fa = uLong(S_IFREG | (st.st_mode & 0777)) << 16;
    return info;
}

bool addFile(zipFile zip, const QString &path)
{
    QFile source;
    struct stat st;
    // fstat on the opened handle gives the mode and time of the very file being read.
    if (!openRegularFileForReading(source, path) || ::fstat(source.handle(), &st) != 0) {
        logError(QStringLiteral("Unable to read %1 for a Presets pack").arg(fileNameForDisplay(path)));
        return false;
    }
    // The name's own bytes; flagged as UTF-8 only when they are.
    const QString fileName = path::lastPathComponent(path);
    const QByteArray name = fileNameEncode(fileName);
    const uLong flags = fileNameHasEscapes(fileName) ? 0 : kUtf8NameFlag;
    const zip_fileinfo info = entryInfo(st);
    // Negative window bits make minizip write raw deflate data, the form a ZIP entry holds.
    if (zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                0, kVersionMadeByUnix, flags, 0)
        != ZIP_OK)
        return false;
    bool ok = true;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    while (ok) {
        const qint64 n = source.read(buffer.data(), kChunk);
        if (n < 0) {
            logError(QStringLiteral("Unable to read %1 for a Presets pack: %2")
                         .arg(fileNameForDisplay(path), source.errorString()));
            ok = false;
        }
        if (n <= 0)
            break;
        ok = zipWriteInFileInZip(zip, buffer.constData(), unsigned(n)) == ZIP_OK;
    }
    // The entry is closed even after a failed read or write, so that the archive itself can still
    // be closed.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

} // namespace

bool PresetPackWriter::writePack(const QStringList &files, const QString &packPath)
{
    const QString shown = fileNameForDisplay(packPath);
    if (!fileNameIsFaithful(packPath)) {
        logError(QStringLiteral("Unable to write Presets pack %1: its name is not valid UTF-8").arg(shown));
        return false;
    }
    for (const QString &file : files) {
        if (!fileNameIsFaithful(file)) {
            logError(QStringLiteral("Unable to read %1 for a Presets pack: its name is not valid UTF-8")
                         .arg(fileNameForDisplay(file)));
            return false;
        }
    }
    bool readFailed = false;
    const int error = filetree::writeFileAtomicallyWith(packPath, [&](int fd) {
        QFile out;
        // DontCloseHandle leaves the descriptor to writeFileAtomicallyWith, which supplied it.
        if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return EIO;
        zlib_filefunc64_def io = ZipDeviceIo::functions();
        zipFile zip = zipOpen2_64(&out, APPEND_STATUS_CREATE, nullptr, &io);
        if (!zip)
            return EIO;
        bool ok = true;
        for (const QString &file : files) {
            if (!(ok = addFile(zip, file))) {
                readFailed = true;
                break;
            }
        }
        // zipClose runs even after a failed entry, so minizip's handle is always released.
        ok = zipClose(zip, nullptr) == ZIP_OK && ok;
        if (!ok)
            return EIO;
        if (!out.flush())
            return out.error() == QFileDevice::ResourceError ? ENOSPC : EIO;
        return 0;
    });
    // readFailed keeps this message for failures outside adding the files.
    if (error && !readFailed)
        logError(QStringLiteral("Unable to write Presets pack %1: %2").arg(shown, filetree::errorText(error)));
    return error == 0;
}

} // namespace quillon
