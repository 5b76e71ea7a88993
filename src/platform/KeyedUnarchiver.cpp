/*
 * Reads a keyed archive, a binary property list with "$archiver", "$version", "$top" and
 * "$objects", back into QVariants using the same value mapping KeyedArchiver writes.
 * unarchiveObjectWithData checks the envelope, then hands the "$objects" array to a reader that
 * follows UIDs through decodeReference, decodeIndex and decodeNode to decodeObject. decodeObject
 * picks a decoder by "$classname", and each decoder recurses through decodeField and
 * decodeReference. Each slot is decoded at most once and cached in values_, state_ catches cycles
 * and depth_ bounds nesting. Once failed_ is set, the whole result is thrown away; classes from
 * the table read their keys through decodeObjectForKey while their dictionary is on contexts_.
 */
#include "platform/KeyedUnarchiver.h"

#include "platform/ArchivedObject.h"
#include "platform/AttributedString.h"
#include "platform/BinaryPlistCheck.h"
#include "platform/FlatFileWrapper.h"
#include "platform/ReadOnlyFile.h"

#include <QFile>
#include <QSet>

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace quillon {

namespace {

// Classes kept as opaque values: what attribute dictionaries from elsewhere hold.
const QSet<QString> kOpaqueClasses{
    QStringLiteral("NSFont"),           QStringLiteral("NSFontDescriptor"),
    QStringLiteral("NSColor"),          QStringLiteral("NSColorSpace"),
    QStringLiteral("NSParagraphStyle"), QStringLiteral("NSMutableParagraphStyle"),
    QStringLiteral("NSTextTab"),
};

struct PlistDeleter
{
    // Lets PlistHolder free the whole parsed tree on every return path of unarchiveObjectWithData.
    void operator()(void *node) const { plist_free(node); }
};
using PlistHolder = std::unique_ptr<void, PlistDeleter>;

// False for a null node or any non-string node, so callers can pass an unchecked dictionary lookup
// straight in.
bool isString(plist_t node, const char *expected)
{
    return node && plist_get_node_type(node) == PLIST_STRING && plist_string_val_compare(node, expected) == 0;
}

QString stringValue(plist_t node)
{
    // The explicit length keeps embedded NUL characters; a node with no string pointer gives a
    // null QString.
    uint64_t length = 0;
    const char *ptr = plist_get_string_ptr(node, &length);
    return ptr ? QString::fromUtf8(ptr, qsizetype(length)) : QString();
}

QByteArray dataValue(plist_t node)
{
    // As with stringValue, a node with no data pointer yields an empty QByteArray.
    uint64_t length = 0;
    const char *ptr = plist_get_data_ptr(node, &length);
    return ptr ? QByteArray(ptr, qsizetype(length)) : QByteArray();
}

// An inline scalar, or an invalid QVariant for any other node.
QVariant scalarValue(plist_t node)
{
    // UID, array and dictionary nodes fall to the default case and come back invalid, which
    // decodeScalar and decodeOpaque treat as failure.
    switch (plist_get_node_type(node)) {
    case PLIST_STRING:
        return stringValue(node);
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return qint64(v);
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return d;
    }
    case PLIST_DATA:
        return dataValue(node);
    default:
        return {};
    }
}

bool readVarint(const QByteArray &data, qsizetype &pos, quint64 &value)
{
    // Little-endian base-128: seven bits per byte, high bit set means more follow. Bytes 0x85 0x01
    // give 5 | (1 << 7) = 133 and leave pos two bytes on; truncated input, or a tenth byte that
    // still has the high bit set, returns false.
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos >= data.size())
            return false;
        const quint8 byte = quint8(data[pos++]);
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

} // namespace

QVariant KeyedUnarchiver::unarchiveObjectWithFile(const QString &path, const KeyedClassTable &classes)
{
    QFile file;
    // Rejects an oversized file before reading; reading one byte past the limit means a file that
    // grew after the size check still arrives larger than limits.maxBytes below.
    if (!openRegularFileForReading(file, path) || file.size() > kMaxArchiveBytes)
        return {};
    return unarchiveObjectWithData(file.read(kMaxArchiveBytes + 1), classes);
}

