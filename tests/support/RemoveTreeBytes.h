#pragma once

#include <QFile>
#include <QString>

#include <ftw.h>
#include <stdio.h>

namespace quillon::testing {

// Removes what a folder holds by the bytes of the names, which QDir cannot
// do for a name that is not UTF-8; the folder itself stays.
inline void removeTreeContentsByBytes(const QString &folder)
{
    const QByteArray top = QFile::encodeName(folder);
    ::nftw(top.constData(), [](const char *path, const struct stat *, int, struct FTW *at) {
        if (at->level > 0)
            ::remove(path);
        return 0;
    }, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace quillon::testing
