/*
 * Builds a history row from a map of column name to value and formats the row's epoch for display.
 */
#include "history/UndoRecord.h"

#include "platform/DateFormat.h"

#include <QDateTime>

namespace quillon {

// A key missing from the map leaves its field at 0 or an empty path, and any non-zero is_folder
// counts as a folder.
UndoRecord::UndoRecord(const QVariantMap &row)
    : recordId_(row.value(QStringLiteral("id")).toLongLong())
    , oldFilename_(row.value(QStringLiteral("old_filename")).toString())
    , currentFilename_(row.value(QStringLiteral("new_filename")).toString())
    , renameDateEpoch_(row.value(QStringLiteral("rename_date")).toLongLong())
    , isFolder_(row.value(QStringLiteral("is_folder")).toLongLong() != 0)
{
}

std::shared_ptr<UndoRecord> UndoRecord::initWithDict(const QVariantMap &row)
{
    return std::make_shared<UndoRecord>(row);
}

QString UndoRecord::renameDateEpochString() const
{
    return formatDateWithPattern(QDateTime::fromSecsSinceEpoch(renameDateEpoch_),
                                 QStringLiteral("dd MMM YYYY HH:mm:ss"));
}

} // namespace quillon
