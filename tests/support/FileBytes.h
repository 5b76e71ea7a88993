#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// Files and folders reached by the bytes of their paths, for names that are
// not UTF-8, which QFile and QDir would take for others.
namespace quillon::testing {

inline void writeBytes(const QByteArray &path, const QByteArray &content)
{
    QFile f;
    const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_TRUE(fd >= 0 && f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) << path.toStdString();
    ASSERT_EQ(f.write(content), content.size());
}

// The contents of the file at those bytes; "<none>" when nothing is there.
inline QByteArray readBytes(const QByteArray &path)
{
    QFile f;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<none>";
    return f.readAll();
}

// Every entry below the folder by its bytes, relative, sorted.
inline QList<QByteArray> treeBytes(const QByteArray &folder, const QByteArray &prefix = {})
{
    QList<QByteArray> out;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            out.append(prefix + name);
            if (entry->d_type == DT_DIR)
                out.append(treeBytes(folder + '/' + name, prefix + name + '/'));
        }
        ::closedir(dir);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace quillon::testing
