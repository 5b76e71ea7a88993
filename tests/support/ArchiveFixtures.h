#pragma once

// Builders for hand-made keyed archives, written node by node with libplist
// the way the platform lays them out, independent of KeyedArchiver.

#include "platform/AttributedString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <plist/plist.h>

#include <initializer_list>
#include <utility>

namespace quillon::testing {

class ArchiveBuilder
{
public:
    ArchiveBuilder() : objects_(plist_new_array()) { plist_array_append_item(objects_, plist_new_string("$null")); }
    ~ArchiveBuilder() { plist_free(objects_); }

    // Appends a node to "$objects" and answers its UID.
    quint64 add(plist_t node)
    {
        plist_array_append_item(objects_, node);
        return plist_array_get_size(objects_) - 1;
    }
    quint64 addString(const QString &s) { return add(plist_new_string(s.toUtf8().constData())); }
    quint64 addClass(const QString &name, const QStringList &supers = {QStringLiteral("NSObject")})
    {
        plist_t entry = plist_new_dict();
        plist_t classes = plist_new_array();
        plist_array_append_item(classes, plist_new_string(name.toUtf8().constData()));
        for (const QString &s : supers)
            plist_array_append_item(classes, plist_new_string(s.toUtf8().constData()));
        plist_dict_set_item(entry, "$classes", classes);
        plist_dict_set_item(entry, "$classname", plist_new_string(name.toUtf8().constData()));
        return add(entry);
    }
    // An object dictionary; items are (key, node) and take ownership.
    quint64 addObject(quint64 classUid, std::initializer_list<std::pair<const char *, plist_t>> items)
    {
        plist_t dict = plist_new_dict();
        for (const auto &[key, node] : items)
            plist_dict_set_item(dict, key, node);
        plist_dict_set_item(dict, "$class", plist_new_uid(classUid));
        return add(dict);
    }
    // Reserves a slot to fill later with set().
    quint64 reserve() { return add(plist_new_bool(false)); }
    void set(quint64 uid, plist_t node) { plist_array_set_item(objects_, node, uint32_t(uid)); }

    static plist_t uidArray(std::initializer_list<quint64> uids)
    {
        plist_t a = plist_new_array();
        for (quint64 u : uids)
            plist_array_append_item(a, plist_new_uid(u));
        return a;
    }
    static plist_t data(const QByteArray &bytes) { return plist_new_data(bytes.constData(), quint64(bytes.size())); }

    // The archive with `root` as its root object.
    QByteArray finish(quint64 root)
    {
        plist_t archive = plist_new_dict();
        plist_dict_set_item(archive, "$version", plist_new_uint(100000));
        plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "root", plist_new_uid(root));
        plist_dict_set_item(archive, "$top", top);
        plist_dict_set_item(archive, "$objects", plist_copy(objects_));
        char *bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(archive, &bytes, &length);
        plist_free(archive);
        QByteArray out(bytes, length);
        plist_to_bin_free(bytes);
        return out;
    }

private:
    plist_t objects_;
};

// The flat container of a regular file, written byte by byte.
inline QByteArray flatRegularFile(const QByteArray &contents, const QString &name, bool extendedLength = false)
{
    auto u32 = [](QByteArray &out, quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    const QList<QByteArray> names{".", "__@PreferredName@__", "__@UTF8PreferredName@__"};
    const QList<QByteArray> bodies{contents, name.toLatin1(), name.toUtf8()};
    QByteArray out("rtfd");
    u32(out, 0);
    u32(out, 3);
    u32(out, 3);
    for (const QByteArray &n : names) {
        u32(out, quint32(n.size()));
        out.append(n);
    }
    for (const QByteArray &b : bodies)
        u32(out, quint32(b.size()));
    for (const QByteArray &b : bodies) {
        u32(out, 1);
        if (extendedLength) {
            u32(out, 0x80000000u);
            u32(out, quint32(b.size()));
            u32(out, 2);
            out.append(b);
            out.append(2, '\0');
        } else {
            u32(out, quint32(b.size()));
            out.append(b);
        }
    }
    return out;
}

// Keys of the object dictionary at `index` of an archive's "$objects", in
// stored order.
QStringList objectKeys(const QByteArray &archive, uint32_t index);

// A readable dump of attributed text: text, then per run its length and
// attributes, attachments shown by their wrapper's name and contents.
QString describe(const AttributedString &text);

} // namespace quillon::testing
