#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace quillon {

// The file utility: the per-user data folder, scratch folders, listings,
// copies, the versioned folder sync and the guarded delete, which is the
// only way the program deletes anything. Stateless; safe on any thread.
class KVFileUtil
{
public:
    KVFileUtil() = delete;

    // The per-user data folder (GenericDataLocation + the executable name,
    // ~/.local/share/Quillon), created with its parents when nothing exists
    // there. Recomputed on every call.
    static QString applicationSupportDirectory();
    static QString documentsDir(); // the same folder
    // The data folder with the relative path appended; creates nothing.
    static QString docPathForResource(const QString &relativePath);
    // The user's Documents folder.
    static QString bundleDir();
    // The private per-user temporary folder that holds the scratch folders
    // (no trailing separator). Only this user can enter it.
    static QString tempDir();

    // True only when an item exists at the path (links followed) and is a folder.
    static bool folderExists(const QString &path);
    // True only when an item exists at the path (links followed) and is not a folder.
    static bool fileExists(const QString &path);
    // Creates the folder with its parents when nothing at all is at the path.
    static void mkdirAtPath(const QString &path);

    // Copies a file or a folder tree (links stay links). An existing
    // destination is replaced only once the new copy is complete, and only
    // where the guarded delete would allow deleting it. Sources may be Qt
    // resource paths (":/..."). True when the copy is in place. Should the
    // replaced item fail to go back after a failed swap, it is kept in the
    // staging folder beside the destination and the log says where.
    static bool copyFileOrFolder(const QString &source, const QString &destination);

    // Writes the bytes in place of the file at the path (a new file put at
    // its name once complete): the old file stays as it was unless every
    // byte was written.
    static bool writeDataAtomically(const QString &path, const QByteArray &data);

    // Lists the folder: one level, hidden items skipped, in the folder's own
    // listing order (not sorted), a folder's entry before its contents when
    // recursive. Extensions compare exactly (letter case included); no list
    // means every file. Links are listed as files and never entered.
    static QList<QUrl> getUrlsForDirectory(const QUrl &folder,
                                           const std::optional<QStringList> &extensions,
                                           bool includeDirs, bool includeFiles, bool recursive);
    static void enumerateDirectory(const QUrl &folder, const std::optional<QStringList> &extensions,
                                   bool includeDirs, bool includeFiles, bool recursive,
                                   QList<QUrl> &output);

    // Deletes every item inside the folder (hidden ones included) through the
    // guarded delete; false at the first refusal or failure. The folder stays.
    static bool emptyDirectory(const QUrl &folder);

    // The guarded delete. The standard path must lie strictly inside
    // tempDir() or the data folder (the roots themselves are refused), and
    // the folders between the root and the item must be real folders: the
    // walk down from the root refuses links, and the item is deleted relative
    // to the folder the walk opened. The item itself, when a link, is deleted
    // as a link. Refusals and failures go to the log; true when the item was
    // deleted.
    static bool removeDirectoryOrFile(const QUrl &url);
    static bool removeDirectoryOrFile(const QString &path);

    // "directoryVersion" of the folder's "KVInfo.plist" (an integer), or
    // nothing when the file is missing, unreadable or lacks the key; then
    // `problem`, when given, says which.
    static std::optional<qint64> readDirectoryVersion(const QString &folderPath, QString *problem = nullptr);

    // Installs the source folder over the destination when the destination
    // has no version or a lower one (a source without version counts 0).
    // Unless the copy is in place, the destination is unchanged.
    enum class SyncResult { Copied, UpToDate, CopyFailed };
    static SyncResult syncSourceFolder(const QString &sourceFolder, const QString &destinationFolder);
    // True when the copy is in place.
    static bool syncSourceFolderIfNeeded(const QString &sourceFolder, const QString &destinationFolder);

    // A new scratch folder tempDir()/<bundle identifier>/<16 letters and
    // digits>, created exclusively with mode 0700. An empty URL when the
    // temporary folder is not private to this user or creation failed.
    static QUrl createTempFolder();

    // Creates the folder (mode 0700) when missing and checks that it is a real
    // folder (not a link) owned by this user; tightens its mode to 0700.
    static bool ensurePrivateFolder(const QString &path);

    // Tests point the data folder and the temporary folder elsewhere; an
    // empty path restores the default.
    static void setDataDirectoryForTesting(const QString &path);
    static void setTempDirectoryForTesting(const QString &path);
};

} // namespace quillon
