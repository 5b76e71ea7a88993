/*
 * Turns a QVariant tree into a binary property list in the keyed-archive layout: a flat $objects
 * array whose entries refer to each other by UID, a $top dictionary naming the root, and class
 * description entries. Each encode method reserves its slot in objects_ first, encodes its
 * children, then stores its finished node, so a parent's UID is lower than its children's.
 * Strings, numbers and class descriptions are shared by value; attachments, file wrappers and
 * coding objects are shared by identity. Any unsupported or malformed value sets failed_, and
 * archivedDataWithRootObject then returns empty bytes.
 */
#include "platform/KeyedArchiver.h"

#include "platform/ArchivedObject.h"
#include "platform/AttributedString.h"
#include "platform/FlatFileWrapper.h"

#include <QFont>

#include <plist/plist.h>

#include <cstring>
#include <functional>

namespace quillon {

namespace {

// Nested encodeValue calls deeper than this fail the archive rather than recurse further.
constexpr int kMaxDepth = 200;

const QStringList kObjectChain{QStringLiteral("NSObject")};

// Builds a superclass list ending in NSObject; for example, chain({"NSData"}) gives NSData,
// NSObject.
QStringList chain(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out.append(QString::fromLatin1(n));
    out.append(QStringLiteral("NSObject"));
    return out;
}

void setItem(plist_t dict, const QString &key, plist_t item)
{
    plist_dict_set_item(dict, key.toUtf8().constData(), item);
}

// Base-128 groups, least significant first, high bit = more follows.
void appendVarint(QByteArray &out, quint64 value)
{
    // Example: 300 gives AC 02. Zero still writes one byte, 00, because the loop body runs before
    // the test.
    do {
        quint8 byte = value & 0x7F;
        value >>= 7;
        if (value)
            byte |= 0x80;
        out.append(char(byte));
    } while (value);
}

bool isIntegerType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyedArchiver::KeyedArchiver()
{
    // Slot 0 is the "$null" string, so UID 0 is what an absent value or a null reference encodes
    // to.
    objects_.push_back(plist_new_string("$null"));
}

KeyedArchiver::~KeyedArchiver()
{
    // Slots handed to the archive were set to null, so only nodes that were never handed over are
    // freed here.
    for (void *node : objects_) {
        if (node)
            plist_free(node);
    }
}

QByteArray KeyedArchiver::archivedDataWithRootObject(const QVariant &root)
{
    // Each call uses a fresh archiver, so shared strings, numbers and identities never carry over
    // between archives.
    KeyedArchiver archiver;
    const quint64 rootUid = archiver.encodeValue(root);
    if (archiver.failed_)
        return {};

    plist_t objects = plist_new_array();
    for (void *&node : archiver.objects_) {
        // Ownership of each node passes to the array, and clearing the slot keeps the destructor
        // from freeing it again. A slot that is still empty is written as "$null".
        plist_array_append_item(objects, node ? node : plist_new_string("$null"));
        node = nullptr;
    }
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(rootUid));
    plist_t archive = plist_new_dict();
    plist_dict_set_item(archive, "$version", plist_new_uint(100000));
    plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(archive, "$top", top);
    plist_dict_set_item(archive, "$objects", objects);

    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(archive, &bytes, &length);
    plist_free(archive);
    if (!bytes)
        return {};
    QByteArray out(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return out;
}

void KeyedArchiver::encodeObject(const QVariant &value, const QString &key)
{
    // Valid only while a coding object's encodeWithCoder runs, when contexts_ holds its
    // dictionary; otherwise the archive fails.
    if (contexts_.empty()) {
        failed_ = true;
        return;
    }
    const quint64 uid = encodeValue(value);
    setItem(contexts_.back(), key, plist_new_uid(uid));
}

quint64 KeyedArchiver::reserve()
{
    // The slot stays null until its owner stores the finished node, which lets children be encoded
    // in between.
    objects_.push_back(nullptr);
    return objects_.size() - 1;
}

quint64 KeyedArchiver::slotFor(const void *identity, bool &known)
{
    if (auto it = identities_.constFind(identity); it != identities_.constEnd()) {
        known = true;
        return *it;
    }
    known = false;
    // The identity is recorded before the object's children are encoded. A reference back to the
    // object while it is being encoded therefore gets the same UID instead of recursing.
    const quint64 uid = reserve();
    identities_.insert(identity, uid);
    return uid;
}

quint64 KeyedArchiver::classUid(const QString &className, const QStringList &superclasses)
{
    // There is one description per class name; superclasses passed on later calls are ignored.
    if (auto it = classes_.constFind(className); it != classes_.constEnd())
        return *it;
    plist_t entry = plist_new_dict();
    plist_t classes = plist_new_array();
    plist_array_append_item(classes, stringNode(className));
    for (const QString &name : superclasses)
        plist_array_append_item(classes, stringNode(name));
    plist_dict_set_item(entry, "$classes", classes);
    plist_dict_set_item(entry, "$classname", stringNode(className));
    const quint64 uid = reserve();
    objects_[uid] = entry;
    classes_.insert(className, uid);
    return uid;
}

void KeyedArchiver::finishObject(quint64 uid, void *dict, const QString &className, const QStringList &superclasses)
{
    plist_dict_set_item(dict, "$class", plist_new_uid(classUid(className, superclasses)));
    objects_[uid] = dict;
}

void *KeyedArchiver::stringNode(const QString &text)
{
    // libplist takes C strings: a NUL inside would cut the text short.
    if (text.contains(QChar(0)))
        failed_ = true;
    return plist_new_string(text.toUtf8().constData());
}

quint64 KeyedArchiver::encodeValue(const QVariant &value)
{
    // An invalid value maps to UID 0, the "$null" slot. Once failed_ is set, every further call
    // does nothing and returns 0.
    if (failed_ || !value.isValid())
        return 0;
    if (depth_ >= kMaxDepth) {
        failed_ = true;
        return 0;
    }
    // The guard lowers depth_ on every return path, including the early returns below.
    struct DepthGuard
    {
        int &depth;
        explicit DepthGuard(int &d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(depth_);

    const QMetaType type = value.metaType();
    const int id = type.id();
    if (id == QMetaType::Bool || id == QMetaType::Double || id == QMetaType::Float || isIntegerType(id))
        return encodeNumber(value);
    if (id == QMetaType::QString)
        return encodeString(value.toString());
    if (id == QMetaType::QByteArray)
        return encodeData(value.toByteArray());
    // A QStringList is encoded as an NSArray of strings.
    if (id == QMetaType::QVariantList || id == QMetaType::QStringList)
        return encodeArray(value.toList());
    if (id == QMetaType::QVariantMap)
        return encodeDictionary(value.toMap());
    // The hash is copied into a map so its entries are written in key order.
    if (id == QMetaType::QVariantHash) {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            map.insert(it.key(), it.value());
        return encodeDictionary(map);
    }
    if (type == QMetaType::fromType<AttributedString>())
        return encodeAttributedString(value.value<AttributedString>());
    if (type == QMetaType::fromType<TextAttachmentPtr>())
        return encodeAttachment(value);
    if (type == QMetaType::fromType<FileWrapperPtr>())
        return encodeFileWrapper(value);
    if (id == QMetaType::QFont)
        return encodeFont(value.value<QFont>());
    if (type == QMetaType::fromType<ArchivedObject>())
        return encodeArchivedObject(value.value<ArchivedObject>());
    if (type == QMetaType::fromType<KeyedCodingPtr>())
        return encodeCodingObject(value.value<KeyedCodingPtr>());
    failed_ = true;
    return 0;
}

quint64 KeyedArchiver::encodeString(const QString &text)
{
    // Equal texts share one slot, so a string repeated anywhere in the archive is stored once.
    if (auto it = strings_.constFind(text); it != strings_.constEnd())
        return *it;
    const quint64 uid = reserve();
    objects_[uid] = stringNode(text);
    strings_.insert(text, uid);
    return uid;
}

quint64 KeyedArchiver::encodeNumber(const QVariant &value)
{
    const int id = value.metaType().id();
    QByteArray key;
    plist_t node = nullptr;
    if (id == QMetaType::Bool) {
        key = value.toBool() ? "b1" : "b0";
        node = plist_new_bool(value.toBool());
    } else if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = value.toDouble();
        // Reals are keyed by their bytes, so 0.0 and -0.0 get separate slots while two equal
        // doubles share one.
        key = "r" + QByteArray(reinterpret_cast<const char *>(&d), sizeof d);
        node = plist_new_real(d);
    } else {
        // libplist has one unsigned integer node; negative values keep their
        // two's complement and are written as 8-byte signed integers.
        const quint64 v = id == QMetaType::ULongLong || id == QMetaType::ULong || id == QMetaType::UInt
            ? value.toULongLong()
            : quint64(value.toLongLong());
        // Example: -1 becomes v = 0xFFFFFFFFFFFFFFFF with key "i18446744073709551615". The leading
        // letter keeps true, 1 and 1.0 apart.
        key = "i" + QByteArray::number(v);
        node = plist_new_uint(v);
    }
    if (auto it = numbers_.constFind(key); it != numbers_.constEnd()) {
        // A number already in the archive reuses its slot, and the new node is freed.
        plist_free(node);
        return *it;
    }
    const quint64 uid = reserve();
    objects_[uid] = node;
    numbers_.insert(key, uid);
    return uid;
}

quint64 KeyedArchiver::encodeData(const QByteArray &data)
{
    // Unlike strings, data is not shared: each call takes its own slot.
    const quint64 uid = reserve();
    objects_[uid] = plist_new_data(data.constData(), quint64(data.size()));
    return uid;
}

quint64 KeyedArchiver::encodeMutableData(const QByteArray &data)
{
    const quint64 uid = reserve();
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "NS.data", plist_new_data(data.constData(), quint64(data.size())));
    finishObject(uid, dict, QStringLiteral("NSMutableData"), chain({"NSData"}));
    return uid;
}

quint64 KeyedArchiver::encodeArray(const QVariantList &values)
{
    const quint64 uid = reserve();
    plist_t refs = plist_new_array();
    for (const QVariant &v : values) {
        // The element is still encoded, to UID 0, but the archive is marked failed.
        if (!v.isValid()) // an array holds no absent values
            failed_ = true;
        plist_array_append_item(refs, plist_new_uid(encodeValue(v)));
    }
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "NS.objects", refs);
    finishObject(uid, dict, QStringLiteral("NSArray"), kObjectChain);
    return uid;
}

quint64 KeyedArchiver::encodeDictionary(const QVariantMap &values)
{
    const quint64 uid = reserve();
    plist_t keys = plist_new_array();
    plist_t objects = plist_new_array();
    // All keys are encoded before any value, so key strings get the lower UIDs. Both loops follow
    // the map's key order, which keeps NS.keys and NS.objects aligned.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        plist_array_append_item(keys, plist_new_uid(encodeString(it.key())));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!it.value().isValid())
            failed_ = true;
        plist_array_append_item(objects, plist_new_uid(encodeValue(it.value())));
    }
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "NS.keys", keys);
    plist_dict_set_item(dict, "NS.objects", objects);
    finishObject(uid, dict, QStringLiteral("NSDictionary"), kObjectChain);
    return uid;
}

