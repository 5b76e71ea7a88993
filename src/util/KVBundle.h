#pragma once

#include <QString>

namespace quillon {

// Values of the application bundle: names and numbers fixed by the build,
// and paths inside the application's resources.
class KVBundle
{
public:
    KVBundle() = delete;

    static QString productName();    // "Quillon"
    static QString executableName(); // names the per-user data folder
    static QString productVersion(); // e.g. "1.0.0"
    static QString productBuild();   // build number, e.g. "100"
    static QString productId();      // bundle identifier; names the scratch-folder level

    // The resource folder: the Qt resource root ":" unless set otherwise.
    static QString resourcesDirectory();
    // Points the resources somewhere else (an installed share folder, tests).
    // An empty path restores the default.
    static void setResourcesDirectory(const QString &path);
    // The resources of a program in programFolder: ../share/quillon, where
    // both the build tree and an installation keep them; a null string when
    // there is no such folder.
    static QString resourcesDirectoryFor(const QString &programFolder);

    // The resource folder with the relative path appended.
    static QString pathForDirectory(const QString &relativePath);
    // The path of the named resource ("quillon.db"), or a null string when
    // there is no such file.
    static QString pathForFile(const QString &name);
};

} // namespace quillon
