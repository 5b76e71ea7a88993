#pragma once

#include <QString>
#include <QStringList>

namespace quillon::testing {

// Paths relative to `root`, ordered as a walk of it yields them: each folder
// level in the order the file system hands out its entries (unsorted), a
// folder before its contents. Paths that do not exist come first.
QStringList inFolderOrder(const QString &root, const QStringList &relativePaths);

// Preset names ordered as their ".qup" files lie in `presetsFolder`.
QStringList presetsInFolderOrder(const QString &presetsFolder, const QStringList &presetNames);

// For results whose order nobody promises.
QStringList sorted(QStringList list);

} // namespace quillon::testing