quint64 KeyedArchiver::encodeAttributedString(const AttributedString &text)
{
    const quint64 uid = reserve();
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "NSString", plist_new_uid(encodeString(text.string())));

    const QList<AttributedString::Run> &runs = text.runs();
    // A single run stores its dictionary directly; no runs leave NSAttributes out.
    if (runs.size() == 1) {
        plist_dict_set_item(dict, "NSAttributes", plist_new_uid(encodeValue(runs.first().attributes)));
    } else if (runs.size() > 1) {
        // Distinct dictionaries once, then (run length, index) pairs.
        QVariantList distinct;
        QByteArray info;
        for (const AttributedString::Run &run : runs) {
            qsizetype index = -1;
            // A linear search by QVariant equality, so runs with equal attributes share one index
            // into distinct.
            for (qsizetype i = 0; i < distinct.size() && index < 0; ++i) {
                if (distinct[i] == QVariant(run.attributes))
                    index = i;
            }
            if (index < 0) {
                index = distinct.size();
                distinct.append(run.attributes);
            }
            // Example: runs of 5 and 3 characters with different attributes, then 2 with the first
            // run's attributes again, give 05 00 03 01 02 00.
            appendVarint(info, quint64(run.length));
            appendVarint(info, quint64(index));
        }
        plist_dict_set_item(dict, "NSAttributes", plist_new_uid(encodeArray(distinct)));
        plist_dict_set_item(dict, "NSAttributeInfo", plist_new_uid(encodeMutableData(info)));
    }
    finishObject(uid, dict, QStringLiteral("NSAttributedString"), kObjectChain);
    return uid;
}

