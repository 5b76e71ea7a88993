// Every key and value that addMetaData gives for a set of fixtures, compared
// with a committed dump. Run with QUILLON_UPDATE_GOLDEN=1 to write the dump.
#include "engine/ExifBuilder.h"
#include "engine/File.h"
#include "engine/MetadataTestSupport.h"
#include "engine/metadata/MetadataText.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <utility>
#include <vector>

#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace quillon {
namespace {

// Built from the source-folder macro, so update mode writes the dump back into the source tree.
const char *const kGoldenPath = QUILLON_SOURCE_DIR "/tests/engine/fixtures/metadata-golden.txt";

class MetaDataGoldenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        test::useRegisteredDefaults();
    }

    // Returns the path even if the open failed. The file is closed and flushed when f goes out of
    // scope.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The item's keys in code-unit order, with what differs from run to run
    // (the folder, the owner, the dates) put as placeholders.
    QString dump(const QString &path, bool isFolder) const
    {
        FilePtr file = File::fromPath(path, isFolder);
        file->addMetaData();
        // Each item starts with "== " and its path relative to the temporary folder, so the dump
        // doesn't depend on where that folder is.
        QString out = QStringLiteral("== ") + QDir(dir_.path()).relativeFilePath(path) + u'\n';
        if (!file->meta())
            return out + QStringLiteral("(no meta)\n");
        std::vector<std::pair<QString, QString>> entries;
        for (auto it = file->meta()->cbegin(); it != file->meta()->cend(); ++it)
            entries.emplace_back(it.key(), it.value());
        // Pairs sort by key, then by value, so the dump's order never depends on the dictionary's
        // iteration order.
        std::sort(entries.begin(), entries.end());
        const QString modified = metadataDateText(kModified);
        const QString uid = QString::number(::getuid()), gid = QString::number(::getgid());
        for (auto &[key, value] : entries) {
            value.replace(dir_.path(), QStringLiteral("<dir>"));
            // Newlines are escaped so that every entry stays on one line of the dump.
            value.replace(u'\n', QStringLiteral("\\n"));
            // The modified check comes first, so a date key whose value equals the fixed time
            // shows <modified>, not <now>. Only matching owner ids are replaced, so a wrong id
            // still shows up as a difference.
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

    // Sets both access and modification times to kModified, in whole seconds with zero
    // microseconds.
    static void setModified(const QString &path)
    {
        const qint64 s = kModified.toSecsSinceEpoch();
        const struct timeval times[2] = {{s, 0}, {s, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
    }

    // A fixed UTC instant, so the modified date reads the same on every run.
    static inline const QDateTime kModified = QDateTime(QDate(2016, 3, 7), QTime(14, 5, 9), QTimeZone::utc());
    QTemporaryDir dir_;
};

TEST_F(MetaDataGoldenTest, EveryFixtureKeepsItsKeysAndValues)
{
    using test::TiffBuilder;
    std::vector<std::pair<QString, bool>> items;
    items.emplace_back(write("empty.txt", {}), false);
    const QString notes = write("notes.txt", "some notes");
    // Extended attributes where the file system keeps them.
    ::setxattr(QFile::encodeName(notes).constData(), "user.xdg.comment", "a note", 6, 0);
    ::setxattr(QFile::encodeName(notes).constData(), "user.xdg.tags", "red, blue", 9, 0);
    items.emplace_back(notes, false);
    TiffBuilder camera(true);
    camera.ascii(TiffBuilder::Ifd0, 0x010F, "Canon").ascii(TiffBuilder::Ifd0, 0x0110, "EOS").longs(TiffBuilder::Exif, 0xA002, {4000});
    items.emplace_back(write("camera.jpg", test::jpegWithApp1(camera.app1Body(), 16, 8)), false);
    // Two extra bytes come before the JPEG data, so the file doesn't open with the JPEG start
    // marker.
    items.emplace_back(write("ff00.jpg", QByteArray::fromHex("FF00") + test::jpegWithApp1(camera.app1Body())), false);
    // A JPEG with only a frame header between its start and end markers, and no APP1 block.
    items.emplace_back(write("grey.jpeg", QByteArray::fromHex("FFD8") + test::frameHeader(7, 9, 1) + QByteArray::fromHex("FFD9")), false);
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // 3780 dots per metre is 3780 / 39.37 ≈ 96 dots per inch.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    ASSERT_TRUE(image.save(dir_.filePath("picture.png")));
    items.emplace_back(dir_.filePath("picture.png"), false);
    ASSERT_TRUE(QImage(5, 4, QImage::Format_RGB32).save(dir_.filePath("grey.bmp")));
    items.emplace_back(dir_.filePath("grey.bmp"), false);
    // The fixtures are copied so that setModified changes the copies only, and every path falls
    // under the temporary folder.
    for (const char *fixture : {"tagged.mp3", "tone.wav", "clip.mp4"}) {
        ASSERT_TRUE(QFile::copy(test::mediaFixture(fixture), dir_.filePath(QLatin1String(fixture))));
        items.emplace_back(dir_.filePath(QLatin1String(fixture)), false);
    }
    // The same bytes under an .m4a name show what the extension alone changes in the metadata.
    ASSERT_TRUE(QFile::copy(test::mediaFixture("clip.mp4"), dir_.filePath("clip.m4a")));
    items.emplace_back(dir_.filePath("clip.m4a"), false);
    // A folder with a subfolder and a file inside, dumped as a folder item.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("Folder.app/inner"));
    write("Folder.app/a.txt", "a");
    items.emplace_back(dir_.filePath("Folder.app"), true);

    QString actual;
    for (const auto &[path, isFolder] : items) {
        // Each item gets the fixed modified time just before its dump, after all writing into the
        // folder is done.
        setModified(path);
        actual += dump(path, isFolder);
    }

    // Update mode rewrites the golden file from this run and skips the comparison.
    if (qEnvironmentVariableIsSet("QUILLON_UPDATE_GOLDEN")) {
        QFile out(QString::fromUtf8(kGoldenPath));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        return;
    }
    QFile golden(QString::fromUtf8(kGoldenPath));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << kGoldenPath;
    const QString expected = QString::fromUtf8(golden.readAll());
    // Compared as std::string, so a failure prints both dumps in full.
    EXPECT_EQ(actual.toStdString(), expected.toStdString());
}

} // namespace
} // namespace quillon
