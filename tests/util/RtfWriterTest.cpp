/*
 * Checks the RTF and the plain text made from one attributed string against exact expected output,
 * and the bare document that an empty string gives.
 */
#include "util/KVStringUtil.h"
#include "util/RtfWriter.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QUrl>

using namespace quillon;

TEST(RtfWriterTest, WritesStylesLinksAndEscapesAsGolden)
{
    QFont bold("DejaVu Sans");
    bold.setPointSizeF(13);
    bold.setBold(true);

    AttributedString text;
    text.append("Renamed {2} files\n", {{kFontAttributeName, bold}, {kUnderlineStyleAttributeName, 1}});
    text.append("C:\\path\ttab ");
    text.append("café ", {{kFontAttributeName, bold}});
    text.append("\xE2\x82\xAC\xF0\x9F\x98\x80");
    text.append(AttributedString::withAttachment(std::make_shared<TextAttachment>()));
    text.append("\n");
    text.append("/tmp/a b.txt", {{kLinkAttributeName, KVStringUtil::fileLinkForPath("/tmp/a b.txt")}});

    const QByteArray expected =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
        "{\\fonttbl{\\f0\\fnil\\fcharset0 Helvetica;}{\\f1\\fnil\\fcharset0 DejaVu Sans;}}\n"
        "\\pard\\plain\\f0\\fs24\n"
        "{\\f1\\fs26\\b\\ul Renamed \\{2\\} files\\par\n}"
        "{\\f0\\fs24 C:\\\\path\\tab tab }"
        "{\\f1\\fs26\\b caf\\u233? }"
        "{\\f0\\fs24 \\u8364?\\u-10179?\\u-8704?}"
        "{\\f0\\fs24 \\par\n}"
        "{\\field{\\*\\fldinst{HYPERLINK \"file:///tmp/a%20b.txt\"}}{\\fldrslt{\\f0\\fs24 /tmp/a b.txt}}}"
        "}\n";
    EXPECT_EQ(rtfFromAttributedString(text).toStdString(), expected.toStdString());
    // The plain text keeps every character as it is and drops styles and link markup.
    EXPECT_EQ(plainTextFromAttributedString(text),
              QString::fromUtf8("Renamed {2} files\nC:\\path\ttab café \xE2\x82\xAC\xF0\x9F\x98\x80\n/tmp/a b.txt"));
}

TEST(RtfWriterTest, EmptyTextIsAnEmptyDocument)
{
    // Even with no text, the header, the font table with the default font and the closing brace
    // are written.
    EXPECT_EQ(rtfFromAttributedString(AttributedString()),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fnil\\fcharset0 Helvetica;}}\n"
              "\\pard\\plain\\f0\\fs24\n}\n");
}
