// The pass on several threads gives every item what it gets on one thread.
#include "engine/PreviewPass.h"
#include "engine/RuleRegistry.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "engine/rules/RenamingRuleAddSequence.h"
#include "support/RuleCases.h"
#include "support/TempTree.h"
#include "support/TestRules.h"
#include "support/ThreadLimit.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <ostream>
#include <string>

using namespace quillon;
using namespace quillon::testing;

namespace {

const QString kDash = QStringLiteral("-");

// Three folders of ASCII, accented (composed and decomposed), CJK and
// Cyrillic names, files and folders, some with metadata; names that other
// items will get already exist, and a few items are gone before the pass.
class MixedFolder
{
public:
    static constexpr int kPerFolder = 240;

    MixedFolder()
    {
        static const char16_t *const stems[] = {
            u"IMG_%1 copy", u"Caf\u00e9-\u00e9t\u00e9 %1", u"Cafe\u0301 %1 (Draft)", u"\u5317\u4eac \u65c5\u884c %1",
            u"\u041c\u043e\u0441\u043a\u0432\u0430_%1", u"report:%1", u"Dup-%1", u"dup-%1", u"   %1",
        };
        static const char16_t *const extensions[] = {u".jpg", u".JPG", u".txt", u"", u".tar.gz"};
        for (int f = 0; f < 3; ++f) {
            const QString folder = QStringLiteral("folder %1/").arg(f);
            for (int i = 0; i < kPerFolder; ++i) {
                const int stem = i % std::size(stems);
                // Neighbours share a number, so that rules that drop the
                // stem give equal names.
                QString name = QString::fromUtf16(stems[stem]).arg(i / 3);
                name += QString::fromUtf16(extensions[(i / 2) % std::size(extensions)]);
                const bool isFolder = i % 17 == 5;
                const QString path = isFolder ? tree_.folder(folder + name) : tree_.file(folder + name);
                paths_.append({path, isFolder});
                metaOf_.append(i % 4 == 0 ? MetaDictionary{} : MetaDictionary{
                    {QStringLiteral("Title"), i % 2 ? QStringLiteral("Holiday") : QStringLiteral("\u590f\u5929")},
                    {QStringLiteral("File path"), tree_.path(folder.chopped(1))},
                    {QStringLiteral("Artist"), QStringLiteral("A:%1").arg(i % 5)}});
            }
            // Destinations that exist: what the rules make of some names.
            for (int i = 0; i < 20; ++i) {
                tree_.file(folder + QStringLiteral("IMG_%1.jpg").arg(i));
                tree_.file(folder + QStringLiteral("img_%1.jpg").arg(i));
                tree_.file(folder + QStringLiteral("-%1.txt").arg(i));
            }
        }
        // Only here does an empty name meet an existing "<Empty>".
        tree_.file(QStringLiteral("folder 0/<Empty>"));
        for (int i = 7; i < paths_.size(); i += 101) {
            if (paths_[i].second)
                QDir().rmdir(paths_[i].first);
            else
                QFile::remove(paths_[i].first);
        }
    }

    qsizetype count() const { return paths_.size(); }
    bool isGone(qsizetype i) const { return i % 101 == 7; }

