#pragma once

#include "presets/ZipArchiveExtractor.h"

#include <QString>
#include <QStringList>

namespace quillon {

// Reads a preset pack: checks every entry of the archive before anything is
// written, then extracts the top-level "*.qup" files (hidden ones and
// folders passed over) into a folder that the caller made for it.
class PresetPackReader
{
public:
    using Limits = ZipArchiveExtractor::Limits;

    PresetPackReader() = delete;

    // False, with the reason in `error`, when the archive is refused as
    // ZipArchiveExtractor::extract describes. On success `extracted` holds the
    // names written into the folder; on failure the folder may hold part of
    // them and is the caller's to delete.
    static bool extractPresets(const QString &packPath, const QString &folder, QStringList *extracted = nullptr,
                               QString *error = nullptr, const Limits &limits = Limits{});
};

} // namespace quillon
