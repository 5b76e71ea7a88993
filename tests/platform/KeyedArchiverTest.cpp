/*
 * Tests the keyed archiver and unarchiver: plain values, attributed texts and objects of the
 * program's own KeyedCoding classes are written to a binary property list and read back. The
 * written layout is inspected directly with libplist, and archives built by hand with
 * ArchiveBuilder stand for what the platform writes. Parsed walks an archive's $objects array to
 * count strings and objects by class name. Node and nodeTable show the round trip for an own
 * class: encodeWithCoder writes it, and a factory in a KeyedClassTable rebuilds it. The flat
 * container that carries a file wrapper's contents is tested separately.
 */
#include "platform/ArchivedObject.h"
#include "platform/FlatFileWrapper.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "support/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QPointF>

#include <plist/plist.h>

using namespace quillon;
using quillon::testing::ArchiveBuilder;
using quillon::testing::describe;
using quillon::testing::flatRegularFile;

namespace {

// A regular-file wrapper with only a name and contents, as a token attachment holds.
FileWrapperPtr regularFile(const QString &name, const QByteArray &contents)
{
    auto w = std::make_shared<FileWrapper>();
    w->preferredFilename = name;
    w->regularFileContents = contents;
    return w;
}

// For example {"Hello ", "Title", ""} gives "Hello " followed by one attachment whose wrapper,
// named Token.ftc, holds the UTF-8 bytes of "Title".
AttributedString withTokens(const QStringList &parts)
{
    // Even parts are plain text, odd parts token keys.
    AttributedString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i % 2)
            out.append(AttributedString::withAttachment(
                std::make_shared<TextAttachment>(regularFile(QStringLiteral("Token.ftc"), parts[i].toUtf8()))));
        else
            out.append(parts[i]);
    }
    return out;
}

// Archives, then unarchives. Empty bytes mean archiving failed and mark the test failed. classes
// is needed only for KeyedCoding types; the default empty table is enough for the built-in value
// types.
QVariant roundTrip(const QVariant &value, const KeyedClassTable &classes = {})
{
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(value);
    EXPECT_FALSE(bytes.isEmpty());
    return KeyedUnarchiver::unarchiveObjectWithData(bytes, classes);
}

// The top-level dictionary of an archive as libplist reads it.
struct Parsed
{
    // root stays null if libplist cannot parse the bytes. The struct owns the parsed tree and
    // frees it on destruction, so it must not be copied.
    plist_t root = nullptr;
    explicit Parsed(const QByteArray &bytes) { plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root); }
    ~Parsed() { plist_free(root); }
    plist_t objects() const { return plist_dict_get_item(root, "$objects"); }
    uint32_t count() const { return plist_array_get_size(objects()); }
    // Each object's $class is a UID into $objects, and the entry there carries $classname. Every
    // object whose class entry names className counts once. Class entries themselves have no
    // $class and are skipped.
    int countObjectsOfClass(const char *className) const
    {
        int n = 0;
        for (uint32_t i = 0; i < count(); ++i) {
            plist_t cls = plist_dict_get_item(plist_array_get_item(objects(), i), "$class");
            if (!cls)
                continue;
            uint64_t uid = 0;
            plist_get_uid_val(cls, &uid);
            if (plist_string_val_compare(
                    plist_dict_get_item(plist_array_get_item(objects(), uint32_t(uid)), "$classname"), className)
                == 0)
                ++n;
        }
        return n;
    }
    // Counts top-level string entries equal to text. An archiver that stores each distinct string
    // once gives 1 here, however often the value was written.
    int countStrings(const char *text) const
    {
        int n = 0;
        for (uint32_t i = 0; i < count(); ++i) {
            plist_t item = plist_array_get_item(objects(), i);
            if (plist_get_node_type(item) == PLIST_STRING && plist_string_val_compare(item, text) == 0)
                ++n;
        }
        return n;
    }
};

// Writes its label and its optional child under fixed keys. Its archive class name is the key
// nodeTable maps back to a factory.
class Node : public KeyedCoding
{
public:
    QString archiveClassName() const override { return QStringLiteral("TestNode"); }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeObject(label, QStringLiteral("label"));
        // An absent child is written as an invalid QVariant, which decodes as invalid and leaves
        // child empty on reading.
        coder.encodeObject(child ? QVariant::fromValue<KeyedCodingPtr>(child) : QVariant(), QStringLiteral("child"));
    }
    QVariant label;
    std::shared_ptr<Node> child;
};