quint64 KeyedArchiver::encodeAttachment(const QVariant &value)
{
    const TextAttachmentPtr attachment = value.value<TextAttachmentPtr>();
    if (!attachment) {
        failed_ = true;
        return 0;
    }
    bool known = false;
    const quint64 uid = slotFor(attachment.get(), known);
    if (known)
        return uid;
    plist_t dict = plist_new_dict();
    // Without a file wrapper the reference is UID 0, the "$null" slot.
    const quint64 wrapperUid = attachment->fileWrapper()
        ? encodeFileWrapper(QVariant::fromValue(attachment->fileWrapper()))
        : 0;
    plist_dict_set_item(dict, "NSFileWrapper", plist_new_uid(wrapperUid));
    finishObject(uid, dict, QStringLiteral("NSTextAttachment"), kObjectChain);
    return uid;
}

quint64 KeyedArchiver::encodeFileWrapper(const QVariant &value)
{
    const FileWrapperPtr wrapper = value.value<FileWrapperPtr>();
    if (!wrapper) {
        failed_ = true;
        return 0;
    }
    bool known = false;
    const quint64 uid = slotFor(wrapper.get(), known);
    if (known)
        return uid;

    // The wrapper is stored as its flat container bytes inside NSMutableData.
    const quint64 dataUid = encodeMutableData(flatFileWrapperData(*wrapper));
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "NSFileWrapperData", plist_new_uid(dataUid));
    finishObject(uid, dict, QStringLiteral("NSFileWrapper"), kObjectChain);
    return uid;
}

