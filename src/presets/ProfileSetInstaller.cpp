/*
 * Installs a downloaded, extracted profile set into its kind's "Common" folder and gives the
 * user-facing texts for each outcome. `install` first refuses a folder whose version cannot be
 * read, then lets the versioned folder sync decide between copying and skipping. `title` and
 * `details` build their text from one shared table, with the kind's word filled in, so the alert
 * and the failure message agree.
 */
#include "presets/ProfileSetInstaller.h"

#include "util/KVFileUtil.h"

namespace quillon {

namespace {

struct OutcomeTexts
{
    const char *title;
    const char *details;
};

// %1 is the kind's word.
OutcomeTexts textsOf(ProfileSetInstaller::Outcome outcome)
{
    // Failed falls through to the shared text after the switch.
    switch (outcome) {
    case ProfileSetInstaller::Outcome::Installed:
        return {"%1 profiles were updated", "Newest %1 profiles were installed successfully."};
    case ProfileSetInstaller::Outcome::Skipped:
        return {"%1 profiles update skipped", "You are already using the latest %1 repository."};
    case ProfileSetInstaller::Outcome::Failed:
        break;
    }
    // Also returned for any value outside the three outcomes.
    return {"%1 profiles update failed",
            "The new %1 profiles could not be copied into place; the installed ones are unchanged."};
}

} // namespace

ProfileSetInstaller::Outcome ProfileSetInstaller::install(const QString &extractedFolder, ProfileKind kind,
                                                          QString *failure)
{
    QString problem;
    // Only whether the version can be read matters here; the sync compares versions itself.
    if (!KVFileUtil::readDirectoryVersion(extractedFolder, &problem)) {
        if (failure)
            *failure = QStringLiteral("The downloaded %1 profiles were not installed: %2.")
                           .arg(ProfileKindInfo::of(kind).kindWord, problem);
        return Outcome::Failed;
    }
    const QString common = KVFileUtil::docPathForResource(ProfileKindInfo::of(kind).commonFolder);
    // Each sync result maps to one outcome: Copied to Installed, UpToDate to Skipped, CopyFailed
    // to Failed.
    switch (KVFileUtil::syncSourceFolder(extractedFolder, common)) {
    case KVFileUtil::SyncResult::Copied:
        return Outcome::Installed;
    case KVFileUtil::SyncResult::UpToDate:
        return Outcome::Skipped;
    case KVFileUtil::SyncResult::CopyFailed:
        break;
    }
    // The failure message is the Failed details text, so it matches the alert shown for that
    // outcome.
    if (failure)
        *failure = details(Outcome::Failed, kind);
    return Outcome::Failed;
}

QString ProfileSetInstaller::title(Outcome outcome, ProfileKind kind)
{
    // The table's texts are Latin-1 literals, and "%1" is replaced by the kind's word, for example
    // "RegEx profiles were updated".
    return QString::fromLatin1(textsOf(outcome).title).arg(ProfileKindInfo::of(kind).kindWord);
}

QString ProfileSetInstaller::details(Outcome outcome, ProfileKind kind)
{
    return QString::fromLatin1(textsOf(outcome).details).arg(ProfileKindInfo::of(kind).kindWord);
}

} // namespace quillon
