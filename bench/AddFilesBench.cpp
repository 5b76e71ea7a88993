// Adding a tree of 100,000 empty files in mode 1 (files in folders and
// subfolders): listing, duplicate test against the list and metadata; and
// a tree of 10,000 small media files, where the media details dominate.
#include "BenchPhoto.h"
#include "BenchTextRules.h"
#include "BenchThreads.h"
#include "OptInBenchmarks.h"
#include "engine/PreviewPass.h"
#include "engine/MetadataTestSupport.h"
#include "mainwindow/FilesAdder.h"
#include "mainwindow/FilesAdder_p.h"
#include "platform/UserDefaults.h"
#include "platform/WorkerPool.h"
#include "support/RemoveTreeBytes.h"
#include "support/TestRules.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <malloc.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillon {
namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;

// `folders` folders of 1,000 empty files each.
QString makeTree(std::unique_ptr<QTemporaryDir> &dir, int folders)
{
    dir = std::make_unique<QTemporaryDir>();
    const QString root = dir->path() + QStringLiteral("/tree");
    for (int d = 0; d < folders; ++d) {
        const QString folder = QStringLiteral("%1/folder %2").arg(root).arg(d, 3, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            const QByteArray path =
                QFile::encodeName(QStringLiteral("%1/IMG_%2.txt").arg(folder).arg(f, 4, 10, QLatin1Char('0')));
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }
    return root;
}

// 100 folders of 1,000 empty files each.
const QString &tree()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static const QString root = makeTree(dir, kFolders);
    return root;
}

// What the allocator hands out, small blocks and mapped ones.
double heapInUseBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

double heapInUseMB()
{
    return heapInUseBytes() / (1024.0 * 1024.0);
}

double peakRssMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void BM_AddTreeMode1(benchmark::State &state)
{
    UserDefaults::standard().setStore(nullptr);
    UserDefaults::standard().registerDefaults(UserDefaults::registeredDefaultValues());
    const QUrl url = QUrl::fromLocalFile(tree());
    std::atomic<bool> cancel{false};
    // The list already holds one item, as the duplicate test sees it.
    const QSet<QString> listed = {FilesAdder::urlKey(QUrl::fromLocalFile(QStringLiteral("/elsewhere/x")))};
    double heldMB = 0;
    qsizetype added = 0;
    const bench::PoolThreads threads(state);
    state.SetLabel(std::string(threads.label()) + ", reads on "
                   + std::to_string(WorkerPool::shared().waitingThreadCount()));
    for (auto _ : state) {
        const double before = heapInUseMB();
        std::optional<FileList> files = FilesAdder(cancel).collect({url}, FilesAddMode::FilesInFoldersRecursive, listed);
        heldMB = heapInUseMB() - before;
        added = files ? files->size() : 0;
        benchmark::DoNotOptimize(files);
    }
    state.counters["items"] = double(added);
    state.counters["heldMB"] = heldMB;
    state.counters["bytesPerItem"] = added ? heldMB * 1024.0 * 1024.0 / double(added) : 0.0;
    state.counters["peakRssMB"] = peakRssMB();
}
BENCHMARK(BM_AddTreeMode1)->Apply([](auto *b) { bench::threadVariants(b, {kFolders * kFilesPerFolder}); })
    ->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quillon

