#pragma once

#include "history/BatchProgress.h"

#include <QString>

namespace quillon {

class ProgressOverlay;

// The progress of a batch shown on its overlay: the working label with a
// determinate indicator, then "Generating Report" with a spinning one. The
// overlay brings each change to the screen on the main thread.
BatchProgress progressOnOverlay(ProgressOverlay *hud, const QString &workingLabel);

} // namespace quillon
