#pragma once

#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <memory>

class QSettings;

namespace quillon {

// Keys of the user defaults (the names of the preference controls).
namespace defaults {
inline constexpr char kDateFormat[] = "dateFormatMetaDataTextField";
inline constexpr char kSearchMediaKnownTypesOnly[] = "searchMediaMetaDataKnownTypesOnlyCheckBox";
inline constexpr char kReplaceInvalidCharsWith[] = "replaceInvalidCharsWithTextField";
inline constexpr char kRemoveRenamedFiles[] = "mainWindowRemoveRenamedFilesCheckBox";
inline constexpr char kRemoveReversedFiles[] = "undoManagerRemoveReversedFilesCheckBox";
inline constexpr char kDoNotShowLogReport[] = "doNotShowLogReportCheckBox";
inline constexpr char kShowDoubleClickMetaDataTagTip[] = "shouldShowDoubleClickMetaDataTagTip";
// Base address ("https://host") of the server for profile sharing and
// profile-set downloads. Not registered: there is no built-in host.
inline constexpr char kProfileServerAddress[] = "profileServerAddress";
} // namespace defaults

// The user defaults: values the user set (persisted through QSettings in
// ~/.config/Quillon/Quillon.conf) over an in-memory registration domain.
// Safe to read and write from any thread.
class UserDefaults
{
public:
    static UserDefaults &standard();
    // The settings file the user's values go to: Quillon/Quillon.conf in the
    // user's configuration folder (~/.config).
    static QString defaultStorePath();

    // The defaults registered at launch, in the order of the preferences table.
    static QVariantMap registeredDefaultValues();

    // Adds to the registration domain (never persisted).
    void registerDefaults(const QVariantMap &values);

    // The user's value, else the registered one, else an invalid variant.
    QVariant value(const QString &key) const;
    QString stringValue(const QString &key) const;
    bool boolValue(const QString &key) const;

    void setValue(const QString &key, const QVariant &value);
    void removeValue(const QString &key);

    // Replaces the persistent store (tests point it at a temporary file, or
    // pass nullptr for a store that lives in memory only).
    void setStore(std::unique_ptr<QSettings> store);
    // Forgets every user value and registration (tests).
    void reset();

private:
    UserDefaults();
    ~UserDefaults();
    QSettings *storeLocked() const;
    QVariant valueLocked(const QString &key) const;

    mutable QMutex mutex_;
    // Changes with every write, so that what a thread remembers of the
    // values can be trusted while it stays the same.
    std::atomic<quint64> generation_{1};
    QVariantMap registered_;
    QVariantMap memoryValues_;
    mutable std::unique_ptr<QSettings> store_;
    mutable bool storeChosen_ = false;
};

} // namespace quillon
