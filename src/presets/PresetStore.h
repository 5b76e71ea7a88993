#pragma once

#include "engine/RenamingRule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quillon {

// The saved presets: one file "<name>.qup" per preset, directly inside the
// folder "Presets" of the data folder. Every list of presets is read from
// that folder, so a name and its file always agree. Main thread only.
class PresetStore
{
public:
    static constexpr char kExtension[] = "qup";
    static constexpr char kFolderName[] = "Presets";

    PresetStore() = delete;

    // The folder, created when nothing is at its path.
    static QString presetsDirectory();
    // The preset files in listing order: files whose extension is exactly
    // "qup"; hidden items, folders and links to folders are left out.
    static QList<QUrl> presetFiles();
    static QStringList presetNames();
    // The name a file shows: its file name without its last extension.
    static QString presetName(const QUrl &file);
    static QString presetName(const QString &path);
    // The file of a preset named exactly as given (not trimmed).
    static QString pathForPresetName(const QString &name);
    // A file (not a folder) is at the name's path.
    static bool presetExists(const QString &name);

    // The rules a preset file holds; none when it yields no preset.
    static RuleList rulesFromFile(const QUrl &file);

    enum class AddResult { Added, AlreadyExists, WriteFailed };
    // Saves the rules as a new preset; a name that is taken is refused
    // before anything is written.
    static AddResult addNewPreset(const QString &name, const RuleList &rules, const QString &comments);

    enum class EditResult { Edited, AlreadyExists, Unreadable, WriteFailed };
    // Gives a preset a new comment and possibly a new name. The file under
    // the new name is written first; the old file is removed only once that
    // write has succeeded and the paths differ.
    static EditResult editPreset(const QString &oldName, const QString &newName, const QString &comments);

    // Removes the preset's file through the guarded delete.
    static bool deletePreset(const QString &name);
};

} // namespace quillon
