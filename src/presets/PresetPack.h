#pragma once

#include "presets/PresetPackReader.h"

#include <QString>
#include <QStringList>

namespace quillon {

// Preset packs: the presets of the "Presets" folder exported as one ZIP
// archive, and packs imported into that folder. Main thread only.
class PresetPack
{
public:
    static constexpr char kExtension[] = "qupack";
    // The highest preset version this program imports.
    static constexpr qint64 kHighestImportedVersion = 1;

    PresetPack() = delete;

    // "<product> - Presets <dd MMM YYYY HH-mm-ss>.qupack"
    static QString proposedExportName();
    // The extension, in capitals, is "QUPACK".
    static bool hasPackExtension(const QString &path);

    enum class ExportResult { Exported, NotAPackName, NoPresets, WriteFailed };
    static ExportResult exportPresets(const QString &packPath);

    struct ImportReport
    {
        // False when the pack could not be read or was refused; then nothing
        // was copied.
        bool extracted = false;
        QString refusal;             // why, for the log
        QStringList imported;        // file names copied into "Presets"
        QStringList newer;           // skipped: made by a newer version
        QStringList notImported;     // skipped: not a preset, or the copy failed
    };
    // Extracts the pack into a new scratch folder, copies each preset of a
    // version it knows into "Presets" (replacing one of the same name only
    // once the copy is complete), and deletes the scratch folder.
    static ImportReport importPack(const QString &packPath,
                                   const PresetPackReader::Limits &limits = PresetPackReader::Limits{});
};

} // namespace quillon
