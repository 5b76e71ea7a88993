#pragma once

#include "platform/KeyedCoding.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

class QFont;

namespace quillon {

class AttributedString;
struct ArchivedObject;

// Writes an object graph in the platform's keyed archive format: a binary
// property list {"$version": 100000, "$archiver": "NSKeyedArchiver",
// "$top": {"root": UID}, "$objects": ["$null", ...]}.
//
// Values map to the platform's classes: invalid QVariant = absent, bool and
// integers and reals = numbers, QString = string, QByteArray = data,
// QVariantList/QStringList = NSArray, QVariantMap = NSDictionary,
// AttributedString = NSAttributedString (attachments and file wrappers
// included), QFont = NSFont (read back as an ArchivedObject), ArchivedObject = the object as it was read, KeyedCodingPtr = an
// object of ours. Equal strings and numbers, and the same object reached
// twice, are stored once.
class KeyedArchiver
{
public:
    // Empty when the graph holds a value that cannot be archived.
    static QByteArray archivedDataWithRootObject(const QVariant &root);

    // For encodeWithCoder of the object being written.
    void encodeObject(const QVariant &value, const QString &key);

    KeyedArchiver(const KeyedArchiver &) = delete;
    KeyedArchiver &operator=(const KeyedArchiver &) = delete;
    ~KeyedArchiver();

private:
    KeyedArchiver();

    quint64 encodeValue(const QVariant &value);
    quint64 encodeString(const QString &text);
    quint64 encodeNumber(const QVariant &value);
    quint64 encodeData(const QByteArray &data);
    quint64 encodeMutableData(const QByteArray &data);
    quint64 encodeArray(const QVariantList &values);
    quint64 encodeDictionary(const QVariantMap &values);
    quint64 encodeAttributedString(const AttributedString &text);
    quint64 encodeAttachment(const QVariant &value);
    quint64 encodeFileWrapper(const QVariant &value);
    quint64 encodeFont(const QFont &font);
    quint64 encodeArchivedObject(const ArchivedObject &object);
    quint64 encodeCodingObject(const KeyedCodingPtr &object);

    quint64 reserve();
    // The UID of an object already written (known), or a new slot for it.
    quint64 slotFor(const void *identity, bool &known);
    // Stores dict (gaining "$class") in the reserved slot.
    void finishObject(quint64 uid, void *dict, const QString &className, const QStringList &superclasses);
    quint64 classUid(const QString &className, const QStringList &superclasses);
    void *stringNode(const QString &text);

    std::vector<void *> objects_; // plist_t, owned until assembled
    std::vector<void *> contexts_; // dictionaries of the objects being encoded
    QHash<QString, quint64> classes_;
    QHash<QString, quint64> strings_;
    QHash<QByteArray, quint64> numbers_;
    QHash<const void *, quint64> identities_;
    int depth_ = 0;
    bool failed_ = false;
};

} // namespace quillon