    // A fresh list of items for the same paths.
    FileList items() const
    {
        FileList files;
        for (qsizetype i = 0; i < paths_.size(); ++i) {
            FilePtr file = File::fromPath(paths_[i].first, paths_[i].second);
            if (!metaOf_[i].isEmpty())
                file->setMeta(metaOf_[i]);
            files.append(file);
        }
        return files;
    }

private:
    TempTree tree_;
    QList<std::pair<QString, bool>> paths_;
    QList<MetaDictionary> metaOf_;
};

RenamingRulePtr rule(const char *className, const QList<OptionValue> &options)
{
    RenamingRulePtr r = RuleRegistry::shared().create(QString::fromLatin1(className));
    EXPECT_TRUE(r) << className;
    if (r)
        setOptions(*r, options);
    return r;
}

// A script that fails for some items, with the item in its message, and
// leaves others as they are.
const char16_t *const kScript =
    u"if fileIndex mod 11 = 0 then error \"no \" & fileIndex\n"
    u"if fileIndex mod 4 = 0 then set ruleResult to alteredFileNameNoExt & \"~\" & fileIndex & \".\" & alteredFileExtension\n";

// Every kind, chained, with tokens in their texts.
RuleList everyKind()
{
    auto spelled = rule("RenamingRuleAddSequence", {{"addSequenceType", s(u"Spell out")},
                                                    {"addSequencePlaceItAtEndRadio", yes()},
                                                    {"addSequencePlaceItAtStartRadio", no()},
                                                    {"addSequenceRestartCountingAfterCheckBox", yes()},
                                                    {"addSequenceRestartCountingAfterIndex", n(7)}});
    std::static_pointer_cast<RenamingRuleAddSequence>(spelled)->setSpellOutLocale(QStringLiteral("en"));
    return {
        rule("RenamingRuleTranslit", {{"translitStripAccentsAndDiacriticsCheckBox", no()}}),
        rule("RenamingRuleAddText", {{"addTextInsertText", tokenText(u" :Title:")},
                                     {"addTextPlaceItAtEndRadio", no()},
                                     {"addTextPlaceItAtCharTextRadio", yes()},
                                     {"addTextPlaceCharacter", s(u" ")}}),
        rule("RenamingRuleReplaceText", {{"replaceTextReplacedText", tokenText(u"caf\u00e9")},
                                         {"replaceTextNewText", tokenText(u":Artist:")}}),
        rule("RenamingRuleRemoveText", {{"removeTextRemovedText", tokenText(u"COPY")},
                                        {"removeTextOccurencesAllRadio", no()},
                                        {"removeTextOccurencesLastRadio", yes()}}),
        rule("RenamingRuleRegEx", {{"regExCustomReplaceText", tokenText(u"([0-9]+)")},
                                   {"regExCustomWithText", tokenText(u"<$1:Title:>")},
                                   {"regExCaseSensitiveCheckBox", no()}}),
        rule("RenamingRuleFixSpaces", {{"fixSpacesReplaceDashCheckBox", yes()},
                                       {"fixSpacesAddSpaceInFrontOfCapitalsCheckBox", yes()}}),
        rule("RenamingRuleMoveText", {{"moveTextToken", QStringList{u"{1st ' ' from end plus 1 chars --> last}"_qs,
                                                                    u"{first --> 1st ' ' from end}"_qs}}}),
        rule("RenamingRuleRemoveRange", {{"removeRangeEndCharacter", s(u"<")}}),
        rule("RenamingRuleStripCharacters", {{"stripCharactersBracketsCheckBox", yes()},
                                             {"stripCharactersOccurencesEverywhereRadio", no()},
                                             {"stripCharactersOccurencesEndRadio", yes()}}),
        rule("RenamingRuleAddSequence", {{"addSequenceFormat", tokenText(u":Title: :Sequence Index: - ")},
                                         {"addSequencePadWithZerosCheckBox", yes()},
                                         {"addSequenceRestartCountingOnNewFolderCheckBox", yes()}}),
        spelled,
        rule("RenamingRuleConvertCase", {}),
        rule("RenamingRuleUserDlgInput", {}),
        rule("RenamingRuleAppleScript", {{"appleScriptCode", s(kScript)}}),
    };
}

// Rules that give many items the same name or a name that exists, empty
// names and unchanged ones; "report:" names keep their ':'.
RuleList collisions()
{
    return {
        rule("RenamingRuleRegEx", {{"regExCustomReplaceText", tokenText(u"^   .*")}}),
        rule("RenamingRuleReplaceText", {{"replaceTextReplacedText", tokenText(u" copy")}}),
        rule("RenamingRuleConvertCase", {{"convertCaseCamelCaseRadio", no()}, {"convertCaseLowercaseRadio", yes()},
                                         {"convertCasePreserveCasesCheckBox", no()}}),
        rule("RenamingRuleRemoveRange", {}),
    };
}

struct ItemOutcome
{
    QString path;
    QString destinationPath;
    QStringList lastRuleResults;
    RenamingState state;
    bool operator==(const ItemOutcome &) const = default;
};

struct ScriptStatus
{
    qint64 status;
    std::string error;
    std::string image;
    bool operator==(const ScriptStatus &) const = default;
};

void PrintTo(const ScriptStatus &s, std::ostream *os)
{
    *os << s.status << " " << s.image << " " << s.error;
}

struct PassOutcome
{
    qint64 errors = 0;
    QList<ItemOutcome> items;
    QList<ScriptStatus> scriptStatus; // per AppleScript rule
};

// Several threads however little work the list holds, so that the slices
// are what is compared.
class ThreadsAtAnySize
{
public:
    ThreadsAtAnySize() { PreviewPass::setMinWorkForThreads(std::chrono::nanoseconds(0)); }
    ~ThreadsAtAnySize() { PreviewPass::setMinWorkForThreads(PreviewPass::kMinWorkForThreads); }
    ThreadsAtAnySize(const ThreadsAtAnySize &) = delete;
    ThreadsAtAnySize &operator=(const ThreadsAtAnySize &) = delete;
};

PassOutcome runPass(const MixedFolder &folder, const std::function<RuleList()> &makeRules, int threads)
{
    ThreadLimit limit(threads);
    ThreadsAtAnySize anySize;
    FileList files = folder.items();
    const RuleList rules = makeRules();
    PassOutcome out;
    out.errors = PreviewPass::run(files, rules, kDash);
    for (const FilePtr &f : files)
        out.items.append({f->resourceUrlPath(), f->destinationPath(), f->lastRuleResults(), f->renamingState()});
    for (const RenamingRulePtr &r : rules) {
        if (auto script = std::dynamic_pointer_cast<RenamingRuleAppleScript>(r))
            out.scriptStatus.append({script->lastErrorStatus(), script->lastErrorString().toStdString(),
                                     script->checkImageName().toStdString()});
    }
    return out;
}

void expectSameOutcome(const PassOutcome &one, const PassOutcome &several)
{
    EXPECT_EQ(several.errors, one.errors);
    ASSERT_EQ(several.items.size(), one.items.size());
    for (qsizetype i = 0; i < one.items.size(); ++i) {
        const ItemOutcome &a = one.items[i], &b = several.items[i];
        EXPECT_EQ(b, a) << "item " << i << ": " << a.path.toStdString() << " -> " << a.destinationPath.toStdString()
                        << " vs " << b.destinationPath.toStdString();
    }
    EXPECT_EQ(several.scriptStatus, one.scriptStatus);
}

QSet<RenamingState> statesOf(const PassOutcome &outcome)
{
    QSet<RenamingState> states;
    for (const ItemOutcome &item : outcome.items)
        states.insert(item.state);
    return states;
}

} // namespace

