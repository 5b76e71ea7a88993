#include "history/UndoRecord.h"

#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace quillon {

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
    UErrorCode status = U_ZERO_ERROR;
    // A new formatter each call, so locale and time zone changes are seen.
    icu::SimpleDateFormat formatter(icu::UnicodeString(u"dd MMM YYYY HH:mm:ss"), status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    formatter.format(static_cast<UDate>(renameDateEpoch_) * 1000.0, text);
    return QString::fromUtf16(text.getBuffer(), text.length());
}

} // namespace quillon
