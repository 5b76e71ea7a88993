/*
 * Tests the token form of rule text. createAttrStringFromTokens replaces each ":Key:" pair with a
 * U+FFFC attachment whose Token.ftc wrapper holds the key as contents. parseAttrStringWithTokens
 * expands such text for one item from its meta dictionary. itemWithMeta builds a file item with
 * given meta, and keyAt reads the token key at a string index.
 */
#include "engine/RenamingRule.h"
#include "engine/Tokens.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

FilePtr itemWithMeta(const MetaDictionary &meta)
{
    FilePtr file = File::fromPath(u"/tmp/x.txt"_qs, false);
    file->setMeta(meta);
    return file;
}

QString keyAt(const AttributedString &text, qsizetype index)
{
    return tokens::tokenKey(text.attachmentAt(index)).value_or(u"<none>"_qs);
}

} // namespace

TEST(Tokens, PlainTextBecomesTokens)
{
    const AttributedString text = RenamingRule::createAttrStringFromTokens(u"Hello :Title: world"_qs);
    ASSERT_EQ(text.string(), u"Hello \uFFFC world"_qs);
    EXPECT_EQ(keyAt(text, 6), u"Title"_qs);
    EXPECT_EQ(text.attachmentAt(6)->fileWrapper()->preferredFilename, u"Token.ftc"_qs);
    EXPECT_EQ(text.attachmentAt(6)->fileWrapper()->regularFileContents, QByteArray("Title"));

    // An empty pair "::" is left as text. In ":a:b:" only the first pair becomes a token, and the
    // unpaired trailing colon stays.
    EXPECT_EQ(RenamingRule::createAttrStringFromTokens(u"a::b"_qs).string(), u"a::b"_qs);
    const AttributedString abc = RenamingRule::createAttrStringFromTokens(u":a:b:"_qs);
    EXPECT_EQ(abc.string(), u"\uFFFCb:"_qs);
    EXPECT_EQ(keyAt(abc, 0), u"a"_qs);
    const AttributedString two = RenamingRule::createAttrStringFromTokens(u":A: :B:"_qs);
    EXPECT_EQ(two.string(), u"\uFFFC \uFFFC"_qs);
    EXPECT_EQ(keyAt(two, 2), u"B"_qs);
}

TEST(Tokens, ExpandsForAnItem)
{
    const AttributedString text = RenamingRule::createAttrStringFromTokens(u"Hello :Title: world"_qs);
    // The colon in the meta value comes out as a dot. A key the item lacks expands to nothing,
    // which leaves the two spaces.
    EXPECT_EQ(RenamingRule::parseAttrStringWithTokens(text, *itemWithMeta({{u"Title"_qs, u"A:B"_qs}})),
              u"Hello A.B world"_qs);
    EXPECT_EQ(RenamingRule::parseAttrStringWithTokens(text, *itemWithMeta({})), u"Hello  world"_qs);
    // No meta at all, as for a fresh item.
    EXPECT_EQ(RenamingRule::parseAttrStringWithTokens(text, *File::fromPath(u"/x"_qs, false)), u"Hello  world"_qs);

    // The Sequence Index token is left as its literal ":Sequence Index:" text when the meta lacks
    // it. An invalid QVariant expands to an empty string.
    const AttributedString seq = RenamingRule::createAttrStringFromTokens(u"n:Sequence Index:"_qs);
    EXPECT_EQ(RenamingRule::parseAttrStringWithTokens(seq, *itemWithMeta({})), u"n:Sequence Index:"_qs);
    EXPECT_EQ(RenamingRule::parseAttrStringWithTokens(QVariant(), *itemWithMeta({})), QString(u""_qs));
    const AttributedString lone = RenamingRule::createAttrStringFromTokens(u":Missing:"_qs);
    EXPECT_EQ(RenamingRule::parseAttrStringWithTokens(lone, *itemWithMeta({})), QString(u""_qs));
}

TEST(Tokens, NonTokenAttachmentsAndStrayReplacementCharactersVanish)
{
    // A non-token attachment, a stray U+FFFC in plain text and a token whose contents are not
    // UTF-8 all expand to nothing. Only a, b and c remain.
    AttributedString text(u"a"_qs);
    auto wrapper = std::make_shared<FileWrapper>();
    wrapper->preferredFilename = u"picture.png"_qs;
    wrapper->regularFileContents = "Title";
    text.append(AttributedString::withAttachment(std::make_shared<TextAttachment>(wrapper)));
    text.append(u"b\uFFFCc"_qs);
    auto badUtf8 = tokens::tokenAttachmentWithString(u"Title"_qs);
    badUtf8->fileWrapper()->regularFileContents = QByteArray("\xff\xfe");
    text.append(AttributedString::withAttachment(badUtf8));
    EXPECT_EQ(RenamingRule::parseAttrStringWithTokens(text, *itemWithMeta({{u"Title"_qs, u"T"_qs}})), u"abc"_qs);
}
