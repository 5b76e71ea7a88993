#pragma once

#include "platform/KeyedCoding.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

namespace quillon {

// Reads the platform's keyed archive format back into the values
// KeyedArchiver writes (see there), and objects of our own through a class
// table. Archives come from outside (imported packs, downloaded profile
// sets), so everything is checked: the binary property list's structure,
// every UID, reference cycles, nesting depth, counts and sizes, the type of
// every value, and each class against the standard value classes, a few
// opaque ones (fonts, colours, paragraph styles) and the table. Any fault
// yields no object at all.
class KeyedUnarchiver
{
public:
    static constexpr qsizetype kMaxArchiveBytes = 32 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    // The root object, or an invalid QVariant.
    static QVariant unarchiveObjectWithData(const QByteArray &data, const KeyedClassTable &classes = {});
    static QVariant unarchiveObjectWithFile(const QString &path, const KeyedClassTable &classes = {});

    // For a class factory (initWithCoder:), on the object being read.
    bool containsValueForKey(const QString &key) const;
    // Invalid when the key is missing or holds absent; also on a fault.
    QVariant decodeObjectForKey(const QString &key);
    // A factory refuses what it read.
    void fail() { failed_ = true; }
    bool failed() const { return failed_; }

    KeyedUnarchiver(const KeyedUnarchiver &) = delete;
    KeyedUnarchiver &operator=(const KeyedUnarchiver &) = delete;

private:
    explicit KeyedUnarchiver(const KeyedClassTable &classes) : classes_(classes) {}

    QVariant decodeIndex(quint64 index);
    QVariant decodeReference(void *node);
    QVariant decodeField(void *dict, const char *key);
    QVariant decodeNode(void *node);
    QVariant decodeScalar(void *node); // a plain value; anything else is a fault
    QVariant decodeObject(void *dict);
    QVariant decodeArray(void *dict);
    QVariant decodeDictionary(void *dict);
    QVariant decodeAttributedString(void *dict);
    QVariant decodeAttachment(void *dict);
    QVariant decodeFileWrapper(void *dict);
    QVariant decodeOpaque(void *dict, const QString &className, const QStringList &superclasses);
    QVariant decodeCoding(void *dict, const KeyedClassFactory &factory);
    QVariant failure()
    {
        failed_ = true;
        return {};
    }

    const KeyedClassTable &classes_;
    void *objects_ = nullptr; // the "$objects" array
    quint64 objectCount_ = 0;
    std::vector<quint8> state_; // 0 new, 1 being read, 2 read
    std::vector<QVariant> values_;
    std::vector<void *> contexts_;
    int depth_ = 0;
    bool failed_ = false;
};

} // namespace quillon
