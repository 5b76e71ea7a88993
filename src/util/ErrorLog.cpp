/*
 * Formats error messages and sends them to Qt's warning output.
 */
#include "util/ErrorLog.h"

#include <QDebug>

namespace quillon {

void logError(const QString &message)
{
    qWarning().noquote() << QStringLiteral("ERROR: ") + message;
}

} // namespace quillon
