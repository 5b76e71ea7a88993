/*
 * Checks the metadata dictionary that File::addMetaData builds for real files in a temporary
 * folder. It covers path keys, EXIF and image keys for JPEG, PNG and BMP, media tags, dates in the
 * configured pattern and extended attributes, and checks that a FIFO does not block the call. The
 * fixture writes files with write(), reads their dictionary with metaOf() and fixes modification
 * times with setModified(). The last test dumps every key and value of a set of fixtures, with
 * values that vary between runs replaced, and compares the dump with a committed golden file
 * unless QUILLON_UPDATE_GOLDEN asks for it to be rewritten.
 */
#include "engine/ExifBuilder.h"
#include "engine/MetadataTestSupport.h"
#include "engine/File.h"
#include "engine/metadata/MetadataText.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace quillon {
namespace {

using test::TiffBuilder;

class FileMetaDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path the tests build lives in dir_, which is removed along with the fixture.
        ASSERT_TRUE(dir_.isValid());
        test::useRegisteredDefaults();
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    static MetaDictionary metaOf(const QString &path, bool isFolder = false)
    {
        // A missing dictionary fails the check and yields an empty one, so the caller's checks can
        // still run.
        FilePtr file = File::fromPath(path, isFolder);
        file->addMetaData();
        EXPECT_TRUE(file->meta().has_value());
        return file->meta().value_or(MetaDictionary{});
    }