QVariant KeyedUnarchiver::unarchiveObjectWithData(const QByteArray &data, const KeyedClassTable &classes)
{
    // The byte-level check runs before libplist parses anything, with the same size limit as the
    // file path.
    BinaryPlistLimits limits;
    limits.maxBytes = kMaxArchiveBytes;
    if (!isSafeBinaryPropertyList(data, limits))
        return {};
    plist_t parsed = nullptr;
    // The return code is not examined; a failed parse leaves parsed null, which the next check
    // rejects.
    plist_from_bin(data.constData(), uint32_t(data.size()), &parsed);
    PlistHolder holder(parsed);
    if (!parsed || plist_get_node_type(parsed) != PLIST_DICT)
        return {};

    // Envelope rules: exact archiver name, "$version" the unsigned integer 100000, "$top" a
    // dictionary whose "root" is a UID, and "$objects" a non-empty array whose slot 0 is the
    // string "$null".
    if (!isString(plist_dict_get_item(parsed, "$archiver"), "NSKeyedArchiver"))
        return {};
    plist_t version = plist_dict_get_item(parsed, "$version");
    if (!version || plist_get_node_type(version) != PLIST_UINT || plist_uint_val_compare(version, 100000) != 0)
        return {};
    plist_t top = plist_dict_get_item(parsed, "$top");
    plist_t objects = plist_dict_get_item(parsed, "$objects");
    if (!top || plist_get_node_type(top) != PLIST_DICT || !objects || plist_get_node_type(objects) != PLIST_ARRAY)
        return {};
    plist_t root = plist_dict_get_item(top, "root");
    if (!root || plist_get_node_type(root) != PLIST_UID)
        return {};
    const quint64 count = plist_array_get_size(objects);
    if (count == 0 || !isString(plist_array_get_item(objects, 0), "$null"))
        return {};

    // objects_ points into parsed, which holder keeps alive until after the reader has finished.
    // state_ is 0 for unvisited, 1 while decoding and 2 when done.
    KeyedUnarchiver reader(classes);
    reader.objects_ = objects;
    reader.objectCount_ = count;
    reader.state_.assign(count, 0);
    reader.values_.resize(count);
    const QVariant result = reader.decodeReference(root);
    if (reader.failed_)
        return {};
    return result;
}

bool KeyedUnarchiver::containsValueForKey(const QString &key) const
{
    // Only meaningful inside decodeCoding; "$" keys such as "$class" stay hidden from class
    // factories.
    if (contexts_.empty() || key.startsWith(QLatin1Char('$')))
        return false;
    return plist_dict_get_item(contexts_.back(), key.toUtf8().constData()) != nullptr;
}

QVariant KeyedUnarchiver::decodeObjectForKey(const QString &key)
{
    // Once failed_ is set, further reads by a factory return invalid values instead of decoding
    // more.
    if (failed_ || contexts_.empty() || key.startsWith(QLatin1Char('$')))
        return {};
    return decodeField(contexts_.back(), key.toUtf8().constData());
}

QVariant KeyedUnarchiver::decodeField(void *dict, const char *key)
{
    // An absent key is not a failure and gives an invalid QVariant; a UID is followed, and any
    // other inline node must be a scalar.
    plist_t node = plist_dict_get_item(dict, key);
    if (!node)
        return {};
    if (plist_get_node_type(node) == PLIST_UID)
        return decodeReference(node);
    return decodeScalar(node);
}

QVariant KeyedUnarchiver::decodeReference(void *node)
{
    if (!node || plist_get_node_type(node) != PLIST_UID)
        return failure();
    uint64_t index = 0;
    plist_get_uid_val(node, &index);
    return decodeIndex(index);
}

