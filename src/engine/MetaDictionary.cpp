/*
 * Keeps each dictionary as an array sorted by key text, whose key pointers lead into a
 * process-wide registry holding one copy of each text, so equal keys have equal pointers. insert,
 * find and value all locate entries through the binary search in lowerBound, and only a newly
 * added entry interns its key. squeeze trims spare room and makes a value share its text with an
 * equal earlier value in the same item, or with the value this thread last saw under that key.
 */
#include "engine/MetaDictionary.h"

#include "platform/TextSlotCache.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>

namespace quillon {

namespace {

// The one copy of every key text, kept for the whole run.
class KeyRegistry
{
public:
    const QString *intern(const QString &key)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = index_.constFind(key);
        if (it != index_.constEnd())
            return it.value();
        // A deque keeps its elements in place as it grows, so pointers handed out earlier stay
        // valid.
        texts_.push_back(key);
        const QString *text = &texts_.back();
        index_.insert(key, text);
        return text;
    }

private:
    std::mutex mutex_;
    std::deque<QString> texts_;
    QHash<QString, const QString *> index_;
};

// Looks in the thread's recent cache first, then the thread's own map, and takes the registry's
// lock only for a key this thread has never seen.
const QString *internedKey(const QString &key)
{
    static KeyRegistry registry;
    // Each thread remembers what it has looked up, so that filling a
    // dictionary takes no lock.
    thread_local TextSlotCache<const QString *> recent;
    if (const QString *const *found = recent.find(key))
        return *found;
    thread_local QHash<QString, const QString *> known;
    auto it = known.constFind(key);
    const QString *text = it != known.constEnd() ? it.value() : registry.intern(key);
    // Stored under the registry's copy, so the map's key shares that text.
    if (it == known.constEnd())
        known.insert(*text, text);
    recent.remember(key, text);
    return text;
}

// The value a thread's last item had under a key, by the key's text.
struct LastValue
{
    // An interned pointer, so comparing addresses is enough to match keys.
    const QString *key = nullptr;
    QString value;
};
// Must be a power of two: the slot index at the hash is masked with it minus one.
constexpr int kLastValueSlots = 256;

} // namespace

// A key given twice keeps its later value, because insert replaces.
MetaDictionary::MetaDictionary(std::initializer_list<std::pair<QString, QString>> entries)
{
    entries_.reserve(qsizetype(entries.size()));
    for (const auto &[key, value] : entries)
        insert(key, value);
}

qsizetype MetaDictionary::lowerBound(const QString &key) const
{
    qsizetype low = 0, high = entries_.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        // Compares texts, not pointers, so the order is by key text; for keys "a" and "c", looking
        // up "b" gives 1.
        if (*entries_[middle].key < key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

const MetaDictionary::Entry *MetaDictionary::find(const QString &key) const
{
    const qsizetype at = lowerBound(key);
    if (at < entries_.size() && *entries_[at].key == key)
        return &entries_[at];
    return nullptr;
}

QString MetaDictionary::value(const QString &key, const QString &defaultValue) const
{
    const Entry *entry = find(key);
    return entry ? entry->value : defaultValue;
}

MetaDictionary::const_iterator MetaDictionary::constFind(const QString &key) const
{
    const Entry *entry = find(key);
    return entry ? const_iterator(entry) : cend();
}

void MetaDictionary::insert(const QString &key, const QString &value)
{
    const qsizetype at = lowerBound(key);
    if (at < entries_.size() && *entries_[at].key == key) {
        entries_[at].value = value;
        return;
    }
    // Inserting at the lower bound keeps the array sorted.
    entries_.insert(at, Entry{internedKey(key), value});
}

QStringList MetaDictionary::keys() const
{
    QStringList names;
    names.reserve(entries_.size());
    for (const Entry &entry : entries_)
        names.append(*entry.key);
    return names;
}

MetaDictionary MetaDictionary::takeEntries()
{
    MetaDictionary taken;
    taken.entries_.reserve(entries_.size());
    for (Entry &entry : entries_)
        taken.entries_.append(std::move(entry));
    entries_.clear();
    return taken;
}

void MetaDictionary::squeeze()
{
    entries_.squeeze();
    // Items read one after the other mostly share their folder, owner, type
    // and often their dates.
    thread_local LastValue last[kLastValueSlots];
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        Entry &entry = entries_[i];
        // Within the item: the name under two keys, equal dates.
        const auto same = std::find_if(entries_.cbegin(), entries_.cbegin() + i, [&](const Entry &other) {
            return other.value.size() == entry.value.size() && other.value == entry.value;
        });
        if (same != entries_.cbegin() + i) {
            // Assigning a QString shares the other string's data instead of keeping a second copy.
            entry.value = same->value;
            continue;
        }
        const auto address = std::uint64_t(reinterpret_cast<std::uintptr_t>(entry.key));
        // Mixes the key's address into one of the 256 slots; different keys can land in one slot
        // and replace each other there.
        LastValue &slot = last[((address * 0x9E3779B97F4A7C15ull) >> 40) & (kLastValueSlots - 1)];
        // The key check keeps a value from another key in the same slot from being taken.
        if (slot.key == entry.key && slot.value == entry.value) {
            entry.value = slot.value;
            continue;
        }
        slot.key = entry.key;
        slot.value = entry.value;
    }
}

bool MetaDictionary::operator==(const MetaDictionary &other) const
{
    if (entries_.size() != other.entries_.size())
        return false;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        // Keys compare by address, which matches text equality because each text is interned once.
        if (entries_[i].key != other.entries_[i].key || entries_[i].value != other.entries_[i].value)
            return false;
    }
    return true;
}

} // namespace quillon
