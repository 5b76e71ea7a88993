/*
 * Chooses which archive entries count as presets and leaves all checking and writing to
 * ZipArchiveExtractor.
 */
#include "presets/PresetPackReader.h"

#include "platform/PathUtil.h"
#include "presets/PresetStore.h"

namespace quillon {

namespace {

// A file at the archive's top level that import takes.
bool isPresetEntry(const ZipArchiveExtractor::Entry &entry)
{
    // A slash means a nested entry and a leading dot a hidden one; the extension must match the
    // store's exactly, case included.
    return !entry.folder && !entry.name.contains(u'/') && !entry.name.startsWith(u'.')
           && path::pathExtension(entry.name) == QLatin1String(PresetStore::kExtension);
}

} // namespace

bool PresetPackReader::extractPresets(const QString &packPath, const QString &folder, QStringList *extracted,
                                      QString *error, const Limits &limits)
{
    return ZipArchiveExtractor::extract(packPath, folder, isPresetEntry, extracted, error, limits);
}

} // namespace quillon
