/*
 * Keeps the program's preferences in layers read in order: a QSettings file (or, after the store
 * is set to none, an in-memory map), then values registered at launch. Reads go through value(),
 * which keeps a per-thread copy of what it read and trusts it only while the shared generation
 * counter is unchanged. Each write, registration, store swap or reset takes the mutex and bumps
 * that counter, so the next read on any thread rebuilds its copy. The store file is opened lazily
 * on the first locked access.
 */
#include "platform/UserDefaults.h"

#include "platform/TextSlotCache.h"

#include <QDir>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

namespace quillon {

UserDefaults::UserDefaults() = default;
UserDefaults::~UserDefaults() = default;

UserDefaults &UserDefaults::standard()
{
    // A function-local static, built on first use and kept to the end of the run; the constructor
    // is private, so this is the only instance.
    static UserDefaults instance;
    return instance;
}

QString UserDefaults::defaultStorePath()
{
    // GenericConfigLocation, not a per-application folder, so Quillon/Quillon.conf sits directly
    // under the user's configuration folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("Quillon/Quillon.conf"));
}

QVariantMap UserDefaults::registeredDefaultValues()
{
    return {
        {QLatin1String(defaults::kDateFormat), QStringLiteral("dd MMM YYYY HH-mm-ss")},
        {QLatin1String(defaults::kSearchMediaKnownTypesOnly), true},
        {QLatin1String(defaults::kReplaceInvalidCharsWith), QStringLiteral("-")},
        {QLatin1String(defaults::kRemoveRenamedFiles), true},
        {QLatin1String(defaults::kRemoveReversedFiles), true},
        {QLatin1String(defaults::kDoNotShowLogReport), false},
        {QLatin1String(defaults::kShowDoubleClickMetaDataTagTip), true},
    };
}

QSettings *UserDefaults::storeLocked() const
{
    // Opens the default file only once: after setStore(nullptr) storeChosen_ is already true, so
    // the null store stays and reads and writes fall to memoryValues_. Callers must hold mutex_.
    if (!storeChosen_) {
        storeChosen_ = true;
        store_ = std::make_unique<QSettings>(defaultStorePath(), QSettings::IniFormat);
    }
    return store_.get();
}

void UserDefaults::registerDefaults(const QVariantMap &values)
{
    QMutexLocker lock(&mutex_);
    // Bumped under the lock, so a thread that remembered an older generation drops its copies on
    // its next read.
    generation_.fetch_add(1, std::memory_order_release);
    for (auto it = values.begin(); it != values.end(); ++it)
        registered_.insert(it.key(), it.value());
}

QVariant UserDefaults::value(const QString &key) const
{
    // Long lists read the same few values for every item on several threads:
    // each thread keeps what it read until any value changes.
    struct Remembered
    {
        const UserDefaults *owner = nullptr;
        quint64 generation = 0;
        QHash<QString, QVariant> values;
        // Keys the callers keep for the whole run, found again by address.
        TextSlotCache<QVariant, 16> recent;
    };
    thread_local Remembered remembered;
    // The first call on a thread always misses, since remembered.generation starts at 0 and
    // generation_ at 1. Only this path runs without the lock.
    if (remembered.owner == this && remembered.generation == generation_.load(std::memory_order_acquire)) {
        if (const QVariant *found = remembered.recent.find(key))
            return *found;
        auto it = remembered.values.constFind(key);
        // A hash hit also goes into the address cache, so the next read with the same key object
        // skips hashing.
        if (it != remembered.values.constEnd()) {
            remembered.recent.remember(key, it.value());
            return it.value();
        }
    }
    QMutexLocker lock(&mutex_);
    // Relaxed is enough: every change to generation_ happens under mutex_, which this thread now
    // holds.
    const quint64 generation = generation_.load(std::memory_order_relaxed);
    if (remembered.owner != this || remembered.generation != generation) {
        remembered.owner = this;
        remembered.generation = generation;
        remembered.values.clear();
        remembered.recent = {};
    }
    QVariant found = valueLocked(key);
    // A text of the thread's own: a shared one would count its references
    // from every thread that reads it.
    if (found.typeId() == QMetaType::QString) {
        const QString text = found.toString();
        found = QString(text.constData(), text.size());
    }
    // Kept under the generation read while locked, so any later write makes the fast path miss
    // again.
    remembered.values.insert(key, found);
    return found;
}

QVariant UserDefaults::valueLocked(const QString &key) const
{
    // A stored value wins even when it equals the registered one. memoryValues_ is consulted only
    // when there is no store, and registered_ last, which gives an invalid QVariant for an unknown
    // key.
    if (QSettings *store = storeLocked()) {
        const QVariant stored = store->value(key);
        if (stored.isValid())
            return stored;
    } else {
        auto it = memoryValues_.constFind(key);
        if (it != memoryValues_.constEnd())
            return it.value();
    }
    return registered_.value(key);
}

QString UserDefaults::stringValue(const QString &key) const
{
    const QVariant v = value(key);
    return v.isValid() ? v.toString() : QString();
}

bool UserDefaults::boolValue(const QString &key) const
{
    const QVariant v = value(key);
    // QSettings gives INI booleans back as the texts "true" and "false".
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || v.toString() == QLatin1String("1");
    // Non-text values, such as the registered booleans, use QVariant's own conversion; an invalid
    // variant gives false. A text other than "true" in any case or "1" gives false, so "yes" reads
    // as false.
    return v.toBool();
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&mutex_);
    generation_.fetch_add(1, std::memory_order_release);
    if (QSettings *store = storeLocked()) {
        store->setValue(key, value);
        // sync() writes the change to the file before returning rather than leaving it pending in
        // QSettings.
        store->sync();
    } else {
        memoryValues_.insert(key, value);
    }
}

void UserDefaults::removeValue(const QString &key)
{
    QMutexLocker lock(&mutex_);
    generation_.fetch_add(1, std::memory_order_release);
    if (QSettings *store = storeLocked()) {
        store->remove(key);
        store->sync();
    } else {
        memoryValues_.remove(key);
    }
}

void UserDefaults::setStore(std::unique_ptr<QSettings> store)
{
    QMutexLocker lock(&mutex_);
    generation_.fetch_add(1, std::memory_order_release);
    store_ = std::move(store);
    // Marks the store as chosen so storeLocked never opens the default file over a null store; the
    // in-memory values are dropped so those written before the swap do not show through.
    storeChosen_ = true;
    memoryValues_.clear();
}

void UserDefaults::reset()
{
    QMutexLocker lock(&mutex_);
    generation_.fetch_add(1, std::memory_order_release);
    registered_.clear();
    memoryValues_.clear();
    // Also clears the file when there is a store; with registered_ emptied, every key reads
    // invalid until defaults are registered again.
    if (QSettings *store = storeLocked()) {
        store->clear();
        store->sync();
    }
}

} // namespace quillon
