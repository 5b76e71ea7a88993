/*
 * Tests small helpers from KVStringUtil and KVBundle. These cover random alphanumeric strings, the
 * whitespace-only check (one parameterised case per string), attributed link, bold and underline
 * texts, and how bundle resource paths resolve. The KVBundle test sets a resources directory
 * shared across tests, then resets it with an empty value so the ":" root is restored.
 */
#include "util/KVBundle.h"
#include "util/KVStringUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace quillon;

TEST(KVStringUtilTest, RandomStringsUseTheAlphabet)
{
    const QString a = KVStringUtil::randomAlphanumericStringWithLength(16);
    const QString b = KVStringUtil::randomAlphanumericStringWithLength(16);
    EXPECT_TRUE(QRegularExpression("^[a-zA-Z0-9]{16}$").match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
    // Zero and negative lengths both give an empty string that is not null.
    EXPECT_EQ(KVStringUtil::randomAlphanumericStringWithLength(0), "");
    EXPECT_EQ(KVStringUtil::randomAlphanumericStringWithLength(-3), "");
    EXPECT_FALSE(KVStringUtil::randomAlphanumericStringWithLength(0).isNull());

    // Every character of the alphabet turns up, and nothing else.
    const QString many = KVStringUtil::randomAlphanumericStringWithLength(20000);
    // 20000 draws make it all but certain that every symbol turns up. 62 distinct characters are
    // 26 upper-case, 26 lower-case and 10 digits, and the regex above already shows no other
    // character appears.
    QSet<QChar> seen(many.begin(), many.end());
    EXPECT_EQ(seen.size(), 62);
}

struct WhitespaceCase
{
    // Used as the gtest case name through the naming lambda passed to INSTANTIATE_TEST_SUITE_P.
    const char *name;
    QString text;
    bool empty;
};

class WhitespaceTest : public ::testing::TestWithParam<WhitespaceCase>
{
};

TEST_P(WhitespaceTest, TrimsSpacesAndTabsOnly)
{
    EXPECT_EQ(KVStringUtil::isStringEmptyOrWhitespace(GetParam().text), GetParam().empty);
}

INSTANTIATE_TEST_SUITE_P(Cases, WhitespaceTest, ::testing::Values(
    WhitespaceCase{"absent", QString(), true},
    WhitespaceCase{"empty", QString(""), true},
    WhitespaceCase{"spacesAndTabs", QString(" \t  \t"), true},
    WhitespaceCase{"noBreakAndEmSpace", QString::fromUtf16(u"\u00A0\u2003 "), true},
    WhitespaceCase{"lineFeed", QString(" \n "), false},
    WhitespaceCase{"carriageReturn", QString("\r"), false},
    WhitespaceCase{"zeroWidthSpace", QString::fromUtf16(u"\u200B"), false},
    WhitespaceCase{"letter", QString("  a  "), false}),
    [](const ::testing::TestParamInfo<WhitespaceCase> &info) { return std::string(info.param.name); });

TEST(KVStringUtilTest, AttributedTextsCarryTheirAttributes)
{
    // A null string gives no attributed text at all, for every builder.
    EXPECT_FALSE(KVStringUtil::textWithLink(QString(), QUrl("https://x")).has_value());
    EXPECT_FALSE(KVStringUtil::textWithFileLink(QString(), "/a").has_value());
    EXPECT_FALSE(KVStringUtil::boldText(QString()).has_value());
    EXPECT_FALSE(KVStringUtil::boldUnderlineText(QString()).has_value());

    const AttributedString link = *KVStringUtil::textWithFileLink("/my files/café.txt", "/my files/café.txt");
    EXPECT_EQ(link.string(), "/my files/café.txt");
    ASSERT_EQ(link.runs().size(), 1);
    EXPECT_EQ(link.runs().first().length, link.length());
    // The path becomes a file URL with the space as %20 and é as its UTF-8 bytes %C3%A9.
    EXPECT_EQ(link.attributesAt(0).value(kLinkAttributeName).toUrl().toEncoded(),
              "file:///my%20files/caf%C3%A9.txt");
    // Input that is already an encoded file URL is returned unchanged, not encoded again.
    EXPECT_EQ(KVStringUtil::fileLinkForPath("file:///already%20there").toEncoded(), "file:///already%20there");

    const AttributedString bold = *KVStringUtil::boldText("Renamed");
    EXPECT_TRUE(bold.attributesAt(0).value(kFontAttributeName).value<QFont>().bold());
    // Plain bold carries no underline attribute; the bold-underline form sets the style to 1.
    EXPECT_FALSE(bold.attributesAt(0).contains(kUnderlineStyleAttributeName));
    const AttributedString both = *KVStringUtil::boldUnderlineText("Failed");
    EXPECT_TRUE(both.attributesAt(0).value(kFontAttributeName).value<QFont>().bold());
    EXPECT_EQ(both.attributesAt(0).value(kUnderlineStyleAttributeName).toInt(), 1);
}

TEST(KVBundleTest, ValuesComeFromTheBuild)
{
    EXPECT_EQ(KVBundle::productName(), "Quillon");
    EXPECT_EQ(KVBundle::productVersion(), QUILLON_VERSION);
    EXPECT_EQ(KVBundle::productBuild(), QUILLON_BUILD_NUMBER);
    EXPECT_FALSE(KVBundle::productId().isEmpty());
    // With no directory set, paths resolve inside the ":" root, and the folder is not checked for
    // existence.
    EXPECT_EQ(KVBundle::pathForDirectory("Profiles/RegEx"), ":/Profiles/RegEx");

    QTemporaryDir dir;
    QFile f(dir.path() + "/quillon.db");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Only Profiles is created, yet Profiles/RegEx still resolves. pathForFile returns null both
    // for a missing file and for a directory.
    QDir().mkpath(dir.path() + "/Profiles");
    KVBundle::setResourcesDirectory(dir.path());
    EXPECT_EQ(KVBundle::pathForDirectory("Profiles/RegEx"), dir.path() + "/Profiles/RegEx");
    EXPECT_EQ(KVBundle::pathForFile("quillon.db"), dir.path() + "/quillon.db");
    EXPECT_TRUE(KVBundle::pathForFile("missing.db").isNull());
    EXPECT_TRUE(KVBundle::pathForFile("Profiles").isNull());
    // Resetting with an empty value restores the ":" root, so later tests do not see the temporary
    // directory.
    KVBundle::setResourcesDirectory({});
    EXPECT_EQ(KVBundle::resourcesDirectory(), ":");
}
