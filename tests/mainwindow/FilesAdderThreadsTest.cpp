// Adding on several threads gives every new item what it gets on one.
#include "engine/ExifBuilder.h"
#include "engine/MetadataTestSupport.h"
#include "mainwindow/FilesAdder.h"
#include "mainwindow/FilesAdder_p.h"
#include "support/DataFolders.h"
#include "support/ThreadLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace quillon;

using quillon::testing::ThreadLimit;

namespace {

// Photos with and without EXIF, media files, plain files and folders, with
// accented and CJK names, in two levels.
class MixedFolder
{
public:
    // Writes 70 files into the root and 70 more into "sub été", cycling i % 7 through the seven
    // contents so each kind appears 10 times per level. It also makes "folder 0" to "folder 4" in
    // each level. Together with the sub folder, that is 140 files and 11 folders.
    MixedFolder()
    {
        test::TiffBuilder camera(true);
        // The Canon entry written here is what the later Manufacturer count finds. Only the first
        // kind of content carries it.
        camera.ascii(test::TiffBuilder::Ifd0, 0x010F, "Canon").ascii(test::TiffBuilder::Ifd0, 0x0110, "EOS 5D");
        const QByteArray kinds[] = {
            test::jpegWithApp1(camera.app1Body(), 640, 480),
            QByteArray::fromHex("FFD8FFD9"),
            quillon::testing::readFile(test::mediaFixture("tagged.mp3")),
            quillon::testing::readFile(test::mediaFixture("tone.wav")),
            quillon::testing::readFile(test::mediaFixture("clip.mp4")),
            QByteArray("plain text"),
            QByteArray(),
        };
        // Each pattern pairs with the content at the same index, and "%1" takes the file's number.
        // For example, i = 9 gives kind 2 and "track 9.mp3".
        const char16_t *const names[] = {u"IMG_%1.JPG", u"Caf\u00e9 %1.jpg", u"track %1.mp3", u"\u58f0 %1.wav",
                                         u"clip %1.MP4", u"notes %1.txt", u"empty %1"};
        for (int folder = 0; folder < 2; ++folder) {
            const QString sub = folder ? QStringLiteral("/sub \u00e9t\u00e9") : QString();
            for (int i = 0; i < 70; ++i) {
                const int kind = i % int(std::size(kinds));
                const QString path = dir_.path() + sub + u'/' + QString::fromUtf16(names[kind]).arg(i);
                // mkpath runs for every file but creates each of the five folders only once; later
                // calls find them already there.
                QDir().mkpath(dir_.path() + sub + QStringLiteral("/folder %1").arg(i % 5));
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                f.write(kinds[kind]);
            }
        }
    }

    QUrl url() const { return QUrl::fromLocalFile(dir_.path()); }

private:
    // Removed with all its contents when the fixture goes out of scope.
    QTemporaryDir dir_;
};

// Collects the whole tree on the given number of threads. ThreadLimit holds only for this call.
// The flag is never set, so an empty result can only come from the add itself.
std::optional<FileList> add(const MixedFolder &folder, int threads)
{
    ThreadLimit limit(threads);
    const std::atomic<bool> cancel{false};
    return FilesAdder(cancel).collect({folder.url()}, FilesAddMode::FilesAndFoldersRecursive, {});
}

} // namespace

TEST(FilesAdderThreads, EveryItemGetsTheMetadataOfOneThread)
{
    test::useRegisteredDefaults();
    const MixedFolder folder;
    const std::optional<FileList> one = add(folder, 1);
    ASSERT_TRUE(one);
    // 140 files plus the ten numbered folders and the sub folder; the root itself is not an item.
    ASSERT_EQ(one->size(), 2 * 70 + 2 * 5 + 1);
    // The fixture reaches every source: EXIF, media details, folders.
    qsizetype withExif = 0, withMedia = 0;
    for (const FilePtr &f : *one) {
        withExif += f->meta()->value(QStringLiteral("Manufacturer")) == u"Canon";
        withMedia += f->meta()->contains(QStringLiteral("Format"));
    }
    // Only kind 0 has EXIF: i = 0, 7, …, 63 on each level, which is 10 twice.
    EXPECT_EQ(withExif, 20);
    // The mp3, wav and mp4 files give 60. Other kinds may carry a Format too, so this is a lower
    // bound.
    EXPECT_GE(withMedia, 60);

    for (int threads : {2, 8}) {
        const std::optional<FileList> several = add(folder, threads);
        ASSERT_TRUE(several);
        ASSERT_EQ(several->size(), one->size());
        // Compares by index, so a run on several threads must keep the one-thread order, not
        // merely the same set.
        for (qsizetype i = 0; i < one->size(); ++i) {
            const File &a = *one->at(i), &b = *several->at(i);
            ASSERT_EQ(b.resourceUrlPath(), a.resourceUrlPath()) << i;
            ASSERT_TRUE(b.meta().has_value());
            EXPECT_EQ(*b.meta(), *a.meta()) << a.resourceUrlPath().toStdString() << " on " << threads << " threads";
        }
    }
}

