#include "engine/File.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace quillon {
namespace {

// An item made from a path answers the URL, path and name that an item made
// from that path's URL answers, whatever the path holds.
TEST(File, ItemFromAPathIsTheItemFromItsUrl)
{
    const char16_t *const paths[] = {
        u"/a/b.txt", u"/a/with space #1 %20?.txt", u"/caf\u00e9/\u5317\u4eac.jpg", u"/", u"/a/", u"//host/share/x",
        u"/a/./b", u"/a/../b", u"/a//b", u"/a/.", u"/a/.hidden", u"/a/..b", u"relative/x", u"/x\U0001F600.txt",
        u"/bad\xD800surrogate",
    };
    for (const char16_t *p : paths) {
        const QString path = QString::fromUtf16(p);
        const FilePtr fromPath = File::fromPath(path, false);
        const FilePtr fromUrl = File::initResourceWithUrl(QUrl::fromLocalFile(path), false);
        EXPECT_EQ(fromPath->resourceUrl(), fromUrl->resourceUrl()) << path.toStdString();
        EXPECT_EQ(fromPath->resourceUrl().toString(QUrl::FullyEncoded), fromUrl->resourceUrl().toString(QUrl::FullyEncoded));
        EXPECT_EQ(fromPath->resourceUrlPath(), fromUrl->resourceUrlPath()) << path.toStdString();
        EXPECT_EQ(fromPath->resourceLastComponent(), fromUrl->resourceLastComponent()) << path.toStdString();
    }
}

TEST(MetaDictionary, BehavesAsADictionaryOfTexts)
{
    MetaDictionary d{{u"b"_qs, u"2"_qs}, {u"a"_qs, u"1"_qs}, {u"b"_qs, u"3"_qs}};
    // A later value for a key replaces the earlier one.
    EXPECT_EQ(d.size(), 2);
    EXPECT_EQ(d.value(u"b"_qs), u"3");
    EXPECT_EQ(d.value(u"missing"_qs, u"-"_qs), u"-");
    EXPECT_TRUE(d.value(u"missing"_qs).isNull());
    EXPECT_EQ(d.constFind(u"missing"_qs), d.constEnd());
    EXPECT_EQ(d.constFind(u"a"_qs).value(), u"1");
    // An empty value is a value.
    d.insert(u"empty"_qs, QString());
    EXPECT_TRUE(d.contains(u"empty"_qs));
    EXPECT_EQ(d.keys(), (QStringList{u"a"_qs, u"b"_qs, u"empty"_qs}));

    // Copies are independent; equality is by keys and values.
    MetaDictionary copy = d;
    copy.squeeze();
    EXPECT_EQ(copy, d);
    copy.insert(u"a"_qs, u"changed"_qs);
    EXPECT_NE(copy, d);
    EXPECT_EQ(d.value(u"a"_qs), u"1");
    EXPECT_EQ(MetaDictionary{}, MetaDictionary{});
    EXPECT_NE((MetaDictionary{{u"a"_qs, u"1"_qs}}), (MetaDictionary{{u"b"_qs, u"1"_qs}}));
}

} // namespace
} // namespace quillon