QVariant KeyedUnarchiver::decodeIndex(quint64 index)
{
    // Index 0 is the "$null" slot and decodes to an invalid QVariant without failing; an
    // out-of-range UID fails.
    if (failed_)
        return {};
    if (index >= objectCount_)
        return failure();
    if (index == 0)
        return {};
    // A slot reached twice returns the cached value, so an object shared by several fields becomes
    // one shared pointer rather than two copies.
    if (state_[index] == 2)
        return values_[index];
    // Reaching a slot still marked 1 means the graph loops back into an object being built, which
    // cannot be returned yet.
    if (state_[index] == 1 || depth_ >= kMaxDepth) // a cycle, or too deep
        return failure();
    state_[index] = 1;
    ++depth_;
    QVariant value = decodeNode(plist_array_get_item(objects_, uint32_t(index)));
    --depth_;
    // The slot is marked done even after a failure; failed_ then stops every caller, so the empty
    // cached value is never used.
    state_[index] = 2;
    if (failed_)
        return {};
    values_[index] = value;
    return value;
}

QVariant KeyedUnarchiver::decodeNode(void *node)
{
    if (!node)
        return failure();
    if (plist_get_node_type(node) == PLIST_DICT)
        return decodeObject(node);
    return decodeScalar(node);
}

QVariant KeyedUnarchiver::decodeScalar(void *node)
{
    const QVariant value = scalarValue(node);
    if (!value.isValid())
        return failure();
    return value;
}

QVariant KeyedUnarchiver::decodeObject(void *dict)
{
    // The class slot must be a dictionary with a string "$classname" and an all-string "$classes".
    // The name is removed from the front of the chain, so "$classes" ["NSFont", "NSObject"] gives
    // superclasses ["NSObject"].
    plist_t classRef = plist_dict_get_item(dict, "$class");
    if (!classRef || plist_get_node_type(classRef) != PLIST_UID)
        return failure();
    uint64_t classIndex = 0;
    plist_get_uid_val(classRef, &classIndex);
    if (classIndex == 0 || classIndex >= objectCount_)
        return failure();
    plist_t entry = plist_array_get_item(objects_, uint32_t(classIndex));
    if (!entry || plist_get_node_type(entry) != PLIST_DICT)
        return failure();
    plist_t nameNode = plist_dict_get_item(entry, "$classname");
    plist_t chainNode = plist_dict_get_item(entry, "$classes");
    if (!nameNode || plist_get_node_type(nameNode) != PLIST_STRING || !chainNode
        || plist_get_node_type(chainNode) != PLIST_ARRAY)
        return failure();
    QStringList chain;
    const uint32_t chainSize = plist_array_get_size(chainNode);
    for (uint32_t i = 0; i < chainSize; ++i) {
        plist_t item = plist_array_get_item(chainNode, i);
        if (plist_get_node_type(item) != PLIST_STRING)
            return failure();
        chain.append(stringValue(item));
    }
    const QString className = stringValue(nameNode);
    if (!chain.isEmpty() && chain.first() == className)
        chain.removeFirst();

    // Built-in classes are matched before the caller's table, so the table cannot replace them; a
    // class found nowhere fails the whole archive.
    if (className == u"NSString" || className == u"NSMutableString") {
        const QVariant text = decodeField(dict, "NS.string");
        if (text.metaType().id() != QMetaType::QString)
            return failure();
        return text;
    }
    if (className == u"NSData" || className == u"NSMutableData") {
        const QVariant data = decodeField(dict, "NS.data");
        if (data.metaType().id() != QMetaType::QByteArray)
            return failure();
        return data;
    }
    if (className == u"NSArray" || className == u"NSMutableArray")
        return decodeArray(dict);
    if (className == u"NSDictionary" || className == u"NSMutableDictionary")
        return decodeDictionary(dict);
    if (className == u"NSAttributedString" || className == u"NSMutableAttributedString")
        return decodeAttributedString(dict);
    if (className == u"NSTextAttachment")
        return decodeAttachment(dict);
    if (className == u"NSFileWrapper")
        return decodeFileWrapper(dict);
    if (kOpaqueClasses.contains(className))
        return decodeOpaque(dict, className, chain);
    if (auto it = classes_.constFind(className); it != classes_.constEnd())
        return decodeCoding(dict, *it);
    return failure();
}

