// Archives from outside must never crash or hang the reader, and any fault
// yields no object at all.
#include "platform/BinaryPlistCheck.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "support/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstdlib>
#include <functional>
#include <random>

using namespace quillon;
using quillon::testing::ArchiveBuilder;

namespace {

// Adds an NSArray object whose NS.objects refers to the given object indexes, and returns the new
// object's index.
quint64 stringArray(ArchiveBuilder &b, std::initializer_list<quint64> elements)
{
    return b.addObject(b.addClass(QStringLiteral("NSArray")), {{"NS.objects", ArchiveBuilder::uidArray(elements)}});
}

// A binary property list written byte by byte: objects given as raw bytes,
// 4-byte offsets and 4-byte references.
QByteArray rawBplist(const QList<QByteArray> &objects, quint64 top = 0)
{
    // Objects are laid out back to back after the header, each offset recorded where it lands, and
    // the offset table follows them. Because the bytes are placed by hand, cases can hold
    // structures the library writer would never produce.
    QByteArray out("bplist00");
    QList<quint32> offsets;
    for (const QByteArray &o : objects) {
        offsets.append(quint32(out.size()));
        out.append(o);
    }
    const quint64 table = quint64(out.size());
    for (quint32 off : offsets) {
        char be[4];
        qToBigEndian(off, be);
        out.append(be, 4);
    }
    // The 32-byte trailer of the binary property list format: six unused bytes, offset size 4,
    // reference size 4, then object count, top object index and offset table position as
    // big-endian 64-bit numbers.
    out.append(6, '\0');
    out.append(char(4));
    out.append(char(4));
    for (quint64 v : {quint64(objects.size()), top, table}) {
        char be[8];
        qToBigEndian(v, be);
        out.append(be, 8);
    }
    return out;
}

// A big-endian 4-byte object reference, matching the reference size rawBplist puts in the trailer.
QByteArray ref32(quint32 index)
{
    char be[4];
    qToBigEndian(index, be);
    return QByteArray(be, 4);
}

// Text with a token attachment and two runs.
AttributedString sampleText()
{
    AttributedString text(QStringLiteral("Hi "));
    auto wrapper = std::make_shared<FileWrapper>();
    wrapper->preferredFilename = QStringLiteral("Token.ftc");
    wrapper->regularFileContents = "Title";
    text.append(AttributedString::withAttachment(std::make_shared<TextAttachment>(wrapper)));
    text.append(QStringLiteral(" there"), {{QStringLiteral("NSColorName"), QStringLiteral("red")}});
    return text;
}

// The smallest good archive, an NSArray holding the string "a". Several cases below damage its
// bytes.
QByteArray validArchive()
{
    ArchiveBuilder b;
    return b.finish(stringArray(b, {b.addString(QStringLiteral("a"))}));
}

struct HostileCase
{
    const char *name;
    // A function, so each case builds its bytes only when the test runs.
    std::function<QByteArray()> bytes;
};

const QList<HostileCase> &hostileCases()
{
    // Built on the first call and kept for the life of the process.
    static const QList<HostileCase> cases{
        {"empty", [] { return QByteArray(); }},
        {"not a plist", [] { return QByteArray("hello world, this is not an archive at all"); }},
        {"truncated by one byte", [] { return validArchive().chopped(1); }},
        {"truncated to half", [] { return validArchive().left(validArchive().size() / 2); }},
        {"xml plist",
         [] { return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>"); }},
        {"wrong archiver",
         [] {
             // The replacement has the same length, so every offset stays valid and only the
             // archiver name is wrong.
             QByteArray a = validArchive();
             a.replace("NSKeyedArchiver", "NSKeyedArchivez");
             return a;
         }},
        {"first object not $null",
         [] {
             QByteArray a = validArchive();
             a.replace("$null", "$nulx");
             return a;
         }},
        {"root UID out of range",
         [] {
             // Root index 99 lies past the few objects added.
             ArchiveBuilder b;
             b.addString(QStringLiteral("x"));
             return b.finish(99);
         }},
        {"element UID out of range",
         [] {
             ArchiveBuilder b;
             // Element 1000 lies past the end of $objects.
             return b.finish(stringArray(b, {1000}));
         }},
        {"array holding itself",
         [] {
             // The array's only element is its own index, so a reader that follows references
             // without tracking what it is already decoding would never finish.
             ArchiveBuilder b;
             const quint64 cls = b.addClass(QStringLiteral("NSArray"));
             const quint64 self = b.reserve();
             plist_t dict = plist_new_dict();
             plist_dict_set_item(dict, "NS.objects", ArchiveBuilder::uidArray({self}));
             plist_dict_set_item(dict, "$class", plist_new_uid(cls));
             b.set(self, dict);
             return b.finish(self);
         }},
        {"two dictionaries holding each other",
         [] {
             ArchiveBuilder b;
             const quint64 cls = b.addClass(QStringLiteral("NSDictionary"));
             const quint64 key = b.addString(QStringLiteral("k"));
             const quint64 first = b.reserve(), second = b.reserve();
             // first lists second as its only value, and second lists first.
             for (auto [at, other] : {std::pair{first, second}, std::pair{second, first}}) {
                 plist_t dict = plist_new_dict();
                 plist_dict_set_item(dict, "NS.keys", ArchiveBuilder::uidArray({key}));
                 plist_dict_set_item(dict, "NS.objects", ArchiveBuilder::uidArray({other}));
                 plist_dict_set_item(dict, "$class", plist_new_uid(cls));
                 b.set(at, dict);
             }
             return b.finish(first);
         }},
        {"unknown class",
         [] {
             ArchiveBuilder b;
             // NSWindow is a class the reader does not handle, and no table is passed for it.
             return b.finish(b.addObject(b.addClass(QStringLiteral("NSWindow")), {}));
         }},
        {"$classes not an array",
         [] {
             ArchiveBuilder b;
             // A hand-made class entry whose $classes is a string instead of an array of names.
             plist_t entry = plist_new_dict();
             plist_dict_set_item(entry, "$classname", plist_new_string("NSArray"));
             plist_dict_set_item(entry, "$classes", plist_new_string("NSArray"));
             const quint64 cls = b.add(entry);
             return b.finish(b.addObject(cls, {{"NS.objects", ArchiveBuilder::uidArray({})}}));
         }},
        {"$class pointing at a string",
         [] {
             ArchiveBuilder b;
             // $class refers to a plain string, not to a class entry.
             return b.finish(b.addObject(b.addString(QStringLiteral("NSArray")), {}));
         }},
        {"array elements that are not UIDs",
         [] {
             ArchiveBuilder b;
             // NS.objects holds a string inline where references are expected.
             plist_t elements = plist_new_array();
             plist_array_append_item(elements, plist_new_string("inline"));
             return b.finish(b.addObject(b.addClass(QStringLiteral("NSArray")), {{"NS.objects", elements}}));
         }},
        {"dictionary with more keys than values",
         [] {
             // Two keys against one value: the counts must match.
             ArchiveBuilder b;
             const quint64 k = b.addString(QStringLiteral("k"));
             return b.finish(b.addObject(b.addClass(QStringLiteral("NSDictionary")),
                                         {{"NS.keys", ArchiveBuilder::uidArray({k, k})},
                                          {"NS.objects", ArchiveBuilder::uidArray({k})}}));
         }},
        {"dictionary key that is not a string",
         [] {
             ArchiveBuilder b;
             // The key is a number, where dictionary keys must be strings.
             const quint64 n = b.add(plist_new_uint(3));
             return b.finish(b.addObject(b.addClass(QStringLiteral("NSDictionary")),
                                         {{"NS.keys", ArchiveBuilder::uidArray({n})},
                                          {"NS.objects", ArchiveBuilder::uidArray({n})}}));
         }},
        {"attribute runs longer than the text",
         [] {
             ArchiveBuilder b;
             const quint64 s = b.addString(QStringLiteral("ab"));
             const quint64 dict = b.addObject(b.addClass(QStringLiteral("NSDictionary")),
                                              {{"NS.keys", ArchiveBuilder::uidArray({})},
                                               {"NS.objects", ArchiveBuilder::uidArray({})}});
             const quint64 runs = stringArray(b, {dict});
             // The run info claims runs far longer than the two characters of the text.
             const quint64 info = b.add(ArchiveBuilder::data(QByteArray::fromHex("8080808080800100")));
             return b.finish(b.addObject(b.addClass(QStringLiteral("NSAttributedString")),
                                         {{"NSString", plist_new_uid(s)},
                                          {"NSAttributes", plist_new_uid(runs)},
                                          {"NSAttributeInfo", plist_new_uid(info)}}));
         }},
        {"attachment attribute holding a string",
         [] {
             ArchiveBuilder b;
             // One string serves both as the text and as the NSAttachment value, where an
             // attachment object is required.
             const quint64 s = b.addString(QStringLiteral("\uFFFC"));
             const quint64 key = b.addString(QStringLiteral("NSAttachment"));
             const quint64 dict = b.addObject(b.addClass(QStringLiteral("NSDictionary")),
                                              {{"NS.keys", ArchiveBuilder::uidArray({key})},
                                               {"NS.objects", ArchiveBuilder::uidArray({s})}});
             return b.finish(b.addObject(b.addClass(QStringLiteral("NSAttributedString")),
                                         {{"NSString", plist_new_uid(s)}, {"NSAttributes", plist_new_uid(dict)}}));
         }},
        {"file wrapper with a broken container",
         [] {
             ArchiveBuilder b;
             // Starts like a real container, then carries bytes the container reader must reject.
             const quint64 data = b.add(ArchiveBuilder::data(QByteArray("rtfd\0\0\0\0\3\0\0\0\xff\xff\xff\x7f", 16)));
             return b.finish(
                 b.addObject(b.addClass(QStringLiteral("NSFileWrapper")), {{"NSFileWrapperData", plist_new_uid(data)}}));
         }},
        {"object references nested too deep",
         [] {
             // A thousand arrays, each holding the one before. The reader's nesting limit must
             // stop this, while the thirty-deep chain in the first test still reads.
             ArchiveBuilder b;
             quint64 inner = b.addString(QStringLiteral("leaf"));
             for (int i = 0; i < 1000; ++i)
                 inner = stringArray(b, {inner});
             return b.finish(inner);
         }},
        {"plist arrays nested a hundred thousand deep",
         [] {
             // Each object refers only to the next one and the last is empty, so the tree is
             // 100000 levels deep at the property list level, before any keyed decoding starts.
             QList<QByteArray> objects;
             for (quint32 i = 0; i < 100000; ++i)
                 objects.append(QByteArray(1, char(0xA1)) + ref32(i + 1));
             objects.append(QByteArray(1, char(0xA0)));
             return rawBplist(objects);
         }},
        {"plist arrays sharing children (exponential expansion)",
         [] {
             // Each of the 20 levels lists the next level sixteen times. Expanding every reference
             // would visit 16 to the power 20 nodes, though the file holds only 21 objects.
             QList<QByteArray> objects;
             for (quint32 level = 0; level < 20; ++level) {
                 QByteArray array(1, char(0xAF));
                 array.append(char(0x10));
                 array.append(char(16));
                 for (int i = 0; i < 16; ++i)
                     array.append(ref32(level + 1));
                 objects.append(array);
             }
             objects.append(QByteArray(1, char(0xA0)));
             return rawBplist(objects);
         }},
        {"plist array claiming two billion elements",
         [] { return rawBplist({QByteArray::fromHex("AF127FFFFFFF")}); }},
        {"plist offset table beyond the file",
         [] {
             // Overwriting the trailer's last byte moves the recorded offset-table position past
             // the end of the file.
             QByteArray a = validArchive();
             a[a.size() - 1] = char(0xF0);
             return a;
         }},
        {"plist dictionary key holding NUL", // libplist would abort
         [] {
             return rawBplist({QByteArray(1, char(0xD1)) + ref32(1) + ref32(2), QByteArray("\x52k\x00", 3),
                               QByteArray(1, char(0x09))});
         }},
        {"plist with a cycle", [] { return rawBplist({QByteArray(1, char(0xA1)) + ref32(0)}); }},
    };
    return cases;
}

} // namespace

// The good archive and a thirty-deep chain must still read. This shows that each hostile case
// fails for its own fault, not because the reader refuses everything.
TEST(KeyedUnarchiverHostile, EveryFaultYieldsNothing)
{
    ASSERT_TRUE(KeyedUnarchiver::unarchiveObjectWithData(validArchive()).isValid());
    {
        ArchiveBuilder b; // nesting well inside the limit still reads
        quint64 inner = b.addString(QStringLiteral("leaf"));
        for (int i = 0; i < 30; ++i)
            inner = stringArray(b, {inner});
        ASSERT_TRUE(KeyedUnarchiver::unarchiveObjectWithData(b.finish(inner)).isValid());
    }
    // Each case must come back invalid; a crash or hang would end the binary instead of failing
    // one expectation.
    for (const HostileCase &c : hostileCases())
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(c.bytes()).isValid()) << c.name;
}

// isSafeBinaryPropertyList is the byte-level structure check. Ordinary archives and moderate
// sharing must pass it under its default limits.
TEST(KeyedUnarchiverHostile, StructureCheckLetsOrdinaryListsThrough)
{
    EXPECT_TRUE(isSafeBinaryPropertyList(validArchive()));
    // A shared child counts once per reference, as the parser expands it.
    QList<QByteArray> objects;
    // Three levels, each listing the next four times, ending in one leaf object.
    for (quint32 level = 0; level < 3; ++level) {
        QByteArray array = QByteArray(1, char(0xA4));
        for (int i = 0; i < 4; ++i)
            array.append(ref32(level + 1));
        objects.append(array);
    }
    objects.append(QByteArray(1, char(0x09)));
    const QByteArray shared = rawBplist(objects);
    EXPECT_TRUE(isSafeBinaryPropertyList(shared));
    // Fully expanded, that is 85 nodes: the default limits let it through, and a limit of 64
    // refuses it.
    BinaryPlistLimits tight;
    tight.maxNodes = 64; // 1 + 4 + 16 + 64 nodes
    EXPECT_FALSE(isSafeBinaryPropertyList(shared, tight));
}

// A short mutation loop over real archives (the fuzz target under
// tests/fuzz runs the same reader for longer).
TEST(KeyedUnarchiverHostile, MutatedArchivesNeverCrash)
{
    // Seeds are the small array and a richer archive with text, a map, data and a real number, so
    // mutations land in many object kinds.
    const AttributedString text = sampleText();
    const QList<QByteArray> seeds{
        validArchive(),
        KeyedArchiver::archivedDataWithRootObject(QVariantList{
            QVariant::fromValue(text), QVariantMap{{QStringLiteral("n"), -3}, {QStringLiteral("b"), true}},
            QByteArray("data"), 2.5}),
    };
    // A fixed seed makes any crashing mutant recur on every run.
    std::mt19937 rng(20261215);
    int accepted = 0;
    for (const QByteArray &seed : seeds) {
        ASSERT_FALSE(seed.isEmpty());
        for (int round = 0; round < 4000; ++round) {
            QByteArray m = seed;
            const int edits = 1 + int(rng() % 4);
            // The loop stops once m is empty, since each position is drawn modulo its size. An
            // edit flips a bit, sets a byte to one of seven chosen values, cuts the tail, inserts
            // a copy of up to 16 bytes (fewer near the end), or deletes up to 8 bytes.
            for (int e = 0; e < edits && !m.isEmpty(); ++e) {
                const qsizetype at = qsizetype(rng() % quint32(m.size()));
                switch (rng() % 5) {
                case 0: m[at] = char(m[at] ^ (1 << (rng() % 8))); break;
                case 1: m[at] = char(QByteArray::fromHex("00017F80FF0F10")[rng() % 7]); break;
                case 2: m.truncate(at); break;
                case 3: m.insert(at, m.mid(qsizetype(rng() % quint32(m.size())), 1 + rng() % 16)); break;
                case 4: m.remove(at, 1 + rng() % 8); break;
                }
            }
            // Only acceptance is counted; what matters is that every call returns.
            if (KeyedUnarchiver::unarchiveObjectWithData(m).isValid())
                ++accepted;
        }
    }
    // Most byte-level mutants stop at the structure check; the tree-level
    // ones reach the object decoding.
    EXPECT_GT(accepted, 0);
}

// Mutations of the "$objects" tree itself, re-serialized, so that they pass
// the byte layer and exercise UIDs, classes and types.
TEST(KeyedUnarchiverHostile, MutatedObjectGraphsNeverCrash)
{
    const AttributedString text = sampleText();
    const QByteArray seed = KeyedArchiver::archivedDataWithRootObject(
        QVariantList{QVariant::fromValue(text), QVariantMap{{QStringLiteral("n"), -3}}, QByteArray("data")});
    // Parsed once with libplist. Each round edits a deep copy and serializes it again, so every
    // mutant is a well-formed property list whose object graph is wrong.
    plist_t original = nullptr;
    plist_from_bin(seed.constData(), uint32_t(seed.size()), &original);
    ASSERT_TRUE(original);

    std::mt19937 rng(7);
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        plist_t copy = plist_copy(original);
        plist_t objects = plist_dict_get_item(copy, "$objects");
        const uint32_t count = plist_array_get_size(objects);
        for (int e = 0, edits = 1 + int(rng() % 3); e < edits; ++e) {
            // Index 0 is the $null entry, so targets are drawn from 1 to count-1.
            plist_t target = plist_array_get_item(objects, 1 + rng() % (count - 1));
            // Descend into a dictionary field or array element now and then.
            if (plist_get_node_type(target) == PLIST_DICT && plist_dict_get_size(target) > 0 && rng() % 2) {
                // Steps the iterator pick+1 times to reach a random field, freeing each key it
                // hands back before the next step. item ends on that field's value, and the last
                // key is freed after the descent.
                plist_dict_iter it = nullptr;
                plist_dict_new_iter(target, &it);
                char *key = nullptr;
                plist_t item = nullptr;
                for (uint32_t k = 0, pick = rng() % plist_dict_get_size(target); k <= pick; ++k) {
                    free(key);
                    key = nullptr;
                    plist_dict_next_item(target, it, &key, &item);
                }
                free(it);
                if (item && plist_get_node_type(item) == PLIST_ARRAY && plist_array_get_size(item) > 0)
                    item = plist_array_get_item(item, rng() % plist_array_get_size(item));
                target = item;
                free(key);
            }
            if (!target)
                continue;
            // An edit applies only when the target has the matching type, so some rounds change
            // nothing. A UID becomes a random index up to one past the end or 0, an unsigned
            // number a random value, a string a class name, data two fixed bytes, and a boolean a
            // random value.
            switch (rng() % 6) {
            case 0: if (plist_get_node_type(target) == PLIST_UID) plist_set_uid_val(target, rng() % (count + 2)); break;
            case 1: if (plist_get_node_type(target) == PLIST_UINT) plist_set_uint_val(target, rng()); break;
            case 2: if (plist_get_node_type(target) == PLIST_STRING) plist_set_string_val(target, "NSArray"); break;
            case 3: if (plist_get_node_type(target) == PLIST_DATA) plist_set_data_val(target, "\x85\x80", 2); break;
            case 4: if (plist_get_node_type(target) == PLIST_UID) plist_set_uid_val(target, 0); break;
            case 5: if (plist_get_node_type(target) == PLIST_BOOLEAN) plist_set_bool_val(target, rng() % 2); break;
            }
        }
        char *bytes = nullptr;
        uint32_t length = 0;
        // Written back to binary, so the mutant goes through the same entry point as outside
        // input.
        plist_to_bin(copy, &bytes, &length);
        plist_free(copy);
        if (KeyedUnarchiver::unarchiveObjectWithData(QByteArray(bytes, length)).isValid())
            ++decoded;
        plist_to_bin_free(bytes);
    }
    plist_free(original);
    // Some mutants must decode and some must fail, showing the edits reach the decoding without
    // all being harmless or all fatal.
    EXPECT_GT(decoded, 0);
    EXPECT_LT(decoded, 3000);
}
