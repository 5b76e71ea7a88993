/*
 * Answers the product's fixed names and numbers and resolves resource paths against one resource
 * folder. That folder is a string in a function-local static, guarded by a mutex, which
 * setResourcesDirectory writes and resourcesDirectory reads. pathForDirectory and pathForFile both
 * build on resourcesDirectory, so a change through the setter moves every later lookup. An empty
 * stored string means the Qt resource root ":".
 */
#include "util/KVBundle.h"

#include "platform/PathUtil.h"
#include "util/FileTree.h"
#include "util/KVFileUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace quillon {

namespace {

// Function-local statics are built on first use, so the mutex and path exist before any caller can
// reach them.
QMutex &resourcesMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &resourcesOverride()
{
    static QString path;
    return path;
}

} // namespace

QString KVBundle::productName()
{
    return QStringLiteral("Quillon");
}

QString KVBundle::executableName()
{
    return QStringLiteral("Quillon");
}

QString KVBundle::productVersion()
{
    return QStringLiteral(QUILLON_VERSION);
}

QString KVBundle::productBuild()
{
    return QStringLiteral(QUILLON_BUILD_NUMBER);
}

QString KVBundle::productId()
{
    return QStringLiteral("org.quillon.Quillon");
}

QString KVBundle::resourcesDirectory()
{
    // Held only while the string is read, so setResourcesDirectory on another thread never tears
    // the value.
    QMutexLocker lock(&resourcesMutex());
    const QString &path = resourcesOverride();
    // An empty string, including one given to setResourcesDirectory, falls back to the Qt resource
    // root.
    return path.isEmpty() ? QStringLiteral(":") : path;
}

void KVBundle::setResourcesDirectory(const QString &path)
{
    QMutexLocker lock(&resourcesMutex());
    resourcesOverride() = path;
}

QString KVBundle::resourcesDirectoryFor(const QString &programFolder)
{
    // A program folder "/opt/q/bin" gives "/opt/q/share/quillon" once cleanPath folds the "..".
    const QString path = QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral("../share/quillon")));
    return KVFileUtil::folderExists(path) ? path : QString();
}

QString KVBundle::pathForDirectory(const QString &relativePath)
{
    return path::appendingPathComponent(resourcesDirectory(), relativePath);
}

QString KVBundle::pathForFile(const QString &name)
{
    // Any name is accepted, including one with folders in it.
    const QString candidate = path::appendingPathComponent(resourcesDirectory(), name);
    // Resource files are Qt's own; anything else is reached by its bytes.
    const bool file =
        filetree::isResourcePath(candidate) ? QFileInfo(candidate).isFile() : KVFileUtil::fileExists(candidate);
    // A folder, or a missing item, at the name yields a null string rather than the path.
    return file ? candidate : QString();
}

} // namespace quillon
