#pragma once

#include <QString>

namespace quillon {

// Writes one line "ERROR: <message>" to the log (Qt's warning channel, so
// stderr or the journal). Internal failures the user is not told about go here.
void logError(const QString &message);

} // namespace quillon
