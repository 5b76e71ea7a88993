/*
 * Checks the path:: helpers against a table of paths with their expected last component, parent
 * folder, extension and extension-less form, and separately checks how components are joined.
 */
#include "platform/PathUtil.h"

#include <gtest/gtest.h>

using namespace quillon;

// One table row; each field is compared for exact equality, so an empty string means the helper
// must return an empty result.
struct PathCase
{
    const char16_t *path;
    const char16_t *last;
    const char16_t *folder;
    const char16_t *extension;
    const char16_t *withoutExtension;
};

class PathUtilTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(PathUtilTest, SplitsLikeThePlatform)
{
    const PathCase &c = GetParam();
    const QString p = QString::fromUtf16(c.path);
    EXPECT_EQ(path::lastPathComponent(p), QString::fromUtf16(c.last));
    EXPECT_EQ(path::deletingLastPathComponent(p), QString::fromUtf16(c.folder));
    EXPECT_EQ(path::pathExtension(p), QString::fromUtf16(c.extension));
    EXPECT_EQ(path::deletingPathExtension(p), QString::fromUtf16(c.withoutExtension));
}

// Rows to trace: "/a/2019.Trip/" drops its trailing slash and yields extension "Trip". A leading
// dot (".profile") or a trailing dot ("name.") yields no extension. "/" stays "/". "/a/..b" gives
// extension "b" and leaves "/a/.".
INSTANTIATE_TEST_SUITE_P(Cases, PathUtilTest, ::testing::Values(
    PathCase{u"/a/photo.jpg", u"photo.jpg", u"/a", u"jpg", u"/a/photo"},
    PathCase{u"/a/archive.tar.gz", u"archive.tar.gz", u"/a", u"gz", u"/a/archive.tar"},
    PathCase{u"/a/2019.Trip/", u"2019.Trip", u"/a", u"Trip", u"/a/2019"},
    PathCase{u"/a/.profile", u".profile", u"/a", u"", u"/a/.profile"},
    PathCase{u"/a/name.", u"name.", u"/a", u"", u"/a/name."},
    PathCase{u"/a/noext", u"noext", u"/a", u"", u"/a/noext"},
    PathCase{u"/a.d/noext", u"noext", u"/a.d", u"", u"/a.d/noext"},
    PathCase{u"/top", u"top", u"/", u"", u"/top"},
    PathCase{u"/", u"/", u"/", u"", u"/"},
    PathCase{u"rel.txt", u"rel.txt", u"", u"txt", u"rel"},
    PathCase{u"/a/..b", u"..b", u"/a", u"b", u"/a/."}));

// The join puts exactly one slash between the parts, even when the base ends in one or is "/". An
// empty base gives the bare component.
TEST(PathUtil, AppendsWithOneSlash)
{
    EXPECT_EQ(path::appendingPathComponent(u"/a", u"b"), QStringLiteral("/a/b"));
    EXPECT_EQ(path::appendingPathComponent(u"/a/", u"b"), QStringLiteral("/a/b"));
    EXPECT_EQ(path::appendingPathComponent(u"/", u"b"), QStringLiteral("/b"));
    EXPECT_EQ(path::appendingPathComponent(u"", u"b"), QStringLiteral("b"));
    EXPECT_EQ(path::appendingPathComponent(u"/a", u"<Empty>"), QStringLiteral("/a/<Empty>"));
}
