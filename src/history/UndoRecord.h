#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

namespace quillon {

// One row of the rename history, as the history window shows it.
class UndoRecord
{
public:
    UndoRecord() = default;
    // initWithDict: a row as column name to value ("id", "old_filename",
    // "new_filename", "rename_date", "is_folder"); isSelected starts NO.
    explicit UndoRecord(const QVariantMap &row);
    static std::shared_ptr<UndoRecord> initWithDict(const QVariantMap &row);

    qint64 recordId() const { return recordId_; }
    void setRecordId(qint64 id) { recordId_ = id; }

    // The tick of the history window.
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected) { isSelected_ = selected; }

    // Path before the rename.
    const QString &oldFilename() const { return oldFilename_; }
    void setOldFilename(const QString &path) { oldFilename_ = path; }

    // Path after the rename.
    const QString &currentFilename() const { return currentFilename_; }
    void setCurrentFilename(const QString &path) { currentFilename_ = path; }

    // The batch epoch, whole seconds since 1970.
    qint64 renameDateEpoch() const { return renameDateEpoch_; }
    void setRenameDateEpoch(qint64 epoch) { renameDateEpoch_ = epoch; }

    bool isFolder() const { return isFolder_; }
    void setIsFolder(bool isFolder) { isFolder_ = isFolder; }

    // The epoch in the current locale and time zone, pattern
    // "dd MMM YYYY HH:mm:ss" (YYYY is the week-based year).
    QString renameDateEpochString() const;

private:
    qint64 recordId_ = 0;
    bool isSelected_ = false;
    QString oldFilename_;
    QString currentFilename_;
    qint64 renameDateEpoch_ = 0;
    bool isFolder_ = false;
};

using UndoRecordPtr = std::shared_ptr<UndoRecord>;

} // namespace quillon
