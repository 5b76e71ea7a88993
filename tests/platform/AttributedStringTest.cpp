#include "platform/AttributedString.h"

#include <gtest/gtest.h>


namespace quillon {
namespace {

const QVariantMap kBold{{AttributedString::kFontAttributeName, QStringLiteral("bold")}};
const QVariantMap kLink{{QStringLiteral("NSLink"), QStringLiteral("file:///t/a")}};

AttributedString attachment()
{
    return AttributedString::withAttachment(std::make_shared<TextAttachment>());
}

AttributedString concat(std::initializer_list<AttributedString> parts)
{
    AttributedString out;
    for (const AttributedString &part : parts)
        out.append(part);
    return out;
}

// Appending gives what building the whole text from both parts' runs gives:
// the runs that meet merge when their attributes agree, and only they.
TEST(AttributedStringAppendTest, GivesTheSameTextAndRunsAsBuildingItWhole)
{
    const TextAttachmentPtr shared = std::make_shared<TextAttachment>();
    struct Case
    {
        const char *name;
        AttributedString left;
        AttributedString right;
        qsizetype runs;
    };
    const Case cases[] = {
        {"both plain", AttributedString("ab"), AttributedString("cd"), 1},
        {"same attributes meet", concat({AttributedString("a"), AttributedString("b", kBold)}),
         concat({AttributedString("c", kBold), AttributedString("d", kLink)}), 3},
        {"different attributes", AttributedString("a", kBold), AttributedString("b", kLink), 2},
        {"into an empty text", AttributedString(), concat({AttributedString("a", kBold), AttributedString("b")}), 2},
        {"an empty text", AttributedString("a", kLink), AttributedString(), 1},
        {"two attachments stay apart", attachment(), attachment(), 2},
        {"one attachment twice merges", AttributedString::withAttachment(shared),
         AttributedString::withAttachment(shared), 1},
    };
    for (const Case &c : cases) {
        AttributedString appended = c.left;
        appended.append(c.right);
        const AttributedString whole =
            AttributedString::fromRuns(c.left.string() + c.right.string(), c.left.runs() + c.right.runs());
        EXPECT_EQ(appended, whole) << c.name;
        EXPECT_EQ(appended.runs().size(), c.runs) << c.name;
        EXPECT_EQ(appended.string(), c.left.string() + c.right.string()) << c.name;
    }
}

// A long text built entry by entry (a renaming log of thousands of lines)
// grows its runs in place: their storage is moved now and then, not made
// anew for every entry, which made building such a text quadratic.
TEST(AttributedStringAppendTest, ManyAppendsGrowTheRunsInPlace)
{
    AttributedString text;
    const void *storage = nullptr;
    int moves = 0;
    constexpr int kEntries = 4000;
    for (int i = 0; i < kEntries; ++i) {
        text.append(QStringLiteral("entry "));
        text.append(QStringLiteral("/t/%1").arg(i), kLink);
        text.append(QStringLiteral("\n"));
        if (text.runs().constData() != storage)
            ++moves;
        storage = text.runs().constData();
    }
    EXPECT_EQ(text.runs().size(), 2 * kEntries + 1);
    EXPECT_LT(moves, 200);
    EXPECT_EQ(text.attributesAt(text.string().indexOf(u"/t/3999")), kLink);
}

} // namespace
} // namespace quillon
