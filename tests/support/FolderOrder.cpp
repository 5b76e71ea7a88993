/*
 * Orders paths the way a walk of a folder meets them. Each path gets a key made of its components'
 * positions in their unsorted folder listings, and a stable sort by those keys gives the walk
 * order. Presets go through the same ordering by adding and then removing the ".qup" suffix.
 */
#include "support/FolderOrder.h"

#include <QDir>
#include <QList>

#include <algorithm>

namespace quillon::testing {

namespace {

// The position of each component of a path among its folder's entries.
QList<qsizetype> walkKey(const QString &root, const QString &relativePath)
{
    QList<qsizetype> key;
    QString folder = root;
    for (const QString &component : relativePath.split(u'/')) {
        const QStringList entries = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        // A component that is not found gives -1, which sorts before every real position, so
        // missing paths come first; a folder's key is a prefix of its children's keys, e.g. "a" as
        // {2} sorts before "a/b" as {2,0}.
        key.append(entries.indexOf(component));
        folder += u'/' + component;
    }
    return key;
}

} // namespace

QStringList inFolderOrder(const QString &root, const QStringList &relativePaths)
{
    QList<std::pair<QList<qsizetype>, QString>> keyed;
    for (const QString &path : relativePaths)
        keyed.append({walkKey(root, path), path});
    // stable_sort keeps the given order among equal keys, such as two missing top-level paths that
    // both have the key {-1}.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &entry : keyed)
        out.append(entry.second);
    return out;
}

QStringList presetsInFolderOrder(const QString &presetsFolder, const QStringList &presetNames)
{
    QStringList files;
    for (const QString &name : presetNames)
        files.append(name + QStringLiteral(".qup"));
    QStringList out;
    for (const QString &file : inFolderOrder(presetsFolder, files))
        out.append(file.chopped(4));
    return out;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace quillon::testing