namespace quillon {
namespace {

// The listing alone, without the duplicate test and the metadata.
void BM_ListTreeMode1(benchmark::State &state)
{
    std::atomic<bool> cancel{false};
    const QString root = tree();
    for (auto _ : state) {
        FileList files = FilesAdder(cancel).getFileObjectsForDirectory(root, nullptr, false, true, true);
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_ListTreeMode1)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 folders of 1,000 empty files whose names hold a byte that is not
// UTF-8 (Latin-1 "é"), as old archives have them.
const QString &latin1Tree()
{
    // QTemporaryDir cannot remove names that are not UTF-8: they go by their bytes first.
    struct Folder
    {
        QTemporaryDir dir;
        ~Folder() { testing::removeTreeContentsByBytes(dir.path()); }
    };
    static std::unique_ptr<Folder> dir;
    static const QString root = [] {
        dir = std::make_unique<Folder>();
        const QByteArray top = QFile::encodeName(dir->dir.path()) + "/latin1";
        ::mkdir(top.constData(), 0755);
        for (int d = 0; d < kFolders; ++d) {
            const QByteArray folder = top + "/caf\xe9 " + QByteArray::number(d);
            ::mkdir(folder.constData(), 0755);
            for (int f = 0; f < kFilesPerFolder; ++f) {
                const QByteArray path = folder + "/r\xe9sum\xe9 " + QByteArray::number(f) + ".txt";
                const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                if (fd >= 0)
                    ::close(fd);
            }
        }
        return QFile::decodeName(top);
    }();
    return root;
}

// Adding such a tree and one pass over it: every item stays listed and ready.
void BM_AddAndPassLatin1Tree(benchmark::State &state)
{
    UserDefaults::standard().setStore(nullptr);
    UserDefaults::standard().registerDefaults(UserDefaults::registeredDefaultValues());
    const QUrl url = QUrl::fromLocalFile(latin1Tree());
    std::atomic<bool> cancel{false};
    const RuleList rules = {testing::suffixRule(u"_v2"_qs)};
    for (auto _ : state) {
        std::optional<FileList> files = FilesAdder(cancel).collect({url}, FilesAddMode::FilesInFoldersRecursive, {});
        if (!files || files->size() != kFolders * kFilesPerFolder) {
            state.SkipWithError("items went missing when added");
            break;
        }
        const qint64 skipped = PreviewPass::run(*files, rules, u"-"_qs);
        if (skipped != 0 || files->size() != kFolders * kFilesPerFolder) {
            state.SkipWithError("items went missing or were skipped in the pass");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_AddAndPassLatin1Tree)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor of adding the tree: one thread walking it with the system calls
// an added file costs (the listing, statx, the extended attribute names) and
// building nothing.
qint64 bareWalk(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    qint64 files = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        if (entry->d_type == DT_DIR) {
            files += bareWalk(path);
            continue;
        }
        struct statx st;
        if (::statx(AT_FDCWD, path.constData(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &st) == 0)
            ++files;
        char names[4096];
        benchmark::DoNotOptimize(::listxattr(path.constData(), names, sizeof names));
    }
    ::closedir(dir);
    return files;
}

void BM_BareWalkTreeMode1(benchmark::State &state)
{
    const QByteArray root = QFile::encodeName(tree());
    qint64 files = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(files = bareWalk(root));
    state.counters["items"] = double(files);
}
BENCHMARK(BM_BareWalkTreeMode1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A million empty files added in mode 1, then one pass with five text rules;
// the peak resident size of the process counts from the start of the add.
// It runs only when the filter names it (--benchmark_filter=BM_AddMillionAndPass);
// run it alone: the peak is the process's.
void BM_AddMillionAndPass(benchmark::State &state)
{
    static std::unique_ptr<QTemporaryDir> dir;
    static const QString root = makeTree(dir, 1000);
    UserDefaults::standard().setStore(nullptr);
    UserDefaults::standard().registerDefaults(UserDefaults::registeredDefaultValues());
    std::atomic<bool> cancel{false};
    const RuleList rules = bench::fiveTextRules();
    qsizetype added = 0;
    for (auto _ : state) {
        // Writing 5 resets the peak to the current size.
        if (std::ofstream clear("/proc/self/clear_refs"); clear)
            clear << "5";
        std::optional<FileList> files =
            FilesAdder(cancel).collect({QUrl::fromLocalFile(root)}, FilesAddMode::FilesInFoldersRecursive, {});
        FileList list = files.value_or(FileList{});
        files.reset();
        added = list.size();
        benchmark::DoNotOptimize(PreviewPass::run(list, rules, QStringLiteral("-")));
        state.counters["peakRssMB"] = peakRssMB();
    }
    state.counters["items"] = double(added);
}

} // namespace

void bench::registerOptInBenchmarks(const std::string &filter)
{
    if (filter.find("BM_AddMillionAndPass") != std::string::npos)
        benchmark::RegisterBenchmark("BM_AddMillionAndPass", BM_AddMillionAndPass)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}
} // namespace quillon

namespace quillon {
namespace {

QByteArray contentsOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A file's contents and the extension of its copies.
struct Content
{
    QByteArray bytes;
    const char *extension;
};

// 10 folders of 1,000 files, copies of the contents in turn, made once per
// run and name.
QString copiesTree(const char *name, const std::vector<Content> &contents)
{
    static std::map<std::string, std::unique_ptr<QTemporaryDir>> made;
    std::unique_ptr<QTemporaryDir> &dir = made[name];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        for (int d = 0; d < 10; ++d) {
            const QString folder = QStringLiteral("%1/%2 %3").arg(dir->path()).arg(QLatin1String(name)).arg(d);
            QDir().mkpath(folder);
            for (int n = 0; n < 1000; ++n) {
                const Content &content = contents[size_t(n) % contents.size()];
                QFile f(QStringLiteral("%1/item %2.%3").arg(folder).arg(n, 4, 10, QLatin1Char('0')).arg(QLatin1String(content.extension)));
                f.open(QIODevice::WriteOnly);
                f.write(content.bytes);
            }
        }
    }
    return dir->path();
}

// Adds the tree in mode 1 at every iteration; answers the items of the last
// one and how many of them have a value under `key`.
std::pair<qsizetype, qsizetype> addTree(benchmark::State &state, const QString &root, const QString &key)
{
    UserDefaults::standard().setStore(nullptr);
    UserDefaults::standard().registerDefaults(UserDefaults::registeredDefaultValues());
    const QUrl url = QUrl::fromLocalFile(root);
    std::atomic<bool> cancel{false};
    qsizetype added = 0, withKey = 0;
    for (auto _ : state) {
        std::optional<FileList> files = FilesAdder(cancel).collect({url}, FilesAddMode::FilesInFoldersRecursive, {});
        added = files ? files->size() : 0;
        withKey = 0;
        for (const FilePtr &file : files.value_or(FileList{}))
            withKey += file->meta() && file->meta()->contains(key);
        benchmark::DoNotOptimize(files);
    }
    return {added, withKey};
}

// A tree of 10,000 copies of the three media fixtures.
void BM_AddMediaTreeMode1(benchmark::State &state)
{
    static const QString root = copiesTree("media", {{contentsOf(test::mediaFixture("tagged.mp3")), "mp3"},
                                                     {contentsOf(test::mediaFixture("tone.wav")), "wav"},
                                                     {contentsOf(test::mediaFixture("clip.mp4")), "mp4"}});
    const auto [added, withFormat] = addTree(state, root, QStringLiteral("Format"));
    state.counters["items"] = double(added);
    state.counters["withMedia"] = double(withFormat);
    state.counters["peakRssMB"] = peakRssMB();
}
BENCHMARK(BM_AddMediaTreeMode1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Adding a tree of copies in mode 1, on the threads of the variant.
void addCopies(benchmark::State &state, const QString &root, const QString &key)
{
    const bench::PoolThreads threads(state);
    const auto [added, withKey] = addTree(state, root, key);
    state.counters["items"] = double(added);
    state.counters["withValues"] = double(withKey);
    state.SetLabel(std::string(threads.label()) + ", reads on "
                   + std::to_string(WorkerPool::shared().waitingThreadCount()));
}

void BM_AddMp3Copies(benchmark::State &state)
{
    static const QString root = copiesTree("mp3", {{contentsOf(test::mediaFixture("tagged.mp3")), "mp3"}});
    addCopies(state, root, QStringLiteral("Format"));
}
BENCHMARK(BM_AddMp3Copies)->Apply([](auto *b) { bench::threadVariants(b, {10000}); })
    ->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AddExifPhotoCopies(benchmark::State &state)
{
    static const QString root = copiesTree("photo", {{bench::photoWithExif(), "JPG"}});
    addCopies(state, root, QStringLiteral("Manufacturer"));
}
BENCHMARK(BM_AddExifPhotoCopies)->Apply([](auto *b) { bench::threadVariants(b, {10000}); })
    ->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quillon

namespace quillon {
namespace {

// 10,000 folders of ten empty files: all in one folder (flat), or 100
// folders of 100 (nested).
QString tenThousandFolders(bool nested)
{
    static std::unique_ptr<QTemporaryDir> dirs[2];
    std::unique_ptr<QTemporaryDir> &dir = dirs[nested];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        for (int d = 0; d < 10000; ++d) {
            const QString folder = nested ? QStringLiteral("%1/%2/%3").arg(dir->path()).arg(d / 100).arg(d % 100)
                                          : QStringLiteral("%1/%2").arg(dir->path()).arg(d);
            QDir().mkpath(folder);
            for (int f = 0; f < 10; ++f) {
                const QByteArray path = QFile::encodeName(QStringLiteral("%1/file %2.txt").arg(folder).arg(f));
                const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
    return dir->path();
}

// The time from a cancel, stored at the fifth folder listed, to the
// return of the add (mode 3); counts the folders listed after it.
void BM_CancelAddOfTenThousandFolders(benchmark::State &state)
{
    UserDefaults::standard().setStore(nullptr);
    UserDefaults::standard().registerDefaults(UserDefaults::registeredDefaultValues());
    const QUrl url = QUrl::fromLocalFile(tenThousandFolders(state.range(0) != 0));
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> cancel{false};
    std::atomic<int> opened{0}, openedAfterCancel{0};
    Clock::time_point cancelledAt;
    filesadder::setFolderOpenedHookForTesting([&](const QByteArray &) {
        if (cancel) {
            ++openedAfterCancel;
        } else if (++opened == 5) {
            cancelledAt = Clock::now();
            cancel = true;
        }
    });
    for (auto _ : state) {
        cancel = false;
        opened = 0;
        openedAfterCancel = 0;
        const std::optional<FileList> files = FilesAdder(cancel).collect({url}, FilesAddMode::FilesAndFoldersRecursive, {});
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - cancelledAt).count());
        benchmark::DoNotOptimize(files);
    }
    filesadder::setFolderOpenedHookForTesting({});
    state.counters["listedAfterCancel"] = double(openedAfterCancel);
    state.SetLabel(state.range(0) ? "100 folders of 100" : "10,000 folders in one");
}
BENCHMARK(BM_CancelAddOfTenThousandFolders)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
} // namespace quillon