TEST(PreviewPassThreads, EveryKindGivesWhatOneThreadGives)
{
    const MixedFolder folder;
    const PassOutcome one = runPass(folder, everyKind, 1);
    ASSERT_EQ(one.items.size(), folder.count() - 8); // the gone items left
    // The script failed for some items but not for the last one: the status
    // is the last run's, the error text that of the last item that failed.
    qsizetype lastFailing = folder.count() - 1;
    while (folder.isGone(lastFailing) || (lastFailing + 1) % 11 != 0)
        --lastFailing;
    ASSERT_EQ(one.scriptStatus.size(), 1);
    EXPECT_EQ(one.scriptStatus[0].status, 0);
    EXPECT_NE(one.scriptStatus[0].error.find(QStringLiteral("\"no %1\"").arg(lastFailing + 1).toStdString()),
              std::string::npos)
        << one.scriptStatus[0].error;
    for (int run = 0; run < 3; ++run)
        expectSameOutcome(one, runPass(folder, everyKind, 8));
}

TEST(PreviewPassThreads, CollisionsAndSkipsAreTheSameOnSeveralThreads)
{
    const MixedFolder folder;
    const PassOutcome one = runPass(folder, collisions, 1);
    EXPECT_EQ(statesOf(one), (QSet<RenamingState>{RenamingState::Ready, RenamingState::ReadyCharsReplaced,
                                                  RenamingState::SkippedSameName, RenamingState::SkippedEmptyName,
                                                  RenamingState::SkippedDuplicateName, RenamingState::SkippedExists}));
    for (int threads : {2, 8})
        expectSameOutcome(one, runPass(folder, collisions, threads));
}

