#pragma once

#include <minizip/ioapi.h>

class QIODevice;

namespace quillon {

// minizip file functions over an open QIODevice, so archives are read from
// and written to Qt files opened on descriptors of their own. Pass the
// device as the "path" of zipOpen2_64 or unzOpen2_64; the device stays open
// and owned by the caller.
class ZipDeviceIo
{
public:
    ZipDeviceIo() = delete;

    static zlib_filefunc64_def functions();
};

} // namespace quillon