// Decodes both keys and relinks the child. A child that decodes to anything other than a Node
// makes the factory return null, which refuses the whole object.
KeyedClassTable nodeTable()
{
    return {{QStringLiteral("TestNode"), [](KeyedUnarchiver &coder) -> KeyedCodingPtr {
                 auto node = std::make_shared<Node>();
                 node->label = coder.decodeObjectForKey(QStringLiteral("label"));
                 const QVariant child = coder.decodeObjectForKey(QStringLiteral("child"));
                 if (child.isValid()) {
                     node->child = std::dynamic_pointer_cast<Node>(child.value<KeyedCodingPtr>());
                     if (!node->child)
                         return nullptr;
                 }
                 return node;
             }}};
}

} // namespace

TEST(KeyedArchiver, ValuesRoundTrip)
{
    // A QStringList is compared through toStringList below, so it may come back as another list
    // type holding the same strings.
    const QVariantList cases{
        true,
        false,
        0,
        -5,
        qint64(1) << 40,
        3.25,
        QString(),
        QStringLiteral("h\u00e9llo \U0001F600"),
        QByteArray("\x00\x01\xff", 3),
        QVariantList{1, QStringLiteral("a"), QVariantList{false}},
        QStringList{QStringLiteral("x"), QStringLiteral("y")},
        QVariantMap{{QStringLiteral("k"), 1}, {QStringLiteral("nested"), QVariantMap{{QStringLiteral("z"), -1.5}}}},
        QVariantList{},
        QVariantMap{},
    };
    // A hash is written as a dictionary too.
    EXPECT_EQ(roundTrip(QVariantHash{{QStringLiteral("h"), 2}}), (QVariantMap{{QStringLiteral("h"), 2}}));
    for (const QVariant &value : cases) {
        const QVariant back = roundTrip(value);
        ASSERT_TRUE(back.isValid()) << value.toString().toStdString();
        if (value.typeId() == QMetaType::QStringList) {
            EXPECT_EQ(back.toStringList(), value.toStringList());
        } else {
            EXPECT_EQ(back, value) << value.toString().toStdString();
        }
        // The type is checked apart from the value: a boolean must come back as a boolean, and no
        // number may come back as one.
        EXPECT_EQ(back.typeId() == QMetaType::Bool, value.typeId() == QMetaType::Bool);
    }
}

TEST(KeyedArchiver, AttributedTextRoundTrips)
{
    // Two runs: "ab" with a colour name and "cd" with no attributes.
    AttributedString styled(QStringLiteral("ab"), {{QStringLiteral("NSColorName"), QStringLiteral("red")}});
    styled.append(QStringLiteral("cd"));
    // Covers an empty text, one plain run, two runs, and tokens in the middle and at the start,
    // including a token key with a non-ASCII letter.
    const QList<AttributedString> cases{
        AttributedString(),
        AttributedString(QStringLiteral("plain")),
        styled,
        withTokens({QStringLiteral("Hello "), QStringLiteral("Title"), QStringLiteral(" - "),
                    QStringLiteral("Image width"), QString()}),
        withTokens({QString(), QStringLiteral("\u00c4rger"), QString()}),
    };
    for (const AttributedString &text : cases) {
        const QVariant back = roundTrip(QVariant::fromValue(text));
        // Compared through the fixtures' describe, so a mismatch prints a readable form of both
        // texts.
        ASSERT_EQ(back.metaType(), QMetaType::fromType<AttributedString>()) << describe(text).toStdString();
        EXPECT_EQ(describe(back.value<AttributedString>()), describe(text));
    }
}

