#include "engine/metadata/MediaInfoReader.h"
#include "engine/MetadataTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace quillon {
namespace {

MetaDictionary report(const char *xml)
{
    return mediaInfoDictionaryFromReport(QByteArray(xml));
}

TEST(MediaInfoReportTest, KeysFromTracks)
{
    const MetaDictionary d = report(R"(<?xml version="1.0" encoding="UTF-8"?>
<Mediainfo version="23.04"><File>
<track type="General"><Format>MPEG-4</Format><Album>Caf&#xE9; &amp; Bar</Album>
  <extra><Tag>x</Tag></extra></track>
<track type="Video"><Format>AVC</Format><Width>64 pixels</Width></track>
<track type="Audio"><Format>AAC</Format><Channel_s_>2 channels</Channel_s_></track>
<track type="Audio"><Format>AC-3</Format></track>
<track><Format>untyped</Format></track>
<Writing_library dt="binary.base64">AAEC</Writing_library>
</File></Mediainfo>)");
    EXPECT_EQ(d.value("General/Format[1]"), "MPEG-4");
    EXPECT_EQ(d.value("General/Album[1]"), "Caf\u00E9 & Bar");
    EXPECT_EQ(d.value("General/extra[1]/Tag[1]"), "x");
    EXPECT_EQ(d.value("Video/Width[1]"), "64 pixels");
    // The later track of a type wins, field by field.
    EXPECT_EQ(d.value("Audio/Format[1]"), "AC-3");
    EXPECT_EQ(d.value("Audio/Channel_s_[1]"), "2 channels");
    EXPECT_TRUE(d.contains("Video"));
    for (const QString &key : d.keys()) {
        EXPECT_FALSE(key.contains("untyped")) << key.toStdString();
        EXPECT_FALSE(key.startsWith("/") || key.startsWith("File") || key.startsWith("Mediainfo"));
    }
    EXPECT_FALSE(d.contains("Writing_library[1]"));
}

TEST(MediaInfoReportTest, ClassicRootAndBadReports)
{
    EXPECT_EQ(report("<File><track type=\"General\"><Format>Wave</Format></track></File>")
                  .value("General/Format[1]"),
              "Wave");
    EXPECT_EQ(report("<File><track type=\"Audio\"><Writing_library dt=\"binary.base64\">TEFN</Writing_library>"
                     "</track></File>")
                  .contains("Audio/Writing_library[1]"),
              false);
    EXPECT_TRUE(report("").isEmpty());
    EXPECT_TRUE(report("General: Format Wave").isEmpty());
    // A report that breaks off gives nothing, not half.
    EXPECT_TRUE(report("<File><track type=\"General\"><Format>Wave</Format></track><track").isEmpty());
}

TEST(MediaInfoSessionTest, ReadsFixtures)
{
    const struct
    {
        const char *file;
        const char *key;
        const char *value;
    } cases[] = {
        {"tone.wav", "General/Format[1]", "Wave"},
        {"tone.wav", "Audio/Sampling_rate[1]", "8 000 Hz"},
        {"tone.wav", "Audio/Channel_s_[1]", "1 channel"},
        {"tagged.mp3", "General/Album[1]", "Fixture Album"},
        {"tagged.mp3", "General/Track_name_Position[1]", "3"},
        {"tagged.mp3", "General/Performer[1]", "Test Performer"},
        {"tagged.mp3", "Audio/Format[1]", "MPEG Audio"},
        {"clip.mp4", "General/Movie_name[1]", "Fixture Movie"},
        {"clip.mp4", "Video/Format[1]", "AVC"},
        {"clip.mp4", "Video/Width[1]", "64 pixels"},
        {"clip.mp4", "Audio/Format[1]", "AAC LC"},
    };
    for (const auto &c : cases) {
        MediaInfoSession session(test::mediaFixture(c.file));
        EXPECT_EQ(session.reportDictionary().value(c.key), c.value) << c.file << " " << c.key;
    }
    MediaInfoSession mp3(test::mediaFixture("tagged.mp3"));
    const QVariantMap attributes = mp3.platformAttributes();
    EXPECT_DOUBLE_EQ(attributes.value("kMDItemDurationSeconds").toDouble(), 1.071);
    EXPECT_EQ(attributes.value("kMDItemAuthors").toStringList(), QStringList{"Test Performer"});
    EXPECT_EQ(attributes.value("kMDItemAudioSampleRate").toLongLong(), 22050);
    EXPECT_EQ(attributes.value("kMDItemRecordingYear").toInt(), 2019);
}

TEST(MediaInfoSessionTest, NonAsciiPathAndUnreadableFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QString::fromUtf8("Ünïcødé файл 音.mp3"));
    ASSERT_TRUE(QFile::copy(test::mediaFixture("tagged.mp3"), copy));
    EXPECT_EQ(MediaInfoSession(copy).reportDictionary().value("General/Album[1]"), "Fixture Album");

    QFile text(dir.filePath("plain.mp3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio at all");
    text.close();
    EXPECT_FALSE(MediaInfoSession(text.fileName()).reportDictionary().contains("Audio/Format[1]"));
    EXPECT_TRUE(MediaInfoSession(dir.filePath("missing.mp3")).platformAttributes().isEmpty());
}

} // namespace
} // namespace quillon
