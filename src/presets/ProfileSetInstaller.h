#pragma once

#include "presets/ProfileKind.h"

#include <QString>

namespace quillon {

// Installs an extracted profile set into the "Common" folder of its kind
// when the set is newer (the versioned folder sync). "User" is never touched.
class ProfileSetInstaller
{
public:
    enum class Outcome { Installed, Skipped, Failed };

    ProfileSetInstaller() = delete;

    static Outcome install(const QString &extractedFolder, ProfileKind kind);
    // The alert's title and details for an outcome; a failure's details are
    // the failure message.
    static QString title(Outcome outcome, ProfileKind kind);
    static QString details(Outcome outcome, ProfileKind kind);
};

} // namespace quillon