// The root holds "same" twice, and the two must share one string entry. The text holds one
// attachment object twice, which must be stored once and read back as one object.
TEST(KeyedArchiver, WritesThePlatformLayoutAndStoresSharedValuesOnce)
{
    const TextAttachmentPtr token =
        std::make_shared<TextAttachment>(regularFile(QStringLiteral("Token.ftc"), QByteArray("Title")));
    AttributedString text = AttributedString::withAttachment(token);
    text.append(QStringLiteral("same"));
    text.append(AttributedString::withAttachment(token));
    const QVariantList root{QStringLiteral("same"), QVariant::fromValue(text), QStringLiteral("same")};
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(root);
    // bplist00 is the binary property list header.
    ASSERT_TRUE(bytes.startsWith("bplist00"));

    Parsed p(bytes);
    ASSERT_EQ(plist_get_node_type(p.root), PLIST_DICT);
    // The top dictionary must name the keyed archiver and its version and point $top.root at UID
    // 1. $objects must begin with the $null placeholder at index 0, which is why references to
    // real objects start at 1.
    EXPECT_EQ(plist_string_val_compare(plist_dict_get_item(p.root, "$archiver"), "NSKeyedArchiver"), 0);
    EXPECT_EQ(plist_uint_val_compare(plist_dict_get_item(p.root, "$version"), 100000), 0);
    EXPECT_EQ(plist_uid_val_compare(plist_dict_get_item(plist_dict_get_item(p.root, "$top"), "root"), 1), 0);
    EXPECT_EQ(plist_string_val_compare(plist_array_get_item(p.objects(), 0), "$null"), 0);
    EXPECT_EQ(p.countStrings("same"), 1);
    EXPECT_EQ(p.countObjectsOfClass("NSTextAttachment"), 1);
    EXPECT_EQ(p.countObjectsOfClass("NSFileWrapper"), 1);

    // The attachment reached twice comes back as one object.
    const AttributedString back = KeyedUnarchiver::unarchiveObjectWithData(bytes).toList()[1].value<AttributedString>();
    // Attachment, the four letters of "same", attachment: length 6, with the attachments at 0 and
    // 5.
    ASSERT_EQ(back.length(), 6);
    EXPECT_TRUE(back.attachmentAt(0));
    // Pointer equality: both positions hold the very same attachment object, not two equal copies.
    EXPECT_EQ(back.attachmentAt(0), back.attachmentAt(5));
}

// One value that cannot be written empties the whole archive rather than being left out: a QPointF
// has no mapping, and neither does an invalid QVariant inside a list.
TEST(KeyedArchiver, RefusesValuesItCannotWrite)
{
    EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(QPointF(1, 2))).isEmpty());
    EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(QVariantList{QVariant()}).isEmpty());
    // libplist strings end at NUL: such a text would be cut, so it is refused.
    EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(QStringLiteral("a\u0000b")).isEmpty());
}

// A two-node chain is written through encodeWithCoder and read through nodeTable's factory. The
// leaf's absent child must come back empty.
TEST(KeyedArchiver, ObjectsOfOurOwnGoThroughTheClassTable)
{
    auto leaf = std::make_shared<Node>();
    leaf->label = QStringLiteral("leaf");
    auto root = std::make_shared<Node>();
    root->label = 7;
    root->child = leaf;
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue<KeyedCodingPtr>(root));

    const auto back = std::dynamic_pointer_cast<Node>(
        KeyedUnarchiver::unarchiveObjectWithData(bytes, nodeTable()).value<KeyedCodingPtr>());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->label, 7);
    ASSERT_TRUE(back->child);
    EXPECT_EQ(back->child->label, QStringLiteral("leaf"));
    EXPECT_FALSE(back->child->child);

    // Without the class in the table nothing is made; a factory may refuse.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(bytes).isValid());
    // A factory that returns null makes the whole result invalid, not a valid QVariant holding a
    // null pointer.
    const KeyedClassTable refusing{{QStringLiteral("TestNode"), [](KeyedUnarchiver &) { return KeyedCodingPtr(); }}};
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(bytes, refusing).isValid());
}