quint64 KeyedArchiver::encodeFont(const QFont &font)
{
    // As the platform stores a font: its PostScript-style name, its size in
    // points and its flags.
    QString name = font.family();
    // Example: bold "Plain Sans" becomes "PlainSans-Bold".
    name.remove(QLatin1Char(' '));
    if (font.bold() && font.italic())
        name += QStringLiteral("-BoldItalic");
    else if (font.bold())
        name += QStringLiteral("-Bold");
    else if (font.italic())
        name += QStringLiteral("-Italic");
    // A font sized in pixels has no positive point size, so 12 points is written instead.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;

    const quint64 uid = reserve();
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "NSName", plist_new_uid(encodeString(name)));
    plist_dict_set_item(dict, "NSSize", plist_new_real(size));
    plist_dict_set_item(dict, "NSfFlags", plist_new_uint(16));
    finishObject(uid, dict, QStringLiteral("NSFont"), kObjectChain);
    return uid;
}

quint64 KeyedArchiver::encodeArchivedObject(const ArchivedObject &object)
{
    const quint64 uid = reserve();
    plist_t dict = plist_new_dict();
    // Inline values become plist nodes in place, not UID references. An unsupported type fails the
    // archive but still yields a node, so the dictionary stays complete.
    std::function<plist_t(const QVariant &)> inlineNode = [&](const QVariant &v) -> plist_t {
        const int id = v.metaType().id();
        if (id == QMetaType::Bool)
            return plist_new_bool(v.toBool());
        if (id == QMetaType::Double || id == QMetaType::Float)
            return plist_new_real(v.toDouble());
        // Integers go through toLongLong, so negative values keep their two's complement, as in
        // encodeNumber.
        if (isIntegerType(id))
            return plist_new_uint(quint64(v.toLongLong()));
        if (id == QMetaType::QString)
            return stringNode(v.toString());
        if (id == QMetaType::QByteArray) {
            const QByteArray d = v.toByteArray();
            return plist_new_data(d.constData(), quint64(d.size()));
        }
        if (id == QMetaType::QVariantList) {
            plist_t array = plist_new_array();
            for (const QVariant &item : v.toList())
                plist_array_append_item(array, inlineNode(item));
            return array;
        }
        failed_ = true;
        return plist_new_bool(false);
    };
    for (const ArchivedObject::Field &field : object.fields) {
        // Keys starting with '$' are skipped, since finishObject adds $class itself.
        if (field.key.startsWith(QLatin1Char('$')))
            continue;
        plist_t node = nullptr;
        switch (field.kind) {
        case ArchivedObject::FieldKind::Inline:
            node = inlineNode(field.value);
            break;
        case ArchivedObject::FieldKind::Reference:
            // A reference field's value becomes an object of its own, linked by UID.
            node = plist_new_uid(encodeValue(field.value));
            break;
        case ArchivedObject::FieldKind::ReferenceList:
            node = plist_new_array();
            for (const QVariant &item : field.value.toList())
                plist_array_append_item(node, plist_new_uid(encodeValue(item)));
            break;
        }
        setItem(dict, field.key, node);
    }
    finishObject(uid, dict, object.className, object.superclasses);
    return uid;
}

quint64 KeyedArchiver::encodeCodingObject(const KeyedCodingPtr &object)
{
    if (!object) {
        failed_ = true;
        return 0;
    }
    bool known = false;
    const quint64 uid = slotFor(object.get(), known);
    if (known)
        return uid;
    plist_t dict = plist_new_dict();
    // While encodeWithCoder runs, encodeObject writes into this dictionary. Nested coding objects
    // push their own dictionary on top and pop it before returning.
    contexts_.push_back(dict);
    object->encodeWithCoder(*this);
    contexts_.pop_back();
    finishObject(uid, dict, object->archiveClassName(), object->archiveSuperclasses());
    return uid;
}

} // namespace quillon