QVariant KeyedUnarchiver::decodeArray(void *dict)
{
    plist_t refs = plist_dict_get_item(dict, "NS.objects");
    if (!refs || plist_get_node_type(refs) != PLIST_ARRAY)
        return failure();
    QVariantList out;
    const uint32_t size = plist_array_get_size(refs);
    out.reserve(size);
    // Every element must be a UID to a non-null value; a "$null" element decodes invalid and fails
    // the array.
    for (uint32_t i = 0; i < size && !failed_; ++i) {
        const QVariant v = decodeReference(plist_array_get_item(refs, i));
        if (!v.isValid())
            return failure();
        out.append(v);
    }
    if (failed_)
        return {};
    return out;
}

QVariant KeyedUnarchiver::decodeDictionary(void *dict)
{
    plist_t keys = plist_dict_get_item(dict, "NS.keys");
    plist_t values = plist_dict_get_item(dict, "NS.objects");
    // Keys and values are parallel arrays of equal length. Each key must decode to a string, and a
    // repeated key keeps the last value inserted.
    if (!keys || !values || plist_get_node_type(keys) != PLIST_ARRAY || plist_get_node_type(values) != PLIST_ARRAY
        || plist_array_get_size(keys) != plist_array_get_size(values))
        return failure();
    QVariantMap out;
    const uint32_t size = plist_array_get_size(keys);
    for (uint32_t i = 0; i < size && !failed_; ++i) {
        const QVariant key = decodeReference(plist_array_get_item(keys, i));
        const QVariant value = decodeReference(plist_array_get_item(values, i));
        if (key.metaType().id() != QMetaType::QString || !value.isValid())
            return failure();
        out.insert(key.toString(), value);
    }
    if (failed_)
        return {};
    return out;
}

QVariant KeyedUnarchiver::decodeAttributedString(void *dict)
{
    // Without "NSAttributeInfo" one run covers the whole string, using "NSAttributes" or an empty
    // map. With it, "NSAttributes" is a list of attribute maps and the info bytes are varint pairs
    // of run length and list index.
    const QVariant text = decodeField(dict, "NSString");
    if (text.metaType().id() != QMetaType::QString)
        return failure();
    const QString string = text.toString();
    const QVariant attributes = decodeField(dict, "NSAttributes");
    const QVariant info = decodeField(dict, "NSAttributeInfo");
    if (failed_)
        return {};

    // An attachment attribute, if present, must already have decoded to a TextAttachmentPtr, so no
    // other value under that name reaches AttributedString.
    auto checkedAttributes = [&](const QVariant &v, QVariantMap &out) {
        if (v.metaType().id() != QMetaType::QVariantMap)
            return false;
        out = v.toMap();
        const auto attachment = out.constFind(AttributedString::kAttachmentAttributeName);
        return attachment == out.constEnd() || attachment->metaType() == QMetaType::fromType<TextAttachmentPtr>();
    };

    QList<AttributedString::Run> runs;
    if (!info.isValid()) {
        QVariantMap map;
        if (attributes.isValid() && !checkedAttributes(attributes, map))
            return failure();
        runs.append({string.size(), map});
    } else {
        if (info.metaType().id() != QMetaType::QByteArray || attributes.metaType().id() != QMetaType::QVariantList)
            return failure();
        QList<QVariantMap> table;
        for (const QVariant &v : attributes.toList()) {
            QVariantMap map;
            if (!checkedAttributes(v, map))
                return failure();
            table.append(map);
        }
        const QByteArray bytes = info.toByteArray();
        qsizetype pos = 0;
        quint64 covered = 0;
        // For "Hello", a table [A, B] and bytes 02 00 03 01, the loop yields runs (2, A) and (3,
        // B), with covered ending at 5.
        while (pos < bytes.size()) {
            quint64 length = 0, index = 0;
            if (!readVarint(bytes, pos, length) || !readVarint(bytes, pos, index))
                return failure();
            // Comparing against the remaining length keeps covered at most the string size, so
            // neither the subtraction nor covered + length can wrap.
            if (index >= quint64(table.size()) || length > quint64(string.size()) - covered)
                return failure();
            covered += length;
            runs.append({qsizetype(length), table[qsizetype(index)]});
        }
        // The runs must cover the string exactly; an empty string with empty info gives no runs
        // and passes.
        if (covered != quint64(string.size()))
            return failure();
    }
    return QVariant::fromValue(AttributedString::fromRuns(string, runs));
}

