/*
 * Export gathers the paths of the store's preset files and hands them to PresetPackWriter; import
 * extracts a pack into a fresh scratch folder with PresetPackReader, then loads and copies each
 * extracted preset into the presets folder. Each file found there ends in exactly one of the
 * report's three lists, and the scratch folder is removed whether extraction succeeded or not.
 */
#include "presets/PresetPack.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "presets/Preset.h"
#include "presets/PresetPackWriter.h"
#include "presets/PresetStore.h"
#include "util/ErrorLog.h"
#include "util/KVBundle.h"
#include "util/KVDate.h"
#include "util/KVFileUtil.h"

namespace quillon {

QString PresetPack::proposedExportName()
{
    return QStringLiteral("%1 - Presets %2.%3")
        .arg(KVBundle::productName(), KVDate::nowFormattedFilename(), QString::fromLatin1(kExtension));
}

bool PresetPack::hasPackExtension(const QString &path)
{
    // Uppercasing first makes the match ignore case, so "Mine.QuPack" passes.
    return path::pathExtension(path::lastPathComponent(path)).toUpper() == QLatin1String("QUPACK");
}

PresetPack::ExportResult PresetPack::exportPresets(const QString &packPath)
{
    if (!hasPackExtension(packPath))
        return ExportResult::NotAPackName;
    QStringList files;
    for (const QUrl &url : PresetStore::presetFiles())
        files.append(pathOfFileUrl(url));
    if (files.isEmpty())
        return ExportResult::NoPresets;
    return PresetPackWriter::writePack(files, packPath) ? ExportResult::Exported : ExportResult::WriteFailed;
}

PresetPack::ImportReport PresetPack::importPack(const QString &packPath, const PresetPackReader::Limits &limits)
{
    ImportReport report;
    const QUrl scratch = KVFileUtil::createTempFolder();
    // Without a scratch folder nothing is extracted: extracted stays false and refusal says why.
    if (scratch.isEmpty()) {
        report.refusal = QStringLiteral("no scratch folder");
        return report;
    }
    const QString folder = pathOfFileUrl(scratch);
    report.extracted = PresetPackReader::extractPresets(packPath, folder, nullptr, &report.refusal, limits);
    if (!report.extracted) {
        logError(QStringLiteral("Could not import Presets pack %1: %2").arg(packPath, report.refusal));
    } else {
        const QString presets = PresetStore::presetsDirectory();
        const QList<QUrl> files = KVFileUtil::getUrlsForDirectory(
            scratch, QStringList{QString::fromLatin1(PresetStore::kExtension)}, false, true, false);
        for (const QUrl &url : files) {
            const QString source = pathOfFileUrl(url);
            const QString name = path::lastPathComponent(source);
            const PresetPtr preset = Preset::initFromFile(url);
            // A file that does not load as a preset, such as a damaged archive, is reported rather
            // than copied.
            if (!preset) {
                report.notImported.append(name);
                continue;
            }
            // A preset whose version reads as 2 goes to newer, since only versions up to 1 are
            // imported.
            if (preset->presetVersionNumber() > kHighestImportedVersion) {
                report.newer.append(name);
                continue;
            }
            // A folder of that name is the user's, not a preset to replace.
            const QString destination = path::appendingPathComponent(presets, name);
            if (KVFileUtil::folderExists(destination) || !KVFileUtil::copyFileOrFolder(source, destination)) {
                logError(QStringLiteral("Could not copy preset %1 into %2").arg(name, presets));
                report.notImported.append(name);
                continue;
            }
            report.imported.append(name);
        }
    }
    // Reached on both the failure and the success path, so extracted copies never stay behind.
    KVFileUtil::removeDirectoryOrFile(scratch);
    return report;
}

} // namespace quillon