TEST(PreviewPassThreads, ScriptStatusIsThatOfTheLastItemInListOrder)
{
    // The last item fails: status 1 with its own message, whatever thread ran it.
    const MixedFolder folder;
    auto failingLast = [] {
        return RuleList{rule("RenamingRuleAppleScript",
                             {{"appleScriptCode", s(u"if fileIndex > 700 then error \"last \" & fileIndex")}})};
    };
    const PassOutcome one = runPass(folder, failingLast, 1);
    ASSERT_EQ(one.scriptStatus.size(), 1);
    EXPECT_EQ(one.scriptStatus[0].status, 1);
    EXPECT_NE(one.scriptStatus[0].error.find(QStringLiteral("last %1").arg(folder.count()).toStdString()),
              std::string::npos);
    EXPECT_EQ(one.scriptStatus[0].image, RenamingRuleAppleScript::kImageError.toStdString());
    expectSameOutcome(one, runPass(folder, failingLast, 8));
}

namespace {

// The pass's clock, advanced only by what the test's rules say an item costs,
// so that the pass's estimate of its work does not hang on the machine.
std::atomic<qint64> virtualNs{0};

class VirtualClock
{
public:
    VirtualClock()
    {
        PreviewPass::setClockForTesting([] { return std::chrono::nanoseconds(virtualNs.load()); });
    }
    ~VirtualClock() { PreviewPass::setClockForTesting(nullptr); }
    VirtualClock(const VirtualClock &) = delete;
    VirtualClock &operator=(const VirtualClock &) = delete;

    static void spend(std::chrono::nanoseconds work) { virtualNs.fetch_add(work.count()); }
};

FileList numberedFiles(TempTree &tree, int count)
{
    FileList files;
    for (int i = 0; i < count; ++i)
        files.append(File::fromPath(tree.file(QStringLiteral("f%1.txt").arg(i)), false));
    return files;
}

} // namespace

namespace {

// The threads a pass applied its rule on, for items that cost `perItem` by
// the pass's clock. After `waitAfter` items of its own (0: never), the
// calling thread waits up to 30 s for a pool thread to take one, so that a
// loaded machine cannot let it finish the list alone.
std::set<std::thread::id> threadsOfPass(int items, std::chrono::microseconds perItem, int waitAfter)
{
    VirtualClock clock;
    ThreadLimit limit(4);
    TempTree tree;
    FileList files = numberedFiles(tree, items);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable helped;
    std::set<std::thread::id> seen;
    bool gaveUp = false;
    int onCaller = 0;
    auto record = std::make_shared<FunctionRule>([&](const QString &name, const File &, const FileList &) {
        VirtualClock::spend(perItem);
        std::unique_lock<std::mutex> lock(mutex);
        seen.insert(std::this_thread::get_id());
        if (std::this_thread::get_id() != caller)
            helped.notify_all();
        else if (++onCaller == waitAfter && !gaveUp)
            gaveUp = !helped.wait_for(lock, std::chrono::seconds(30), [&] { return seen.size() > 1; });
        return name + u'x';
    });
    PreviewPass::run(files, RuleList{record}, kDash);
    EXPECT_FALSE(gaveUp) << "no pool thread took an item";
    EXPECT_EQ(files.size(), items);
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(files[i]->lastRuleResults().last(), QStringLiteral("f%1x.txt").arg(i));
    return seen;
}

} // namespace

