#include "engine/PreviewPass.h"

#include "engine/PathExistence.h"
#include "platform/PathUtil.h"
#include "platform/TextSearch.h"
#include "platform/UserDefaults.h"
#include "platform/Whitespace.h"
#include "platform/WorkerPool.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <iterator>
#include <mutex>
#include <vector>

namespace quillon {

namespace {

// Work the rest of a list must hold before the pass wakes the pool's
// threads: on a short list the calling thread is done before woken threads
// would start.
std::atomic<qint64> minWorkForThreadsNs{std::chrono::nanoseconds(PreviewPass::kMinWorkForThreads).count()};
// What a pass costs an item before any rule: its share of the folder's
// listing, its existence tests, its destination, the folder runs, the
// duplicate test and the count (500-900 ns on one core at 10,000 items).
// A list that holds kMinWorkForThreads of it (8,000 items) goes to the pool
// at once.
constexpr double kPassNsPerItem = 500;
// Items the calling thread applies the rules to between two looks at the clock.
constexpr qsizetype kItemsPerProbe = 8;
// The cost per item is the median of the last few probes, so that one slow
// probe (a folder listed, the thread descheduled) does not decide alone.
constexpr size_t kProbesPerEstimate = 3;
// Work a slice of costly items holds at least, so that taking a slice costs
// little beside it; cheap items keep slices of kMinItemsPerSlice.
constexpr double kMinWorkPerSliceNs = 50'000;

std::chrono::nanoseconds steadyNow()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

std::atomic<std::chrono::nanoseconds (*)()> passClock{steadyNow};

// Threads worth using for `workNs` of work: every thread the pool allows
// once the work pays for waking them, else the calling thread alone.
int threadsFor(double workNs)
{
    const qint64 minWork = minWorkForThreadsNs.load(std::memory_order_relaxed);
    return workNs >= double(minWork) ? WorkerPool::shared().threadCount() : 1;
}

bool isSkipState(RenamingState state)
{
    switch (state) {
    case RenamingState::SkippedSameName:
    case RenamingState::SkippedEmptyName:
    case RenamingState::SkippedDuplicateName:
    case RenamingState::SkippedExists:
        return true;
    default:
        return false;
    }
}

// A destination that differs from the item's own path in letter case only is
// no conflict when it names the item itself (a volume that ignores case) or
// nothing at all; on a case-sensitive volume it may be another file.
bool caseOnlyDestinationIsOwnItem(const QString &itemPath, const QString &destination)
{
    const auto destinationId = PathExistence::identity(destination);
    if (!destinationId)
        return true;
    const auto itemId = PathExistence::identity(itemPath);
    return itemId && *itemId == *destinationId;
}

// Items in a row that lie in one folder.
struct FolderRun
{
    qsizetype begin = 0;
    qsizetype end = 0;
    QString path;
};

// The runs of the list, found on `threads` threads; each item gets its list
// index hint on the way.
std::vector<FolderRun> folderRuns(const FileList &list, int threads)
{
    std::vector<std::vector<FolderRun>> perSlice;
    std::mutex mutex;
    WorkerPool::shared().forEachSlice(list.size(), PreviewPass::kMinItemsPerSlice, [&](qsizetype begin, qsizetype end) {
        std::vector<FolderRun> runs;
        for (qsizetype i = begin; i < end; ++i) {
            File &file = *list[i];
            file.setListIndexHint(i);
            const QString &itemPath = file.resourceUrlPath();
            // Neighbours in the list usually share their folder.
            const qsizetype slash = itemPath.lastIndexOf(QChar(u'/'));
            if (!runs.empty() && slash > 0 && QStringView(itemPath).first(slash) == runs.back().path) {
                runs.back().end = i + 1;
                continue;
            }
            QString folder = path::deletingLastPathComponent(itemPath);
            if (!runs.empty() && folder == runs.back().path)
                runs.back().end = i + 1;
            else
                runs.push_back({i, i + 1, std::move(folder)});
        }
        std::lock_guard<std::mutex> lock(mutex);
        perSlice.push_back(std::move(runs));
    }, threads);
    // Slices finish in any order.
    std::sort(perSlice.begin(), perSlice.end(),
              [](const auto &a, const auto &b) { return a.front().begin < b.front().begin; });
    std::vector<FolderRun> runs;
    for (std::vector<FolderRun> &slice : perSlice)
        runs.insert(runs.end(), std::make_move_iterator(slice.begin()), std::make_move_iterator(slice.end()));
    return runs;
}

// Marks the items whose destination another item shares: the items are put
// into buckets by the hash of their destination, and each bucket is sorted
// and compared within runs of equal hashes, several buckets at once on up to
// `threads` threads.
std::vector<unsigned char> sharedDestinations(const FileList &list, const std::vector<unsigned char> &gone,
                                              const std::vector<size_t> &hashes, int threads)
{
    constexpr int kBucketBits = 8;
    constexpr size_t kBuckets = size_t(1) << kBucketBits;
    const qsizetype count = list.size();
    auto bucketOf = [](size_t hash) { return hash >> (sizeof(size_t) * 8 - kBucketBits); };
    std::vector<size_t> starts(kBuckets + 1, 0);
    for (qsizetype i = 0; i < count; ++i) {
        if (!gone[i])
            ++starts[bucketOf(hashes[i]) + 1];
    }
    for (size_t b = 0; b < kBuckets; ++b)
        starts[b + 1] += starts[b];
    std::vector<std::pair<size_t, qsizetype>> byHash(starts[kBuckets]);
    std::vector<size_t> filled(starts.begin(), starts.end() - 1);
    for (qsizetype i = 0; i < count; ++i) {
        if (!gone[i])
            byHash[filled[bucketOf(hashes[i])]++] = {hashes[i], i};
    }
    std::vector<unsigned char> shared(count, 0);
    // Several threads only where a slice of buckets holds enough items.
    const qsizetype minBuckets = qsizetype(kBuckets) * 8 * PreviewPass::kMinItemsPerSlice / std::max<qsizetype>(count, 1);
    WorkerPool::shared().forEachSlice(qsizetype(kBuckets), std::max<qsizetype>(minBuckets, 1), [&](qsizetype first, qsizetype last) {
        for (qsizetype b = first; b < last; ++b) {
            const auto begin = byHash.begin() + qsizetype(starts[b]), end = byHash.begin() + qsizetype(starts[b + 1]);
            std::sort(begin, end);
            for (auto run = begin; run != end;) {
                auto runEnd = run + 1;
                while (runEnd != end && runEnd->first == run->first)
                    ++runEnd;
                // Many items may share one destination: sorting the run by
                // its texts keeps that from comparing every pair.
                if (runEnd - run > 2) {
                    std::sort(run, runEnd, [&](const auto &a, const auto &c) {
                        return list[a.second]->destinationPath() < list[c.second]->destinationPath();
                    });
                }
                for (auto a = run; a + 1 < runEnd; ++a) {
                    if (list[a->second]->destinationPath() == list[(a + 1)->second]->destinationPath())
                        shared[a->second] = shared[(a + 1)->second] = 1;
                }
                run = runEnd;
            }
        }
    }, threads);
    return shared;
}

} // namespace

QString PreviewPass::applyRules(const QString &name, const File &file, const FileList &files,
                                const RuleList &enabledRules, QStringList &results)
{
    // While consecutive rules set the extension aside, each works on the
    // previous rule's output and the extension is split off only once.
    QString current = name;
    QString base;
    QString dotExtension; // "." and the extension; empty when not split
    for (const RenamingRulePtr &rule : enabledRules) {
        if (!rule->shouldIgnoreFileExtension()) {
            current = rule->applyRuleWithString(current, file, files);
            dotExtension.clear();
        } else {
            if (dotExtension.isEmpty()) {
                const qsizetype dot = path::extensionDotIndex(current);
                if (dot >= 0) {
                    base = current.first(dot);
                    dotExtension = QStringView(current).sliced(dot).toString();
                } else if (!path::pathExtension(current).isEmpty()) {
                    // A name ending in a slash: split as the path operations do.
                    base = path::deletingPathExtension(current);
                    dotExtension = u'.' + path::pathExtension(current);
                }
            }
            if (dotExtension.isEmpty()) {
                current = rule->applyRuleWithString(current, file, files);
            } else {
                base = rule->applyRuleWithString(base, file, files);
                current = QString();
                current.reserve(base.size() + dotExtension.size());
                current.append(base).append(dotExtension);
            }
        }
        results.append(current);
    }
    return current;
}

void PreviewPass::setMinWorkForThreads(std::chrono::nanoseconds work)
{
    minWorkForThreadsNs.store(work.count(), std::memory_order_relaxed);
}

void PreviewPass::setClockForTesting(std::chrono::nanoseconds (*now)())
{
    passClock.store(now ? now : steadyNow, std::memory_order_relaxed);
}

qint64 PreviewPass::run(FileList &files, const RuleList &rules, const std::atomic<bool> *cancel)
{
    return run(files, rules, UserDefaults::standard().stringValue(QLatin1String(defaults::kReplaceInvalidCharsWith)),
               cancel);
}

qint64 PreviewPass::run(FileList &files, const RuleList &rules, const QString &replaceInvalidCharsWith,
                        const std::atomic<bool> *cancel)
{
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    if (files.isEmpty())
        return 0;

    RuleList enabledRules;
    for (const RenamingRulePtr &rule : rules) {
        if (rule && rule->enabled())
            enabledRules.append(rule);
    }

    // From here on the list is only read until the items are done: the
    // slices read it on several threads, and each item is written by the
    // slice that holds it alone.
    files.detach();
    const FileList &list = files;
    const qsizetype count = list.size();
    WorkerPool &pool = WorkerPool::shared();
    // Threads for what the pass does for every item whatever its rules (the
    // folder runs, the duplicate test, the count); a list long enough to
    // pay for them this way shares its rules with the pool too.
    const int listThreads = threadsFor(double(count) * kPassNsPerItem);

    // Folders first, so that a folder many items share is listed once.
    std::vector<PathExistence::Folder *> folders(count);
    PathExistence existence;
    for (const FolderRun &run : folderRuns(list, listThreads)) {
        PathExistence::Folder *folder = existence.folder(run.path);
        std::fill(folders.begin() + run.begin, folders.begin() + run.end, folder);
        // Each item tests its own path and its destination there.
        existence.addExpectedNames(folder, int(std::min<qsizetype>(2 * (run.end - run.begin), 1 << 30)));
    }
    for (const RenamingRulePtr &rule : enabledRules) {
        rule->setPassCancelFlag(cancel);
        rule->prepareForPass(list);
    }

    std::vector<unsigned char> gone(count, 0);
    std::vector<size_t> destinationHashes(count);
    auto applyToItems = [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            if (cancelled())
                return;
            File &file = *list[i];
            const QString &itemPath = file.resourceUrlPath();
            const QString &current = file.resourceLastComponent();
            if (!existence.exists(folders[i], current, itemPath, false)) {
                gone[i] = 1;
                continue;
            }

            QStringList results;
            results.reserve(enabledRules.size() + 1);
            results.append(current);
            QString name = applyRules(current, file, list, enabledRules, results);
            if (cancelled())
                return;   // the rules may have stopped half-way

            RenamingState state = RenamingState::Ready;
            if (name.contains(u':') || name.contains(u'/')) {
                state = RenamingState::ReadyCharsReplaced;
                name.replace(u':', replaceInvalidCharsWith);
                name.replace(u'/', replaceInvalidCharsWith);
            }
            if (isEmptyOrWhitespace(name)) {
                name = kEmptyName;
                state = RenamingState::SkippedEmptyName;
            }
            QString destination = path::appendingPathComponent(PathExistence::path(folders[i]), name);
            if (destination == itemPath) {
                state = RenamingState::SkippedSameName;
            } else if (existence.exists(folders[i], name, destination, true)) {
                if (!textsearch::equalsIgnoringCase(destination, itemPath)
                    || !caseOnlyDestinationIsOwnItem(itemPath, destination))
                    state = RenamingState::SkippedExists;
            }
            destinationHashes[i] = qHash(name, size_t(folders[i]));
            file.setDestinationPath(std::move(destination));
            file.setRenamingState(state);
            file.setLastRuleResults(std::move(results));
        }
    };
    // The calling thread applies the rules to a few items at a time, timing
    // each group, for as long as what is left of the list would not pay for
    // waking the pool's threads; the estimate is revised after every group,
    // so that costly items further down still reach every thread. A long
    // list goes to the pool at once: one thread lists the folder while the
    // others ask the disk.
    const auto now = passClock.load(std::memory_order_relaxed);
    const int threads = pool.threadCount();
    const qint64 minWork = minWorkForThreadsNs.load(std::memory_order_relaxed);
    auto shareFrom = [&](qsizetype first, qsizetype minSlice) {
        pool.forEachSlice(count - first, minSlice, [&](qsizetype begin, qsizetype end) {
            applyToItems(first + begin, first + end);
        }, threads);
    };
    if (threads < 2) {
        applyToItems(0, count);
    } else if (listThreads > 1) {
        shareFrom(0, kMinItemsPerSlice);
    } else {
        std::array<double, kProbesPerEstimate> recent{};
        size_t probes = 0;
        for (qsizetype done = 0; done < count && !cancelled();) {
            if (probes >= recent.size()) {
                std::array<double, kProbesPerEstimate> sorted = recent;
                std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
                const double nsPerItem = sorted[sorted.size() / 2];
                if (double(count - done) * nsPerItem >= double(minWork)) {
                    shareFrom(done, std::clamp<qsizetype>(qsizetype(kMinWorkPerSliceNs / std::max(nsPerItem, 1.0)), 1,
                                                          kMinItemsPerSlice));
                    break;
                }
            }
            const qsizetype end = std::min(count, done + kItemsPerProbe);
            const std::chrono::nanoseconds started = now();
            applyToItems(done, end);
            recent[probes++ % recent.size()] = double((now() - started).count()) / double(end - done);
            done = end;
        }
    }
    for (const RenamingRulePtr &rule : enabledRules) {
        rule->finishPass();
        rule->setPassCancelFlag(nullptr);
    }
    if (cancelled())
        return 0;

    // Destinations shared by two or more items, compared exactly (the same
    // folder and the same name).
    const std::vector<unsigned char> shared = sharedDestinations(list, gone, destinationHashes, listThreads);
    std::atomic<qint64> errors{0};
    pool.forEachSlice(count, kMinItemsPerSlice, [&](qsizetype begin, qsizetype end) {
        qint64 skipped = 0;
        for (qsizetype i = begin; i < end; ++i) {
            if (gone[i])
                continue;
            File &file = *list[i];
            const RenamingState state = file.renamingState();
            if ((state == RenamingState::Ready || state == RenamingState::ReadyCharsReplaced) && shared[i])
                file.setRenamingState(RenamingState::SkippedDuplicateName);
            if (isSkipState(file.renamingState()))
                ++skipped;
        }
        errors.fetch_add(skipped, std::memory_order_relaxed);
    }, listThreads);

    if (std::find(gone.begin(), gone.end(), 1) != gone.end()) {
        FileList kept;
        kept.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            if (!gone[i])
                kept.append(std::move(files[i]));
        }
        files = std::move(kept);
    }

    return errors.load();
}

} // namespace quillon