// An attributed string as the platform writes it: a mutable attributed string
// whose text is an NSMutableString object, a font on every run, two token
// attachments, the run table as NSMutableData and each wrapper's flat
// container in NSMutableData.
TEST(KeyedArchiver, ReadsThePlatformsAttributedStringWithTokens)
{
    // The root's index is taken first, and its dictionary is stored into it at the end, once every
    // object it points at has an index of its own.
    ArchiveBuilder b;
    const quint64 root = b.reserve();
    // Each U+FFFC marks where an attachment sits, here at index 1 and index 5.
    const QString text = QStringLiteral("A\uFFFC - \uFFFC");

    // Mutable classes are given with their superclass chains, so the reader is expected to accept
    // them by what they derive from.
    const quint64 mutableString = b.addClass(QStringLiteral("NSMutableString"), {"NSString", "NSObject"});
    const quint64 mutableData = b.addClass(QStringLiteral("NSMutableData"), {"NSData", "NSObject"});
    const quint64 dictionary = b.addClass(QStringLiteral("NSDictionary"));
    const quint64 array = b.addClass(QStringLiteral("NSArray"));
    const quint64 attachmentClass = b.addClass(QStringLiteral("NSTextAttachment"));
    const quint64 wrapperClass = b.addClass(QStringLiteral("NSFileWrapper"));
    const quint64 fontClass = b.addClass(QStringLiteral("NSFont"));

    const quint64 string = b.addObject(mutableString, {{"NS.string", plist_new_string(text.toUtf8().constData())}});
    const quint64 fontName = b.addString(QStringLiteral("Helvetica"));
    const quint64 font = b.addObject(fontClass, {{"NSName", plist_new_uid(fontName)},
                                                 {"NSSize", plist_new_real(13)},
                                                 {"NSfFlags", plist_new_uint(16)}});
    // Each token is an attachment pointing at a file wrapper. The wrapper's NSFileWrapperData is
    // mutable data holding the flat container for the token key.
    auto token = [&](const QString &key) {
        const quint64 data =
            b.addObject(mutableData, {{"NS.data", ArchiveBuilder::data(flatRegularFile(key.toUtf8(),
                                                                                                 "Token.ftc"))}});
        const quint64 wrapper = b.addObject(wrapperClass, {{"NSFileWrapperData", plist_new_uid(data)}});
        return b.addObject(attachmentClass, {{"NSFileWrapper", plist_new_uid(wrapper)}});
    };
    const quint64 title = token(QStringLiteral("Title"));
    const quint64 width = token(QStringLiteral("Image width"));
    const quint64 fontKey = b.addString(QStringLiteral("NSFont"));
    const quint64 attachmentKey = b.addString(QStringLiteral("NSAttachment"));
    // Every run's dictionary carries the font; the two token runs also put their attachment under
    // NSAttachment.
    const quint64 plainRun = b.addObject(dictionary, {{"NS.keys", ArchiveBuilder::uidArray({fontKey})},
                                                      {"NS.objects", ArchiveBuilder::uidArray({font})}});
    auto tokenRun = [&](quint64 attachment) {
        return b.addObject(dictionary, {{"NS.keys", ArchiveBuilder::uidArray({fontKey, attachmentKey})},
                                        {"NS.objects", ArchiveBuilder::uidArray({font, attachment})}});
    };
    const quint64 titleRun = tokenRun(title), widthRun = tokenRun(width);
    const quint64 runs =
        b.addObject(array, {{"NS.objects", ArchiveBuilder::uidArray({plainRun, titleRun, widthRun})}});
    // (length, index): "A", token, " - ", token.
    const quint64 info = b.addObject(
        mutableData, {{"NS.data", ArchiveBuilder::data(QByteArray::fromHex("0100010103000102"))}});
    // The attributed string object itself: the text, the run table and the run info, with its
    // class named as the mutable subclass.
    plist_t attributed = plist_new_dict();
    plist_dict_set_item(attributed, "NSString", plist_new_uid(string));
    plist_dict_set_item(attributed, "NSAttributes", plist_new_uid(runs));
    plist_dict_set_item(attributed, "NSAttributeInfo", plist_new_uid(info));
    plist_dict_set_item(attributed, "$class",
                        plist_new_uid(b.addClass(QStringLiteral("NSMutableAttributedString"),
                                                 {"NSAttributedString", "NSObject"})));
    b.set(root, attributed);
    const QByteArray bytes = b.finish(root);

    // No class table is passed: the reader handles these platform classes itself.
    const QVariant value = KeyedUnarchiver::unarchiveObjectWithData(bytes);
    ASSERT_EQ(value.metaType(), QMetaType::fromType<AttributedString>());
    const AttributedString read = value.value<AttributedString>();
    EXPECT_EQ(read.string(), text);
    // Both attachment positions must hold attachments before their wrappers are dereferenced
    // below.
    ASSERT_TRUE(read.attachmentAt(1) && read.attachmentAt(5));
    EXPECT_EQ(read.attachmentAt(1)->fileWrapper()->preferredFilename, QStringLiteral("Token.ftc"));
    EXPECT_EQ(read.attachmentAt(1)->fileWrapper()->regularFileContents, QByteArray("Title"));
    EXPECT_EQ(read.attachmentAt(5)->fileWrapper()->regularFileContents, QByteArray("Image width"));
    EXPECT_FALSE(read.attachmentAt(0));
    // A font with no type of its own on reading comes back as an ArchivedObject that keeps its
    // class name and fields, so it can be written out again unchanged.
    const ArchivedObject f = read.attributesAt(0).value(QStringLiteral("NSFont")).value<ArchivedObject>();
    EXPECT_EQ(f.className, QStringLiteral("NSFont"));

    // Written back, the font and the wrappers' bytes are what was read.
    const AttributedString again =
        KeyedUnarchiver::unarchiveObjectWithData(KeyedArchiver::archivedDataWithRootObject(value))
            .value<AttributedString>();
    EXPECT_EQ(describe(again), describe(read));
    EXPECT_EQ(again.attributesAt(3).value(QStringLiteral("NSFont")).value<ArchivedObject>(), f);
    // The wrapper keeps the container bytes it was read from and writes them back, so they equal
    // the container built for "Image width".
    EXPECT_EQ(again.attachmentAt(5)->fileWrapper()->serializedRepresentation,
              flatRegularFile("Image width", "Token.ftc"));
}

