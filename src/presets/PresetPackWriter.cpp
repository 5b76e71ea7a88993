#include "presets/PresetPackWriter.h"

#include "platform/PathUtil.h"
#include "presets/ZipDeviceIo.h"
#include "util/ErrorLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <minizip/zip.h>

#include <sys/stat.h>

namespace quillon {

namespace {

constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr int kVersionMadeByUnix = (3 << 8) | 20;
constexpr qint64 kChunk = 64 * 1024;

zip_fileinfo entryInfo(const QFileInfo &file)
{
    zip_fileinfo info{};
    // ZIP dates are local times from 1980 on.
    QDateTime modified = file.lastModified().toLocalTime();
    if (!modified.isValid() || modified.date().year() < 1980)
        modified = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    info.tmz_date.tm_year = uInt(modified.date().year());
    info.tmz_date.tm_mon = uInt(modified.date().month() - 1);
    info.tmz_date.tm_mday = uInt(modified.date().day());
    info.tmz_date.tm_hour = uInt(modified.time().hour());
    info.tmz_date.tm_min = uInt(modified.time().minute());
    info.tmz_date.tm_sec = uInt(modified.time().second());

    mode_t mode = 0644;
    struct stat st;
    if (::stat(QFile::encodeName(file.filePath()).constData(), &st) == 0)
        mode = st.st_mode & 0777;
    info.external_fa = uLong(S_IFREG | mode) << 16;
    return info;
}

bool addFile(zipFile zip, const QString &path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        logError(QStringLiteral("Unable to read %1 for a Presets pack: %2").arg(path, source.errorString()));
        return false;
    }
    const QByteArray name = path::lastPathComponent(path).toUtf8();
    const zip_fileinfo info = entryInfo(QFileInfo(path));
    if (zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                0, kVersionMadeByUnix, kUtf8NameFlag, 0)
        != ZIP_OK)
        return false;
    bool ok = true;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    while (ok) {
        const qint64 n = source.read(buffer.data(), kChunk);
        if (n < 0) {
            logError(QStringLiteral("Unable to read %1 for a Presets pack: %2").arg(path, source.errorString()));
            ok = false;
        }
        if (n <= 0)
            break;
        ok = zipWriteInFileInZip(zip, buffer.constData(), unsigned(n)) == ZIP_OK;
    }
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

} // namespace

bool PresetPackWriter::writePack(const QStringList &files, const QString &packPath)
{
    QSaveFile out(packPath);
    if (!out.open(QIODevice::WriteOnly)) {
        logError(QStringLiteral("Unable to write Presets pack %1: %2").arg(packPath, out.errorString()));
        return false;
    }
    zlib_filefunc64_def io = ZipDeviceIo::functions();
    zipFile zip = zipOpen2_64(&out, APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip) {
        out.cancelWriting();
        return false;
    }
    bool ok = true;
    for (const QString &file : files) {
        if (!(ok = addFile(zip, file)))
            break;
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        logError(QStringLiteral("Unable to write Presets pack %1: %2").arg(packPath, out.errorString()));
        return false;
    }
    return true;
}

} // namespace quillon