    static void setModified(const QString &path, const QDateTime &when)
    {
        const qint64 s = when.toSecsSinceEpoch();
        // Sets both the access and the modification time to the whole second s, with zero
        // microseconds.
        const struct timeval times[2] = {{s, 0}, {s, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
    }

    QTemporaryDir dir_;
};

TEST_F(FileMetaDataTest, PathKeys)
{
    const struct
    {
        QString path;
        const char *folder;
        const char *stem;
    } cases[] = {
        {dir_.filePath("b.txt"), "", "b"},
        {dir_.filePath("c.tar.gz"), "", "c.tar"},
        {dir_.filePath("noext"), "", "noext"},
        {dir_.filePath(".profile"), "", ".profile"},
        {"/quillon-not-there.txt", "/", "quillon-not-there"},
    };
    // None of these paths is written, so each gives only its folder and stem: only the last
    // extension is dropped ("c.tar.gz" becomes "c.tar"), and a leading dot does not start an
    // extension. An empty folder text means the expected folder is dir_.path().
    for (const auto &c : cases) {
        const MetaDictionary m = metaOf(c.path);
        const QString folder = *c.folder ? QString::fromUtf8(c.folder) : dir_.path();
        EXPECT_EQ(m.value("File path"), folder) << c.path.toStdString();
        EXPECT_EQ(m.value("filename (no ext)"), c.stem) << c.path.toStdString();
        // A path that is not there gives only the two path keys.
        EXPECT_EQ(m.size(), 2);
    }
}

TEST_F(FileMetaDataTest, MixedFolder)
{
    // Fotos holds one folder and one file, which gives the node count of 2 below.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("Fotos/inner"));
    write("Fotos/a.txt", "a");
    TiffBuilder camera(true);
    camera.ascii(TiffBuilder::Ifd0, 0x010F, "Canon").longs(TiffBuilder::Exif, 0xA002, {4000});
    const QString jpeg = write("camera.jpg", test::jpegWithApp1(camera.app1Body(), 16, 8));
    TiffBuilder noMake(false);
    noMake.ascii(TiffBuilder::Ifd0, 0x0110, "Model");
    const QString plainJpeg = write("no-make.jpg", test::jpegWithApp1(noMake.app1Body()));
    // The two bytes FF 00 in front of an otherwise valid JPEG make the file fail the JPEG check.
    const QString notJpeg = write("ff00.jpg", QByteArray::fromHex("FF00") + test::jpegWithApp1(camera.app1Body()));
    const QString text = write("notes.txt", "some notes");
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // 3780 dots per metre is reported as 96 DPI, since 3780 × 0.0254 ≈ 96.01.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    const QString bmp = dir_.filePath("grey.bmp");
    ASSERT_TRUE(QImage(5, 4, QImage::Format_RGB32).save(bmp));
    // One component gives the "Gray" color space, and the frame header gives the width of 7.
    const QString greyJpeg = write("grey.jpeg", QByteArray::fromHex("FFD8") + test::frameHeader(7, 9, 1)
                                                    + QByteArray::fromHex("FFD9"));
    const QString png = dir_.filePath("picture.png");
    ASSERT_TRUE(image.save(png));
    const QString song = dir_.filePath(QString::fromUtf8("Ünïcødé файл.MP3"));
    ASSERT_TRUE(QFile::copy(test::mediaFixture("tagged.mp3"), song));
    const QString m4a = dir_.filePath("clip.m4a");
    ASSERT_TRUE(QFile::copy(test::mediaFixture("clip.mp4"), m4a));
    const QString wav = dir_.filePath("tone.wav");
    ASSERT_TRUE(QFile::copy(test::mediaFixture("tone.wav"), wav));

    // A folder: platform values and path keys only.
    const MetaDictionary folder = metaOf(dir_.filePath("Fotos"), true);
    EXPECT_EQ(folder.value("Original filename"), "Fotos");
    EXPECT_EQ(folder.value("Node count"), "2");
    EXPECT_EQ(folder.value("Kind"), "folder");
    EXPECT_EQ(folder.value("File path"), dir_.path());
    EXPECT_EQ(folder.value("Invisible"), "0");
    EXPECT_FALSE(folder.contains("Size in bytes"));
    EXPECT_FALSE(folder.contains("Manufacturer"));

    // JPEG with EXIF: its width replaces the header's, the lacking fields get defaults.
    const MetaDictionary photo = metaOf(jpeg);
    EXPECT_EQ(photo.value("Manufacturer"), "Canon");
    EXPECT_EQ(photo.value("Image width"), "4000");
    EXPECT_EQ(photo.value("Image height"), "0");
    // The pixel count comes from the 16×8 frame header, 16 × 8 = 128, not from the EXIF width.
    EXPECT_EQ(photo.value("Pixel count"), "128");
    EXPECT_EQ(photo.value("Color space"), "RGB");
    EXPECT_EQ(photo.value("Kind"), "JPEG image");
    EXPECT_EQ(photo.value("F number"), "0.0");
    EXPECT_EQ(photo.value("File path"), dir_.path());
    EXPECT_EQ(photo.value("filename (no ext)"), "camera");
    // The key is present with empty text, so the "absent" fallback is not returned.
    EXPECT_EQ(metaOf(plainJpeg).value("Manufacturer", "absent"), "");

    // FF but no D8: no EXIF keys at all.
    const MetaDictionary bad = metaOf(notJpeg);
    EXPECT_FALSE(bad.contains("Manufacturer"));
    EXPECT_FALSE(bad.contains("GPS latitude"));
    // The file-system keys such as the size are still present even though the EXIF keys are not.
    EXPECT_EQ(bad.value("Size in bytes"), QString::number(QFileInfo(notJpeg).size()));

    const MetaDictionary picture = metaOf(png);
    EXPECT_EQ(picture.value("Image width"), "3");
    EXPECT_EQ(picture.value("Image height"), "2");
    EXPECT_EQ(picture.value("Alpha channel"), "1");
    EXPECT_EQ(picture.value("Image bps"), "8");
    EXPECT_EQ(picture.value("DPI width"), "96");
    EXPECT_FALSE(picture.contains("Manufacturer"));
    const MetaDictionary bitmap = metaOf(bmp);
    EXPECT_EQ(bitmap.value("Image width"), "5");
    EXPECT_EQ(bitmap.value("Image height"), "4");
    const MetaDictionary grey = metaOf(greyJpeg);
    EXPECT_EQ(grey.value("Color space"), "Gray");
    EXPECT_EQ(grey.value("Image width"), "7");
    EXPECT_FALSE(grey.contains("Manufacturer")); // no EXIF block

    // Media: the upper-case extension is known, the tags and the report meet.
    const MetaDictionary audio = metaOf(song);
    EXPECT_EQ(audio.value("Original filename"), QString::fromUtf8("Ünïcødé файл.MP3"));
    EXPECT_EQ(audio.value("Album"), "Fixture Album");
    EXPECT_EQ(audio.value("Track number"), "3");
    EXPECT_EQ(audio.value("Composer"), "Test Performer"); // the report's performer wins
    EXPECT_EQ(audio.value("Author"), "Test Performer");
    EXPECT_EQ(audio.value("Duration"), "1.071");
    EXPECT_EQ(audio.value("Audio format"), "MPEG Audio");
    EXPECT_EQ(audio.value("Sample rate"), "22.05 kHz");
    EXPECT_EQ(audio.value("Kind"), "MP3 audio");
    EXPECT_EQ(metaOf(wav).value("Audio format"), "PCM");

    // m4a is not among the known extensions until the filter is off.
    EXPECT_FALSE(metaOf(m4a).contains("Video format"));
    EXPECT_FALSE(metaOf(m4a).contains("Duration"));
    // This setting stays changed for the rest of the test; the later check on the text file shows
    // that a non-media file gets no audio keys even with the filter off.
    UserDefaults::standard().setValue(defaults::kSearchMediaKnownTypesOnly, false);
    EXPECT_EQ(metaOf(m4a).value("Video format"), "AVC");
    EXPECT_FALSE(metaOf(text).contains("Audio format"));

    const MetaDictionary notes = metaOf(text);
    EXPECT_EQ(notes.value("Size in bytes"), "10");
    EXPECT_EQ(notes.value("Kind"), "plain text document");
    EXPECT_FALSE(notes.contains("Manufacturer"));
}

TEST_F(FileMetaDataTest, DatesFollowThePatternReadForEachItem)
{
    const QString path = write("dated.txt", "x");
    // The same modification time appears under both date keys in the default pattern.
    setModified(path, QDateTime(QDate(2016, 3, 7), QTime(14, 5, 9), QTimeZone::utc()));
    EXPECT_EQ(metaOf(path).value("File changed date"), "07 Mar 2016 14-05-09");
    EXPECT_EQ(metaOf(path).value("Modified date"), "07 Mar 2016 14-05-09");

    // "YYYY" is the week-based year, "yyyy" the calendar year.
    setModified(path, QDateTime(QDate(2024, 12, 30), QTime(8, 0), QTimeZone::utc()));
    // With this pattern taken from the settings, 30 Dec 2024 gives 2025 for "YYYY" and 2024 for
    // "yyyy".
    UserDefaults::standard().setValue(defaults::kDateFormat, "YYYY/yyyy-MM-dd");
    EXPECT_EQ(metaOf(path).value("File changed date"), "2025/2024-12-30");
}

TEST_F(FileMetaDataTest, ExtendedAttributes)
{
    const QString path = write("download.bin", "x");
    const QByteArray native = QFile::encodeName(path);
    // The first write doubles as a probe; the results of the other three writes are not checked.
    // The value lengths are byte counts without a terminating zero.
    if (::setxattr(native.constData(), "user.xdg.comment", "hello", 5, 0) != 0)
        GTEST_SKIP() << "no user extended attributes on this file system";
    ::setxattr(native.constData(), "user.xdg.origin.url", "https://example.org/f.bin", 25, 0);
    ::setxattr(native.constData(), "user.xdg.tags", "red, blue", 9, 0);
    ::setxattr(native.constData(), "user.dublincore.creator", "Ann, Bob", 8, 0);
    const MetaDictionary m = metaOf(path);
    EXPECT_EQ(m.value("Comment"), "hello");
    EXPECT_EQ(m.value("Where froms"), "https://example.org/f.bin");
    // For the comma-separated tags and creators, the value looked up is expected to be the first
    // one, "red" and "Ann".
    EXPECT_EQ(m.value("Keyword"), "red");
    EXPECT_EQ(m.value("Author"), "Ann");
}

TEST_F(FileMetaDataTest, FifoWithMediaNameDoesNotBlock)
{
    const QString fifo = dir_.filePath("x.mp3");
    // Opening a FIFO for reading waits until a writer opens it, so a reader that opens this file
    // would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Runs on its own thread, so the test can time out instead of hanging.
    std::future<MetaDictionary> result = std::async(std::launch::async, [&] { return metaOf(fifo); });
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr, "addMetaData blocked on a FIFO\n");
        // _Exit ends the process immediately; returning would wait forever, because the future
        // from std::async blocks in its destructor until the task ends.
        std::_Exit(1);
    }
    const MetaDictionary m = result.get();
    // The path keys are still given, but no media or EXIF keys.
    EXPECT_EQ(m.value("Original filename"), "x.mp3");
    EXPECT_EQ(m.value("filename (no ext)"), "x");
    EXPECT_FALSE(m.contains("Audio format"));
    EXPECT_FALSE(m.contains("Manufacturer"));
}

