/*
 * Adapts minizip's 64-bit file-function table to a QIODevice that the caller has already opened.
 * The device pointer goes in as the "filename" of the open call and comes back as the stream
 * handle that every other callback receives. Reads, writes, position and seeks go straight to the
 * device. Close and error queries do nothing, so the device's lifetime stays with the caller.
 */
#include "presets/ZipDeviceIo.h"

#include <QIODevice>

#include <limits>

namespace quillon {

namespace {

QIODevice *device(voidpf stream)
{
    return static_cast<QIODevice *>(stream);
}

voidpf ZCALLBACK openDevice(voidpf, const void *filename, int)
{
    // The mode flags are ignored. A null or closed device yields a null stream.
    auto *d = static_cast<QIODevice *>(const_cast<void *>(filename));
    return d && d->isOpen() ? d : nullptr;
}

uLong ZCALLBACK readDevice(voidpf, voidpf stream, void *buffer, uLong size)
{
    const qint64 n = device(stream)->read(static_cast<char *>(buffer), qint64(size));
    // A device read error (-1) is reported as zero bytes read.
    return n < 0 ? 0 : uLong(n);
}

uLong ZCALLBACK writeDevice(voidpf, voidpf stream, const void *buffer, uLong size)
{
    const qint64 n = device(stream)->write(static_cast<const char *>(buffer), qint64(size));
    // As with reads, a failed write reports zero bytes written.
    return n < 0 ? 0 : uLong(n);
}

ZPOS64_T ZCALLBACK tellDevice(voidpf, voidpf stream)
{
    const qint64 pos = device(stream)->pos();
    // An unknown position is reported as the largest ZPOS64_T value.
    return pos < 0 ? std::numeric_limits<ZPOS64_T>::max() : ZPOS64_T(pos);
}

long ZCALLBACK seekDevice(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    QIODevice *d = device(stream);
    // Offsets beyond qint64 cannot be expressed to the device, so they fail before any arithmetic.
    if (offset > ZPOS64_T(std::numeric_limits<qint64>::max()))
        return -1;
    qint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = d->pos();
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = d->size();
        break;
    default:
        return -1;
    }
    const qint64 target = base + qint64(offset);
    // A target below the base marks an addition that overflowed.
    if (target < base)
        return -1;
    return d->seek(target) ? 0 : -1;
}

// Closing is left to the owner, so the device stays open after minizip closes the archive.
int ZCALLBACK closeDevice(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK deviceError(voidpf, voidpf)
{
    return 0;
}

} // namespace

zlib_filefunc64_def ZipDeviceIo::functions()
{
    zlib_filefunc64_def f{};
    f.zopen64_file = openDevice;
    f.zread_file = readDevice;
    f.zwrite_file = writeDevice;
    f.ztell64_file = tellDevice;
    f.zseek64_file = seekDevice;
    f.zclose_file = closeDevice;
    f.zerror_file = deviceError;
    f.opaque = nullptr;
    return f;
}

} // namespace quillon