TEST(FilesAdderThreads, CancelWhileSeveralThreadsReadAddsNothing)
{
    test::useRegisteredDefaults();
    const MixedFolder folder;
    ThreadLimit limit(8);
    std::atomic<bool> cancel{false};
    FilesAdder::Progress progress;
    // Called by the adder as it advances. Once progress passes a fifth, it raises the flag the
    // adder polls.
    progress.setProgress = [&](float fraction) {
        if (fraction > 0.2f)
            cancel = true;
    };
    // Runs off the test thread, so a cancel that never takes effect is caught by the wait below
    // instead of hanging the test.
    std::future<std::optional<FileList>> added = std::async(std::launch::async, [&] {
        return FilesAdder(cancel).collect({folder.url()}, FilesAddMode::FilesAndFoldersRecursive, {}, progress);
    });
    // A hang guard only.
    ASSERT_EQ(added.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // A cancelled collect yields no list at all, not a partial one.
    EXPECT_FALSE(added.get());
}

namespace {

// Sets the folder-opened hook for one scope.
class FolderOpenedHook
{
public:
    // Installs the hook. Because the class cannot be copied, only one object clears it.
    explicit FolderOpenedHook(filesadder::FolderOpenedHook hook)
    {
        filesadder::setFolderOpenedHookForTesting(std::move(hook));
    }
    // Clearing on exit keeps later adds from calling a hook whose captured locals are gone.
    ~FolderOpenedHook() { filesadder::setFolderOpenedHookForTesting({}); }
    FolderOpenedHook(const FolderOpenedHook &) = delete;
    FolderOpenedHook &operator=(const FolderOpenedHook &) = delete;
};

} // namespace

TEST(FilesAdderThreads, CancelStopsTheListingOfTheFoldersFoundSoFar)
{
    test::useRegisteredDefaults();
    // 40 folders of a file and 10 folders.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The root, 40 outer folders and 400 inner ones, so 441 folders are opened.
    constexpr int kOuter = 40, kInner = 10, kFolders = 1 + kOuter + kOuter * kInner;
    for (int i = 0; i < kOuter; ++i) {
        // Zero-padded to two digits, giving f00 to f39.
        const QString outer = dir.path() + QStringLiteral("/f%1").arg(i, 2, 10, QLatin1Char('0'));
        for (int j = 0; j < kInner; ++j)
            ASSERT_TRUE(QDir().mkpath(outer + QStringLiteral("/g%1").arg(j)));
        QFile f(outer + QStringLiteral("/x.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QUrl url = QUrl::fromLocalFile(dir.path());

    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        ThreadLimit limit(threads);
        std::atomic<bool> cancel{false};
        std::atomic<int> opened{0}, openedAfterCancel{0};
        {
            // Kept in its own block so it is destroyed, clearing the hook, before the cancelling
            // hook is set. In the other order, this destructor would clear the new hook.
            const FolderOpenedHook counting([&](const QByteArray &) { ++opened; });
            const std::optional<FileList> all = FilesAdder(cancel).collect({url}, FilesAddMode::FilesInFoldersRecursive, {});
            ASSERT_TRUE(all);
            // In this mode only the 40 x.txt files become items; the empty inner folders add
            // nothing.
            EXPECT_EQ(all->size(), kOuter);
            EXPECT_EQ(opened, kFolders);
        }

        // Cancelled at the third listing, the add gives nothing; a folder
        // may still be opened on each other thread that was about to open one.
        opened = 0;
        // Runs on the worker threads, hence the atomics. Pre-increment gives each call its own
        // count, so only the call that makes it 3 sets the flag.
        const FolderOpenedHook cancelling([&](const QByteArray &) {
            if (cancel)
                ++openedAfterCancel;
            else if (++opened == 3)
                cancel = true;
        });
        std::future<std::optional<FileList>> added = std::async(std::launch::async, [&] {
            return FilesAdder(cancel).collect({url}, FilesAddMode::FilesInFoldersRecursive, {});
        });
        // A hang guard only.
        ASSERT_EQ(added.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_FALSE(added.get());
        // With one thread, no folder is opened after the cancel. With 8 threads, each of the other
        // 7 may still finish one opening.
        EXPECT_LT(openedAfterCancel, threads) << "of " << kFolders << " folders";
    }
}