// Every key and value that addMetaData gives for a set of fixtures, compared
// with a committed dump. QUILLON_UPDATE_GOLDEN=1 writes the dump instead.
const char *const kGoldenPath = QUILLON_SOURCE_DIR "/tests/engine/fixtures/metadata-golden.txt";
// Every item gets this modification time, so its formatted text can be replaced with <modified>.
const QDateTime kGoldenModified(QDate(2016, 3, 7), QTime(14, 5, 9), QTimeZone::utc());

// The item's keys in code-unit order, with what differs from run to run
// (the folder, the owner, the dates) put as placeholders.
QString goldenDump(const QString &folder, const QString &path, bool isFolder)
{
    FilePtr file = File::fromPath(path, isFolder);
    file->addMetaData();
    // Each item starts with a line holding "== " and its path relative to folder; "(no meta)"
    // follows when addMetaData leaves no dictionary.
    QString out = QStringLiteral("== ") + QDir(folder).relativeFilePath(path) + u'\n';
    if (!file->meta())
        return out + QStringLiteral("(no meta)\n");
    std::vector<std::pair<QString, QString>> entries;
    for (auto it = file->meta()->cbegin(); it != file->meta()->cend(); ++it)
        entries.emplace_back(it.key(), it.value());
    // The pairs sort by key and then by value, and QString compares UTF-16 code units, so the
    // order is the same on every machine.
    std::sort(entries.begin(), entries.end());
    const QString modified = metadataDateText(kGoldenModified);
    const QString uid = QString::number(::getuid()), gid = QString::number(::getgid());
    for (auto &[key, value] : entries) {
        // Folder paths and newlines are rewritten, so the dump holds no temporary path and each
        // entry stays on one line.
        value.replace(folder, QStringLiteral("<dir>"));
        value.replace(u'\n', QStringLiteral("\\n"));
        // The modified check runs first, so any date equal to the fixed time becomes <modified>;
        // the other three date keys listed become <now>.
        if (value == modified)
            value = QStringLiteral("<modified>");
        else if (key == u"Changed date" || key == u"Creation date" || key == u"File creation date")
            value = QStringLiteral("<now>");
        else if (key == u"User ID" && value == uid)
            value = QStringLiteral("<uid>");
        else if (key == u"Group ID" && value == gid)
            value = QStringLiteral("<gid>");
        out += key + QStringLiteral(" = ") + value + u'\n';
    }
    return out;
}

