#pragma once

// Profile sets as the profile server would publish them: ZIP archives with a
// "KVInfo.plist" and profile files, written with minizip.

#include "PresetsFixture.h"

#include <QTemporaryDir>

namespace quillon::testing {

// The bytes of an archive with the entries.
inline QByteArray zipBytes(const QList<ZipEntrySpec> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("set.zip");
    EXPECT_TRUE(writeZip(path, entries));
    return readFile(path);
}

// A set of version `version` (none when negative) with one profile in a folder.
inline QByteArray profileSetBytes(qint64 version, const QByteArray &profile = "profile")
{
    QList<ZipEntrySpec> entries;
    if (version >= 0)
        entries.append({"KVInfo.plist", versionPlist(version)});
    entries.append({"Renaming/", {}, true, S_IFDIR | 0755});
    entries.append({"Renaming/Dates.qur", profile});
    return zipBytes(entries);
}

} // namespace quillon::testing
