#include "presets/ProfileSetInstaller.h"

#include "util/KVFileUtil.h"

namespace quillon {

ProfileSetInstaller::Outcome ProfileSetInstaller::install(const QString &extractedFolder, ProfileKind kind)
{
    const QString common = KVFileUtil::docPathForResource(ProfileKindInfo::of(kind).commonFolder);
    const std::optional<qint64> installed = KVFileUtil::readDirectoryVersion(common);
    const qint64 offered = KVFileUtil::readDirectoryVersion(extractedFolder).value_or(0);
    if (installed && *installed >= offered)
        return Outcome::Skipped;
    // Not newer after all only when the copy itself failed.
    return KVFileUtil::syncSourceFolderIfNeeded(extractedFolder, common) ? Outcome::Installed : Outcome::Failed;
}

QString ProfileSetInstaller::title(Outcome outcome, ProfileKind kind)
{
    const QString &word = ProfileKindInfo::of(kind).kindWord;
    switch (outcome) {
    case Outcome::Installed:
        return QStringLiteral("%1 profiles were updated").arg(word);
    case Outcome::Skipped:
        return QStringLiteral("%1 profiles update skipped").arg(word);
    case Outcome::Failed:
        break;
    }
    return QStringLiteral("%1 profiles update failed").arg(word);
}

QString ProfileSetInstaller::details(Outcome outcome, ProfileKind kind)
{
    const QString &word = ProfileKindInfo::of(kind).kindWord;
    switch (outcome) {
    case Outcome::Installed:
        return QStringLiteral("Newest %1 profiles were installed successfully.").arg(word);
    case Outcome::Skipped:
        return QStringLiteral("You are already using the latest %1 repository.").arg(word);
    case Outcome::Failed:
        break;
    }
    return QStringLiteral("The new %1 profiles could not be copied into place; the installed ones are unchanged.")
        .arg(word);
}

} // namespace quillon
