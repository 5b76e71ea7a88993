/*
 * Lays out files, folders and symbolic links inside a QTemporaryDir. Each helper first creates any
 * missing parent folders and answers the full path, even when the write or the link fails.
 */
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillon::testing {

TempTree::TempTree() = default;

QString TempTree::path(const QString &relative) const
{
    return dir_.filePath(relative);
}

QString TempTree::file(const QString &relative, const QByteArray &contents)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly))
        f.write(contents);
    return full;
}

QString TempTree::folder(const QString &relative)
{
    const QString full = path(relative);
    QDir().mkpath(full);
    return full;
}

QString TempTree::symlink(const QString &relative, const QString &target)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    // QFile::link takes the link's target first and the new link's own path second.
    QFile::link(target, full);
    return full;
}

} // namespace quillon::testing
