#include "engine/MetaDictionary.h"

#include <QHash>
#include <QSet>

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

const QString *internedKey(const QString &key)
{
    static KeyRegistry registry;
    // Each thread remembers what it has looked up, so that filling a
    // dictionary takes no lock.
    thread_local QHash<QString, const QString *> known;
    auto it = known.constFind(key);
    if (it != known.constEnd())
        return it.value();
    const QString *text = registry.intern(key);
    known.insert(*text, text);
    return text;
}

// Values that recent items of one thread hold, so that theirs share a text.
constexpr qsizetype kMaxSharedValues = 4096;

} // namespace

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

void MetaDictionary::squeeze()
{
    entries_.squeeze();
    thread_local QSet<QString> recent;
    for (Entry &entry : entries_) {
        const auto it = recent.constFind(entry.value);
        if (it != recent.constEnd()) {
            entry.value = *it;
            continue;
        }
        if (recent.size() >= kMaxSharedValues)
            recent.clear();
        recent.insert(entry.value);
    }
}

bool MetaDictionary::operator==(const MetaDictionary &other) const
{
    if (entries_.size() != other.entries_.size())
        return false;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].key != other.entries_[i].key || entries_[i].value != other.entries_[i].value)
            return false;
    }
    return true;
}

} // namespace quillon
