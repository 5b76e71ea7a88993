/*
 * Keeps each preset as one file in a single folder, so every query (list, names, existence) and
 * every change (add, edit, delete) works on the folder's contents and not on a cached list. Paths
 * come from `pathForPresetName`, and names come back from paths through `presetName`, so a name
 * and its file round-trip. Reading and writing a preset's contents goes through `Preset`; this
 * file only picks paths and checks what is already on disk.
 */
#include "presets/PresetStore.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "presets/Preset.h"
#include "util/ErrorLog.h"
#include "util/KVFileUtil.h"

namespace quillon {

QString PresetStore::presetsDirectory()
{
    // Every other method reaches the folder through here, so listing, lookup and saving all find
    // it made before they use it.
    const QString folder = KVFileUtil::docPathForResource(QString::fromLatin1(kFolderName));
    KVFileUtil::mkdirAtPath(folder);
    return folder;
}

QList<QUrl> PresetStore::presetFiles()
{
    // Only entries with the preset extension are listed, in the order the listing gives them.
    const QList<QUrl> listed = KVFileUtil::getUrlsForDirectory(
        fileUrlForPath(presetsDirectory()), QStringList{QString::fromLatin1(kExtension)}, false, true, false);
    QList<QUrl> files;
    // The listing's size is an upper bound, since links to folders are dropped below.
    files.reserve(listed.size());
    for (const QUrl &url : listed) {
        // The listing takes links as files; one that leads to a folder is no preset.
        if (!KVFileUtil::folderExists(pathOfFileUrl(url)))
            files.append(url);
    }
    return files;
}

QStringList PresetStore::presetNames()
{
    QStringList names;
    // One name per listed file, in the same order as `presetFiles`.
    for (const QUrl &file : presetFiles())
        names.append(presetName(file));
    return names;
}

QString PresetStore::presetName(const QUrl &file)
{
    return presetName(pathOfFileUrl(file));
}

QString PresetStore::presetName(const QString &path)
{
    // Only the last extension goes, so "<folder>/My.Set.qup" gives "My.Set".
    return path::deletingPathExtension(path::lastPathComponent(path));
}

QString PresetStore::pathForPresetName(const QString &name)
{
    // The name is used as it stands, dots included: "Photos" gives "<folder>/Photos.qup" and
    // "v1.2" gives "<folder>/v1.2.qup".
    return path::appendingPathComponent(presetsDirectory(), name + u'.' + QString::fromLatin1(kExtension));
}

bool PresetStore::presetExists(const QString &name)
{
    return KVFileUtil::fileExists(pathForPresetName(name));
}

RuleList PresetStore::rulesFromFile(const QUrl &file)
{
    const PresetPtr preset = Preset::initFromFile(file);
    // A file that yields no preset gives an empty rule list, not an error.
    return preset ? preset->rules() : RuleList();
}

PresetStore::AddResult PresetStore::addNewPreset(const QString &name, const RuleList &rules,
                                                 const QString &comments)
{
    const QString path = pathForPresetName(name);
    // The existence check and the save are separate steps, so a name is only refused for a file
    // that exists at check time.
    if (KVFileUtil::fileExists(path))
        return AddResult::AlreadyExists;
    if (!Preset::initWithRules(rules, comments)->saveToFile(path)) {
        logError(QStringLiteral("Unable to write preset: %1").arg(path));
        return AddResult::WriteFailed;
    }
    return AddResult::Added;
}

PresetStore::EditResult PresetStore::editPreset(const QString &oldName, const QString &newName,
                                                const QString &comments)
{
    const QString oldPath = pathForPresetName(oldName);
    const QString newPath = pathForPresetName(newName);
    // Keeping the same name is allowed, so an edit of only the comment rewrites the preset's own
    // file.
    if (KVFileUtil::fileExists(newPath) && newPath != oldPath)
        return EditResult::AlreadyExists;
    // The old file is read before anything is written, so an unreadable preset leaves the folder
    // unchanged.
    const PresetPtr preset = Preset::initFromFile(oldPath);
    if (!preset)
        return EditResult::Unreadable;
    preset->setComments(comments);
    if (!preset->saveToFile(newPath)) {
        logError(QStringLiteral("Unable to write preset: %1").arg(newPath));
        return EditResult::WriteFailed;
    }
    // When the paths are equal, removing the old one would delete the file just written.
    if (newPath != oldPath)
        KVFileUtil::removeDirectoryOrFile(oldPath);
    return EditResult::Edited;
}

bool PresetStore::deletePreset(const QString &name)
{
    // The result is whatever the removal reports.
    return KVFileUtil::removeDirectoryOrFile(pathForPresetName(name));
}

} // namespace quillon
