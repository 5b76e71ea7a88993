/*
 * Helpers for tests of the per-user data and temporary folders: writing and reading files, writing
 * a folder's directory-version plist, and listing a tree. DataFoldersTest points KVFileUtil at
 * folders inside a fresh temporary root in SetUp and resets both overrides in TearDown, so each
 * test starts with its own folders and none leaks into the next.
 */
#pragma once

#include "util/KVFileUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace quillon::testing {

inline void writeFile(const QString &path, const QByteArray &content = "x")
{
    // Missing parent folders are made first, so a nested path can be written in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT in a void helper only returns from the helper, so the calling test goes on unless it
    // checks for fatal failures.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A folder's "KVInfo.plist" that holds its directory version.
inline QByteArray versionPlist(qint64 version)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<plist version=\"1.0\"><dict><key>directoryVersion</key>"
                          "<integer>%1</integer></dict></plist>\n")
        .arg(version)
        .toUtf8();
}

inline void writeVersion(const QString &folder, qint64 version)
{
    writeFile(folder + "/KVInfo.plist", versionPlist(version));
}

// Every entry below the folder, relative, sorted; hidden ones included.
inline QStringList tree(const QString &folder)
{
    QStringList out;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &e : entries) {
        out << e.fileName();
        // Links to folders are listed but not entered, so a link cycle cannot recurse forever; a
        // folder's children follow it as "dir/child".
        if (e.isDir() && !e.isSymLink()) {
            for (const QString &child : tree(e.filePath()))
                out << e.fileName() + "/" + child;
        }
    }
    return out;
}

// The per-user data folder and the temporary folder in a temporary root,
// beside a folder outside both.
class DataFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        data = root.path() + "/data";
        temp = root.path() + "/tmp";
        outside = root.path() + "/outside";
        QDir().mkpath(data);
        QDir().mkpath(outside);
        // Only data and outside exist on disk at this point; the temp path is set but not created.
        KVFileUtil::setDataDirectoryForTesting(data);
        KVFileUtil::setTempDirectoryForTesting(temp);
    }
    void TearDown() override
    {
        // Both overrides are reset after each test.
        KVFileUtil::setDataDirectoryForTesting({});
        KVFileUtil::setTempDirectoryForTesting({});
    }

    QTemporaryDir root;
    QString data, temp, outside;
};

} // namespace quillon::testing
