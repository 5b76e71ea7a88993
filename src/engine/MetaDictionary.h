#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace quillon {

// Token name to value text, for one listed item. Lists hold a million of
// these, so it is kept small: an array sorted by key, each key a pointer to
// one process-wide copy of the key's text. Keys come from the token
// catalogue, so their number stays small; the texts are never freed.
class MetaDictionary
{
    struct Entry
    {
        const QString *key;
        QString value;
    };

public:
    class const_iterator
    {
    public:
        using value_type = QString;
        using difference_type = qsizetype;

        const_iterator() = default;
        const QString &key() const { return *it_->key; }
        const QString &value() const { return it_->value; }
        const QString &operator*() const { return it_->value; }
        const QString *operator->() const { return &it_->value; }
        const_iterator &operator++()
        {
            ++it_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++it_;
            return old;
        }
        bool operator==(const const_iterator &other) const { return it_ == other.it_; }
        bool operator!=(const const_iterator &other) const { return it_ != other.it_; }

    private:
        friend class MetaDictionary;
        explicit const_iterator(const Entry *it) : it_(it) {}
        const Entry *it_ = nullptr;
    };
    using iterator = const_iterator;

    MetaDictionary() = default;
    MetaDictionary(std::initializer_list<std::pair<QString, QString>> entries);

    qsizetype size() const { return entries_.size(); }
    qsizetype count() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }

    bool contains(const QString &key) const { return find(key) != nullptr; }
    QString value(const QString &key, const QString &defaultValue = QString()) const;
    const_iterator constFind(const QString &key) const;
    // Sets the key's value, replacing one set before.
    void insert(const QString &key, const QString &value);
    // Names in key order.
    QStringList keys() const;

    const_iterator cbegin() const { return const_iterator(entries_.constData()); }
    const_iterator cend() const { return const_iterator(entries_.constData() + entries_.size()); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    const_iterator constBegin() const { return cbegin(); }
    const_iterator constEnd() const { return cend(); }

    // Room for this many entries while the dictionary is filled.
    void reserve(qsizetype size)
    {
        // Only grows: QList::reserve() reallocates room that lies partly
        // in front of the entries.
        if (entries_.capacity() < size)
            entries_.reserve(size);
    }
    // Empties it, keeping its room.
    void clear() { entries_.clear(); }
    // The entries moved into a dictionary of just their size; this one is
    // left empty, keeping its room.
    MetaDictionary takeEntries();
    // Drops spare room, and makes values that recent items of this thread
    // hold too (a folder, a date, a file type) share one text.
    void squeeze();

    bool operator==(const MetaDictionary &other) const;
    bool operator!=(const MetaDictionary &other) const { return !(*this == other); }

private:
    const Entry *find(const QString &key) const;
    // First entry whose key is not before `key`.
    qsizetype lowerBound(const QString &key) const;

    QList<Entry> entries_;
};

} // namespace quillon
