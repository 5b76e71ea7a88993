#pragma once

#include "engine/File.h"
#include "platform/PathUtil.h"

#include <QDirIterator>
#include <QFile>
#include <QStringList>

namespace quillon::testing {

// A listed item as the preview leaves it: its new name in the same folder.
inline FilePtr listedItem(const QString &path, const QString &newName,
                          RenamingState state = RenamingState::Ready, bool isFolder = false)
{
    FilePtr file = File::fromPath(path, isFolder);
    file->setDestinationPath(path::appendingPathComponent(path::deletingLastPathComponent(path), newName));
    file->setRenamingState(state);
    return file;
}

inline QList<RenamingState> statesOf(const FileList &files)
{
    QList<RenamingState> states;
    for (const FilePtr &file : files)
        states.append(file->renamingState());
    return states;
}

// Every file and folder below root, as paths relative to it, sorted.
inline QStringList treeEntries(const QString &root, const QStringList &ignoredNames = {})
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!ignoredNames.contains(it.fileName()))
            entries.append(it.filePath().mid(root.size() + 1));
    }
    entries.sort();
    return entries;
}

inline QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace quillon::testing