QVariant KeyedUnarchiver::decodeAttachment(void *dict)
{
    // The wrapper is optional: when absent, value<FileWrapperPtr>() yields a null pointer and the
    // attachment holds no file.
    const QVariant wrapper = decodeField(dict, "NSFileWrapper");
    if (failed_ || (wrapper.isValid() && wrapper.metaType() != QMetaType::fromType<FileWrapperPtr>()))
        return failure();
    return QVariant::fromValue(std::make_shared<TextAttachment>(wrapper.value<FileWrapperPtr>()));
}

QVariant KeyedUnarchiver::decodeFileWrapper(void *dict)
{
    // "NSFileWrapperData" must be data, and an empty result from fileWrapperFromFlatData fails the
    // archive.
    const QVariant data = decodeField(dict, "NSFileWrapperData");
    if (data.metaType().id() != QMetaType::QByteArray)
        return failure();
    auto wrapper = fileWrapperFromFlatData(data.toByteArray());
    if (!wrapper)
        return failure();
    return QVariant::fromValue(std::make_shared<FileWrapper>(std::move(*wrapper)));
}

QVariant KeyedUnarchiver::decodeOpaque(void *dict, const QString &className, const QStringList &superclasses)
{
    // Keeps every non-"$" key as a field, recording whether it was a reference, a list of
    // references or an inline value, so the object can be written back as it was read. Field order
    // follows libplist's dictionary iteration.
    ArchivedObject object;
    object.className = className;
    object.superclasses = superclasses;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dict, &it);
    for (;;) {
        char *key = nullptr;
        plist_t node = nullptr;
        plist_dict_next_item(dict, it, &key, &node);
        // The iterator signals the end with a null node; the key is freed on both paths.
        if (!node) {
            free(key);
            break;
        }
        const QString name = QString::fromUtf8(key);
        free(key);
        if (name.startsWith(QLatin1Char('$')))
            continue;
        ArchivedObject::Field field{name, {}, ArchivedObject::FieldKind::Inline};
        const plist_type type = plist_get_node_type(node);
        if (type == PLIST_UID) {
            field.kind = ArchivedObject::FieldKind::Reference;
            field.value = decodeReference(node);
        } else if (type == PLIST_ARRAY) {
            QVariantList items;
            const uint32_t size = plist_array_get_size(node);
            // The first item decides whether the array is a reference list; any later item of the
            // other kind fails, and an empty array counts as inline.
            bool refs = size > 0 && plist_get_node_type(plist_array_get_item(node, 0)) == PLIST_UID;
            for (uint32_t i = 0; i < size && !failed_; ++i) {
                plist_t item = plist_array_get_item(node, i);
                const bool isRef = plist_get_node_type(item) == PLIST_UID;
                const QVariant v = isRef ? decodeReference(item) : scalarValue(item);
                if (isRef != refs || (!isRef && !v.isValid()))
                    failed_ = true;
                items.append(v);
            }
            field.kind = refs ? ArchivedObject::FieldKind::ReferenceList : ArchivedObject::FieldKind::Inline;
            field.value = items;
        } else {
            field.value = scalarValue(node);
            if (!field.value.isValid())
                failed_ = true;
        }
        if (failed_)
            break;
        object.fields.append(field);
    }
    // Reached on both the normal end and the failure break, so the iterator is always released.
    free(it);
    if (failed_)
        return {};
    return QVariant::fromValue(object);
}

QVariant KeyedUnarchiver::decodeCoding(void *dict, const KeyedClassFactory &factory)
{
    // While the factory runs, decodeObjectForKey reads this dictionary; nested objects push and
    // pop their own, so the stack always ends with the object being built.
    contexts_.push_back(dict);
    KeyedCodingPtr object = factory ? factory(*this) : nullptr;
    contexts_.pop_back();
    // A missing factory or a null result refuses the whole archive, as does any failure during the
    // factory's reads.
    if (!object || failed_)
        return failure();
    return QVariant::fromValue(object);
}

} // namespace quillon