TEST(PreviewPassThreads, ShortWorkStaysOnTheCallingThreadLongWorkIsShared)
{
    // Quick items, enough for several slices: waking threads would cost
    // more than they save.
    EXPECT_EQ(threadsOfPass(300, std::chrono::microseconds(0), 0),
              std::set<std::thread::id>{std::this_thread::get_id()});
    // 400 items of 100 us each: 40 ms of work.
    EXPECT_GT(threadsOfPass(400, std::chrono::microseconds(100), 100).size(), 1u);
}

TEST(PreviewPassThreads, ShortListsOfCheapItemsStayOnTheCallingThread)
{
    VirtualClock clock;
    ThreadLimit limit(8);
    TempTree tree;
    for (int items : {64, 256, 1000}) {
        const FileList listed = numberedFiles(tree, items);
        std::mutex mutex;
        std::set<std::thread::id> seen;
        auto cheap = std::make_shared<FunctionRule>([&](const QString &name, const File &, const FileList &) {
            // About what five text rules cost an item.
            VirtualClock::spend(std::chrono::microseconds(1));
            std::lock_guard<std::mutex> lock(mutex);
            seen.insert(std::this_thread::get_id());
            return name + u'x';
        });
        FileList files = listed;
        PreviewPass::run(files, RuleList{cheap}, kDash);
        EXPECT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()}) << items << " items";
        EXPECT_EQ(files.last()->lastRuleResults().last(), QStringLiteral("f%1x.txt").arg(items - 1));
    }
}

TEST(PreviewPassThreads, CostlyItemsAfterCheapOnesAreSharedWithThePool)
{
    // 600 cheap items, then 600 that cost 100 us each: the first items
    // alone hold too little work for a second thread.
    constexpr int kCheap = 600, kCostly = 600;
    VirtualClock clock;
    ThreadLimit limit(4);
    TempTree tree;
    FileList files = numberedFiles(tree, kCheap + kCostly);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable helped;
    std::set<std::thread::id> seen;
    int costlyOnCaller = 0;
    bool costlyElsewhere = false, gaveUp = false;
    auto rule = std::make_shared<FunctionRule>([&](const QString &name, const File &, const FileList &) {
        const bool costly = name.sliced(1).toInt() >= kCheap;
        VirtualClock::spend(costly ? std::chrono::microseconds(100) : std::chrono::microseconds(1));
        std::unique_lock<std::mutex> lock(mutex);
        seen.insert(std::this_thread::get_id());
        if (costly && std::this_thread::get_id() != caller) {
            costlyElsewhere = true;
            helped.notify_all();
        }
        // Well after the pass has seen what these items cost, the calling
        // thread waits for a pool thread to take some of them.
        if (costly && std::this_thread::get_id() == caller && ++costlyOnCaller == 100 && !gaveUp)
            gaveUp = !helped.wait_for(lock, std::chrono::seconds(30), [&] { return costlyElsewhere; });
        return name + u'x';
    });
    PreviewPass::run(files, RuleList{rule}, kDash);
    EXPECT_FALSE(gaveUp) << "no pool thread took a costly item";
    EXPECT_GT(seen.size(), 1u);
    EXPECT_EQ(files.last()->lastRuleResults().last(), QStringLiteral("f%1x.txt").arg(kCheap + kCostly - 1));
}

TEST(PreviewPassThreads, LongListsAreSharedHoweverCheapTheirItems)
{
    // Items that cost nothing by the pass's clock: only the length of the
    // list can send them to the pool, where one thread lists the folder
    // while the others ask the disk.
    EXPECT_GT(threadsOfPass(10000, std::chrono::microseconds(0), 10).size(), 1u);
}
