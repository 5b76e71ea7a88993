/*
 * Tests how a media report in XML becomes a flat dictionary, and what MediaInfoSession reads from
 * real fixtures. Each element of a typed track becomes a key "Type/Element[1]", and nested
 * elements extend that path. Reports with no tracks, with broken XML, or that end early give an
 * empty dictionary. A further test writes MP3 files with made-up ID3 tags. It checks that the
 * helper's direct answers for the catalogue's keys match the whole report's walk, filtered by the
 * same catalogue.
 */
#include "engine/metadata/MediaInfoReader.h"
#include "engine/MetadataTestSupport.h"
#include "engine/metadata/MetadataManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace quillon {
namespace {

// Turns literal XML into a dictionary through the same function the session uses.
MediaReport report(const char *xml)
{
    return mediaInfoDictionaryFromReport(QByteArray(xml));
}

TEST(MediaInfoReportTest, KeysFromTracks)
{
    const MediaReport d = report(R"(<?xml version="1.0" encoding="UTF-8"?>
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
    // The track type itself is a key too, besides the keys of its fields.
    EXPECT_TRUE(d.contains("Video"));
    // The untyped track gives no key, and no key carries the File or Mediainfo wrapper elements in
    // its path.
    for (const QString &key : d.keys()) {
        EXPECT_FALSE(key.contains("untyped")) << key.toStdString();
        EXPECT_FALSE(key.startsWith("/") || key.startsWith("File") || key.startsWith("Mediainfo"));
    }
    // A base64-marked element outside any track gives no key.
    EXPECT_FALSE(d.contains("Writing_library[1]"));
}

TEST(MediaInfoReportTest, ClassicRootAndBadReports)
{
    // A report whose root is <File>, with no <Mediainfo> around it, reads the same way.
    EXPECT_EQ(report("<File><track type=\"General\"><Format>Wave</Format></track></File>")
                  .value("General/Format[1]"),
              "Wave");
    // A base64-marked element is dropped inside a track too.
    EXPECT_EQ(report("<File><track type=\"Audio\"><Writing_library dt=\"binary.base64\">TEFN</Writing_library>"
                     "</track></File>")
                  .contains("Audio/Writing_library[1]"),
              false);
    // Empty input and plain text that isn't XML both give an empty dictionary.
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
    // Besides the report, a session gives attributes under platform names, with typed values: a
    // double, a string list and integers.
    MediaInfoSession mp3(test::mediaFixture("tagged.mp3"));
    const QVariantMap attributes = mp3.platformAttributes();
    EXPECT_DOUBLE_EQ(attributes.value("kMDItemDurationSeconds").toDouble(), 1.071);
    EXPECT_EQ(attributes.value("kMDItemAuthors").toStringList(), QStringList{"Test Performer"});
    EXPECT_EQ(attributes.value("kMDItemAudioSampleRate").toLongLong(), 22050);
    EXPECT_EQ(attributes.value("kMDItemRecordingYear").toInt(), 2019);
}

// An ID3v2.4 tag of UTF-8 text frames ("TXXX" frames take "description\0value").
QByteArray id3Tag(const QList<QPair<QByteArray, QString>> &frames)
{
    QByteArray body;
    for (const auto &[id, text] : frames) {
        // The leading byte marks the text as UTF-8. For "eng" the value is 4 bytes long.
        const QByteArray value = "\x03" + text.toUtf8();
        const quint32 n = quint32(value.size());
        // Each frame is a 4-byte id, then its value size as four big-endian bytes, then two zero
        // flag bytes, then the value. A 4-byte value gives size bytes 00 00 00 04.
        body += id + QByteArray(1, char(n >> 24)) + char(n >> 16) + char(n >> 8) + char(n) + QByteArray(2, '\0') + value;
    }
    // The tag size leaves out the 10-byte header.
    const quint32 n = quint32(body.size());
    // The header size is stored 7 bits per byte with each high bit clear. A size of 300 gives
    // bytes 0, 0, 2, 44, since 300 >> 7 is 2 and 300 & 0x7F is 44.
    return QByteArray("ID3\x04\x00\x00", 6) + char((n >> 21) & 0x7F) + char((n >> 14) & 0x7F) + char((n >> 7) & 0x7F)
        + char(n & 0x7F) + body;
}

// The helper answers the catalogue's report keys without building the
// report: every value must be the one the whole report's walk gives.
TEST(MediaInfoSessionTest, CatalogueKeysMatchTheWholeReport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    for (const char *name : {"tagged.mp3", "tone.wav", "clip.mp4"})
        files << test::mediaFixture(name);
    QFile fixture(test::mediaFixture("tagged.mp3"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray original = fixture.readAll();
    // Bytes 6 to 9 hold the fixture's tag size, 7 bits per byte. Their high bits are clear, so the
    // char values are never negative.
    const int tagSize = (original[6] << 21) | (original[7] << 14) | (original[8] << 7) | original[9];
    // Skipping the 10-byte header and the tag keeps only the audio, so each new tag replaces the
    // fixture's own instead of being stacked on it.
    const QByteArray audio = original.mid(10 + tagSize);
    const QList<QList<QPair<QByteArray, QString>>> tags = {
        // Control characters make a value base64, a tab too; line breaks do not.
        {{"TALB", "A\x01" "B"}, {"TIT2", "tab\there"}, {"TPE1", "nl\nline"}, {"TCON", "cr\rx"}, {"TPUB", "crlf\r\nx"}},
        {{"TALB", "<&>\"' x"}, {"TIT2", "  lead and trail  "}, {"TPE1", QString::fromUtf8("Ünïcødé 音 😀")}},
        // Fields of the file's own: standard names, and names the report
        // makes equal to a catalogue element or different from it.
        {{"TXXX", QString::fromUtf8("Label\0custom label", 18)}, {"TXXX", QString::fromUtf8("Genre\0cg", 8)},
         {"TXXX", QString::fromUtf8("Codec ID\0cid", 12)}, {"TPUB", "std label"}},
        {{"TXXX", QString::fromUtf8("Overall bit rate\0x", 18)}, {"TXXX", QString::fromUtf8("Channel(s)\0c", 12)},
         {"TXXX", QString::fromUtf8("Codec-ID\0y", 10)}, {"TXXX", QString::fromUtf8("Codec:ID\0z", 10)}},
        {{"TRCK", "5/9"}, {"TDRC", "2020-05-06"}, {"TSSE", "soft\x02ware"}, {"TLAN", "eng"}},
        {},
    };
    // Each tag set goes in front of the same audio as tags-0.mp3, tags-1.mp3 and so on. The empty
    // set gives a header with size 0.
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("tags-%1.mp3").arg(i));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(id3Tag(tags[i]) + audio);
        files << path;
    }
    // The catalogue table decides which report keys the session has to give.
    const QHash<QString, QString> &table = MetadataManager::sharedManager().mediaInfoLibDict();
    for (const QString &path : std::as_const(files)) {
        // The answer's single value is taken as the whole report text and parsed below.
        const MediaInfoHelperPool::Answer whole = MediaInfoHelperPool::shared().read(path, {"inform"});
        ASSERT_EQ(whole.outcome, MediaInfoHelperPool::Outcome::Read) << path.toStdString();
        ASSERT_EQ(whole.values.size(), 1u);
        MediaReport expected;
        const MediaReport walked = mediaInfoDictionaryFromReport(QByteArray::fromStdString(whole.values[0]));
        ASSERT_FALSE(walked.isEmpty()) << path.toStdString();
        // Keeps only the keys of the full walk that the catalogue knows, so the result is what the
        // session's narrower answer should hold.
        for (auto it = walked.cbegin(); it != walked.cend(); ++it) {
            if (table.contains(it.key()))
                expected.insert(it.key(), it.value());
        }
        // An exact match is required, so an extra key fails just as a missing or different value
        // does.
        EXPECT_EQ(MediaInfoSession(path).reportDictionary(), expected) << path.toStdString();
    }
}

TEST(MediaInfoSessionTest, NonAsciiPathAndUnreadableFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QString::fromUtf8("Ünïcødé файл 音.mp3"));
    ASSERT_TRUE(QFile::copy(test::mediaFixture("tagged.mp3"), copy));
    // Non-ASCII characters in the path must reach the helper intact for the album to be read.
    EXPECT_EQ(MediaInfoSession(copy).reportDictionary().value("General/Album[1]"), "Fixture Album");

    QFile text(dir.filePath("plain.mp3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio at all");
    text.close();
    // A file with an .mp3 name but no audio in it gets no audio format.
    EXPECT_FALSE(MediaInfoSession(text.fileName()).reportDictionary().contains("Audio/Format[1]"));
    // A missing file gives no attributes instead of failing the session.
    EXPECT_TRUE(MediaInfoSession(dir.filePath("missing.mp3")).platformAttributes().isEmpty());
}

} // namespace
} // namespace quillon
