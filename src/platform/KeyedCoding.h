#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quillon {

class KeyedArchiver;
class KeyedUnarchiver;

// An object of our own that a keyed archive can hold, stored under its class
// name with the keys its encodeWithCoder writes.
class KeyedCoding
{
public:
    virtual ~KeyedCoding() = default;
    virtual QString archiveClassName() const = 0;
    // The class chain after the class name, as "$classes" lists it.
    virtual QStringList archiveSuperclasses() const { return {QStringLiteral("NSObject")}; }
    virtual void encodeWithCoder(KeyedArchiver &coder) const = 0;
};

using KeyedCodingPtr = std::shared_ptr<KeyedCoding>;

// Makes an object of one class from the unarchiver positioned on it
// (initWithCoder:); null refuses it, and with it the whole archive.
using KeyedClassFactory = std::function<KeyedCodingPtr(KeyedUnarchiver &)>;

// The classes of our own an unarchiver may instantiate, by archived name.
using KeyedClassTable = QHash<QString, KeyedClassFactory>;

} // namespace quillon

Q_DECLARE_METATYPE(quillon::KeyedCodingPtr)
