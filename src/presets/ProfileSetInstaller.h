#pragma once

#include "presets/ProfileKind.h"

#include <QString>

namespace quillon {

// Installs an extracted profile set into the "Common" folder of its kind
// when the set is newer (the versioned folder sync). "User" is never touched.
// A set whose version cannot be read is refused: it is no usable download.
class ProfileSetInstaller
{
public:
    enum class Outcome { Installed, Skipped, Failed };

    ProfileSetInstaller() = delete;

    // On failure `failure` gets the message for the user.
    static Outcome install(const QString &extractedFolder, ProfileKind kind, QString *failure = nullptr);
    // The alert's title and details for an outcome; a failure's details are
    // the failure message.
    static QString title(Outcome outcome, ProfileKind kind);
    static QString details(Outcome outcome, ProfileKind kind);
};

} // namespace quillon