TEST_F(FileMetaDataTest, EveryFixtureKeepsItsKeysAndValues)
{
    std::vector<std::pair<QString, bool>> items;
    // Items are dumped in the order they are added here, and the golden file follows that order.
    items.emplace_back(write("empty.txt", {}), false);
    const QString notes = write("notes.txt", "some notes");
    // Extended attributes where the file system keeps them.
    ::setxattr(QFile::encodeName(notes).constData(), "user.xdg.comment", "a note", 6, 0);
    ::setxattr(QFile::encodeName(notes).constData(), "user.xdg.tags", "red, blue", 9, 0);
    items.emplace_back(notes, false);
    TiffBuilder camera(true);
    camera.ascii(TiffBuilder::Ifd0, 0x010F, "Canon").ascii(TiffBuilder::Ifd0, 0x0110, "EOS").longs(TiffBuilder::Exif, 0xA002, {4000});
    items.emplace_back(write("camera.jpg", test::jpegWithApp1(camera.app1Body(), 16, 8)), false);
    items.emplace_back(write("ff00.jpg", QByteArray::fromHex("FF00") + test::jpegWithApp1(camera.app1Body())), false);
    items.emplace_back(write("grey.jpeg", QByteArray::fromHex("FFD8") + test::frameHeader(7, 9, 1) + QByteArray::fromHex("FFD9")), false);
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    ASSERT_TRUE(image.save(dir_.filePath("picture.png")));
    items.emplace_back(dir_.filePath("picture.png"), false);
    ASSERT_TRUE(QImage(5, 4, QImage::Format_RGB32).save(dir_.filePath("grey.bmp")));
    items.emplace_back(dir_.filePath("grey.bmp"), false);
    // Media fixtures are copied under their own names; clip.m4a below holds the same bytes as
    // clip.mp4 under another extension.
    for (const char *fixture : {"tagged.mp3", "tone.wav", "clip.mp4"}) {
        ASSERT_TRUE(QFile::copy(test::mediaFixture(fixture), dir_.filePath(QLatin1String(fixture))));
        items.emplace_back(dir_.filePath(QLatin1String(fixture)), false);
    }
    ASSERT_TRUE(QFile::copy(test::mediaFixture("clip.mp4"), dir_.filePath("clip.m4a")));
    items.emplace_back(dir_.filePath("clip.m4a"), false);
    ASSERT_TRUE(QDir(dir_.path()).mkpath("Folder.app/inner"));
    write("Folder.app/a.txt", "a");
    items.emplace_back(dir_.filePath("Folder.app"), true);

    QString actual;
    for (const auto &[path, isFolder] : items) {
        // Sets the fixed modification time just before each dump, including on the folder after
        // its contents were written.
        setModified(path, kGoldenModified);
        actual += goldenDump(dir_.path(), path, isFolder);
    }

    // In update mode, the dump overwrites the golden file and nothing is compared.
    if (qEnvironmentVariableIsSet("QUILLON_UPDATE_GOLDEN")) {
        QFile out(QString::fromUtf8(kGoldenPath));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        return;
    }
    QFile golden(QString::fromUtf8(kGoldenPath));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << kGoldenPath;
    // Compared as std::string so that a failure prints both texts.
    EXPECT_EQ(actual.toStdString(), golden.readAll().toStdString());
}

} // namespace
} // namespace quillon