TEST(FlatFileWrapper, WritesAndReadsRegularFiles)
{
    FileWrapper w;
    w.preferredFilename = QStringLiteral("Token.ftc");
    w.regularFileContents = "Title";
    const QByteArray flat = flatFileWrapperData(w);
    // A written container starts with a fixed 12-byte header, and a written wrapper reads back
    // with its name and contents.
    EXPECT_TRUE(flat.startsWith(QByteArray("rtfd\0\0\0\0\3\0\0\0", 12)));
    const auto back = fileWrapperFromFlatData(flat);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->preferredFilename, w.preferredFilename);
    EXPECT_EQ(back->regularFileContents, w.regularFileContents);

    // Hand-made containers, with the long length form and a UTF-8 name.
    for (bool extended : {false, true}) {
        const QByteArray bytes = flatRegularFile("\xc3\xa9t\xc3\xa9", QStringLiteral("\u00e9t\u00e9.txt"), extended);
        const auto read = fileWrapperFromFlatData(bytes);
        ASSERT_TRUE(read) << extended;
        EXPECT_EQ(read->preferredFilename, QStringLiteral("\u00e9t\u00e9.txt"));
        EXPECT_EQ(read->regularFileContents, QByteArray("\xc3\xa9t\xc3\xa9"));
        EXPECT_EQ(flatFileWrapperData(*read), bytes); // written back as read
        // Changing the contents must produce a new container, not the bytes the wrapper was read
        // from.
        FileWrapper changed = *read;
        changed.regularFileContents = "new";
        EXPECT_EQ(fileWrapperFromFlatData(flatFileWrapperData(changed))->regularFileContents, QByteArray("new"));
    }

    // Empty input, a bare tag, a container cut short by one byte, and two containers with altered
    // bytes at the header or just after it must all be refused.
    for (const QByteArray &bad : {QByteArray(), QByteArray("rtfd"), flat.left(flat.size() - 1),
                                  QByteArray("rtfd\0\0\0\0\3\0\0\0\xff\xff\xff\xff", 16),
                                  QByteArray("rtfd\0\0\0\0\4\0\0\0\0\0\0\0", 16)})
        EXPECT_FALSE(fileWrapperFromFlatData(bad)) << bad.toHex().toStdString();
}

// A QFont attribute is written as a platform font object with three fields. The name joins the
// family without spaces and adds the style, so bold "DejaVu Sans" becomes "DejaVuSans-Bold", and
// the size is kept as a real number.
TEST(KeyedArchiver, WritesFontsAsThePlatformDoes)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    font.setBold(true);
    const QVariant back = roundTrip(QVariant::fromValue(AttributedString(QStringLiteral("Title"), {{QStringLiteral("NSFont"), font}})));
    const ArchivedObject read =
        back.value<AttributedString>().attributesAt(0).value(QStringLiteral("NSFont")).value<ArchivedObject>();
    EXPECT_EQ(read.className, QStringLiteral("NSFont"));
    ASSERT_EQ(read.fields.size(), 3);
    EXPECT_EQ(read.fields[0].key, QStringLiteral("NSName"));
    EXPECT_EQ(read.fields[0].value, QStringLiteral("DejaVuSans-Bold"));
    EXPECT_EQ(read.fields[1].key, QStringLiteral("NSSize"));
    EXPECT_EQ(read.fields[1].value, 12.0);

    // Read back, the archived font still gives a bold 12-point font.
    const std::optional<QFont> shown = fontFromAttributeValue(QVariant::fromValue(read));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->bold());
    EXPECT_EQ(shown->pointSizeF(), 12.0);
    EXPECT_EQ(fontFromAttributeValue(QVariant::fromValue(font)), font);
    EXPECT_FALSE(fontFromAttributeValue(QStringLiteral("Helvetica")));
}
