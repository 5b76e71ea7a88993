/*
 * Tests that RenamingReport turns a list of files with renaming states into an attributed log
 * text. The text is a main title with the start time, then one titled section per state that has
 * entries, each entry a bullet line carrying a link. reportItem builds files whose destination is
 * the path plus "-new", so the expected text can be written out by hand. linksIn recovers the
 * linked substrings from the run attributes, so the tests can check both link targets and the
 * exact ranges they cover.
 */
#include "history/RenamingReport.h"
#include "util/KVDate.h"
#include "util/KVStringUtil.h"
#include "util/RtfWriter.h"

#include <gtest/gtest.h>

#include <QFont>

namespace quillon {
namespace {

// The old filename is set to the same path and the destination is always path + "-new", so every
// line of the report can be predicted from the path alone.
FilePtr reportItem(const QString &path, RenamingState state, bool isFolder = false)
{
    FilePtr file = File::fromPath(path, isFolder);
    file->setRenamingState(state);
    file->setOldFilename(path);
    file->setDestinationPath(path + QStringLiteral("-new"));
    return file;
}

// The ranges of the text that carry a link, with the link.
QList<QPair<QString, QUrl>> linksIn(const AttributedString &text)
{
    QList<QPair<QString, QUrl>> links;
    // Runs carry only lengths, so position accumulates them to find each run's start; runs of
    // length 3 and 5 start at 0 and 3.
    qsizetype position = 0;
    for (const AttributedString::Run &run : text.runs()) {
        const QVariant link = run.attributes.value(kLinkAttributeName);
        if (link.isValid())
            links.append({text.string().mid(position, run.length), link.toUrl()});
        position += run.length;
    }
    return links;
}

// A fixed start time, so the title can be compared against KVDate's formatting of the same value.
const QDateTime kStarted(QDate(2024, 3, 5), QTime(14, 7, 9));

TEST(RenamingReportTest, OneSectionPerStateInStateOrderWithTheEntriesInTheGivenOrder)
{
    FileList items;
    // States come out of order and state 0 appears twice. Each path is "/t/<state>-<index in
    // list>", so the expected text shows that sections follow state order while entries in a
    // section keep list order (/t/0-2 before /t/0-4). Only the item at index 2 is a folder, which
    // makes its bullet say Folder.
    for (quint32 state : {7u, 3u, 0u, 2u, 0u, 6u, 5u, 4u, 1u})
        items.append(reportItem(QStringLiteral("/t/%1-%2").arg(state).arg(items.size()), RenamingState(state),
                                items.size() == 2));
    // items[3] is the state-2 item; its error text is expected inside its entry in the errors
    // section.
    items[3]->setRenamingOtherError(QStringLiteral("it broke"));

    RenamingReport report(kStarted);
    report.writeReportWithFilesArray(items);
    const AttributedString &text = report.textViewContentString();

    const QString expected = QStringLiteral(
        "\nRenaming Log - %1\n"
        "\nSuccessfully renamed:\n"
        "\u2022 Folder /t/0-2 was renamed to: /t/0-2-new\n"
        "\u2022 File /t/0-4 was renamed to: /t/0-4-new\n"
        "\nSucessfully renamed (Invalid characters were replaced):\n"
        "\u2022 File /t/1-8 was renamed to: /t/1-8-new\n"
        "\nRenaming errors:\n"
        "\u2022 Failed File: /t/2-3 (Error: it broke)\n"
        "\nSkipped (Destination filename is the same as original):\n"
        "\u2022 Skipped File: /t/3-1\n"
        "\nSkipped (Empty filename):\n"
        "\u2022 Skipped File: /t/4-7\n"
        "\nSkipped (Shares same destination filename with other items in the list):\n"
        "\u2022 Skipped File: /t/5-6\n"
        "\nSkipped (filename already exists):\n"
        "\u2022 Skipped File: /t/6-5\n"
        "\nSkipped (user canceled):\n"
        "\u2022 Skipped File: /t/7-0\n").arg(KVDate::formattedStringForDate(kStarted));
    EXPECT_EQ(text.string(), expected);
    // Converting to plain text must give the same string, so attributes add no characters.
    EXPECT_EQ(plainTextFromAttributedString(text), expected);

    // Renamed items link to their new path, all others to their path.
    const auto links = linksIn(text);
    // Nine links, one per entry.
    ASSERT_EQ(links.size(), 9);
    // links[0] is the renamed folder and points to its destination through fileLinkForPath;
    // links[3] is the failed item and points to its own path as a local file URL.
    EXPECT_EQ(links[0].first, "/t/0-2-new");
    EXPECT_EQ(links[0].second, KVStringUtil::fileLinkForPath("/t/0-2-new"));
    EXPECT_EQ(links[3].first, "/t/2-3");
    EXPECT_EQ(links[3].second, QUrl::fromLocalFile("/t/2-3"));

    // Titles bold, the main title underlined too, entries plain but for their links.
    const QVariantMap mainTitle = text.attributesAt(1);
    EXPECT_TRUE(mainTitle.value(kFontAttributeName).value<QFont>().bold());
    EXPECT_EQ(mainTitle.value(kUnderlineStyleAttributeName).toInt(), 1);
    const qsizetype section = text.string().indexOf("Renaming errors:");
    EXPECT_TRUE(text.attributesAt(section).value(kFontAttributeName).value<QFont>().bold());
    EXPECT_FALSE(text.attributesAt(section).contains(kUnderlineStyleAttributeName));
    // The bullet and the " (Error:" part of an entry carry no attributes; only the path between
    // them does.
    EXPECT_TRUE(text.attributesAt(text.string().indexOf("\u2022 Failed")).isEmpty());
    EXPECT_TRUE(text.attributesAt(text.string().indexOf(" (Error:")).isEmpty());
}

TEST(RenamingReportTest, EmptyListGivesTheMainTitleAloneAndUnknownStatesAreNotShown)
{
    RenamingReport empty(kStarted);
    empty.writeReportWithFilesArray({});
    EXPECT_EQ(empty.textViewContentString().string(),
              QStringLiteral("\nRenaming Log - %1\n").arg(KVDate::formattedStringForDate(kStarted)));
    // With no files the whole text equals mainTitle.
    EXPECT_EQ(empty.textViewContentString(), empty.mainTitle());

    RenamingReport odd(kStarted);
    odd.writeReportWithFilesArray({reportItem("/t/x", RenamingState(9))});
    // State 9 is still collected in logsByState, yet the text stays the main title alone; its
    // title from titleForRenamingState is only two newlines.
    EXPECT_TRUE(odd.logsByState().contains(9));
    EXPECT_EQ(odd.textViewContentString(), odd.mainTitle());
    EXPECT_EQ(RenamingReport::titleForRenamingState(9).string(), "\n\n");
}

} // namespace
} // namespace quillon
