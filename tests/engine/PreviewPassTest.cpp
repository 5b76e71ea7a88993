/*
 * Tests PreviewPass::run, which applies the enabled rules to each listed item, records each rule's
 * answer, and replaces characters a name may not hold. It then gives each item a destination path
 * and a renaming state, and returns how many items will be skipped. The cases cover the extension
 * split, empty and unchanged names, duplicates within a folder, and names that already exist, in
 * case-sensitive and case-ignoring folders. They also cover item counts small enough for one stat
 * each and large enough for a folder listing, and items that are gone from disk before the pass,
 * which leave the list.
 */
#include "engine/PreviewPass.h"
#include "engine/PathExistence.h"
#include "engine/RuleRegistry.h"
#include "platform/PathUtil.h"
#include "support/HangGuard.h"
#include "support/RuleCases.h"
#include "support/TempTree.h"
#include "support/TestRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Replacement text for characters a name may not hold; below, ':' and '/' each become '-'.
const QString kDash = QStringLiteral("-");

struct Outcome
{
    const char16_t *file;       // created in the temporary folder
    const char16_t *ruleResult; // what the one rule answers (the extension is set aside)
    const char16_t *newName;    // last component of destinationPath
    RenamingState state;
};

} // namespace

class PreviewPassOutcome : public ::testing::TestWithParam<Outcome>
{
};

TEST_P(PreviewPassOutcome, StateAndDestination)
{
    const Outcome &c = GetParam();
    // existing.txt and <Empty> are created before the item, so that some of the cases'
    // destinations collide with them.
    TempTree tree;
    tree.file(u"existing.txt"_qs);
    tree.file(u"<Empty>"_qs);
    const QString itemPath = tree.file(QString::fromUtf16(c.file));
    FileList files{File::fromPath(itemPath, false)};
    const qint64 errors = PreviewPass::run(files, {constantRule(QString::fromUtf16(c.ruleResult))}, kDash);

    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0]->destinationPath(), tree.path(QString::fromUtf16(c.newName)));
    EXPECT_EQ(files[0]->renamingState(), c.state);
    // Every state other than the two ready ones counts as a skip, so the pass reports exactly one
    // error for such an item.
    const bool skip = c.state != RenamingState::Ready && c.state != RenamingState::ReadyCharsReplaced;
    EXPECT_EQ(errors, skip ? 1 : 0);
    // The results keep what the rule answered, before any replacement.
    EXPECT_EQ(files[0]->lastRuleResults().last(),
              path::pathExtension(QString::fromUtf16(c.file)).isEmpty()
                  ? QString::fromUtf16(c.ruleResult)
                  : QString::fromUtf16(c.ruleResult) + u'.' + path::pathExtension(QString::fromUtf16(c.file)));
}

// An empty or whitespace-only answer becomes "<Empty>", which exists here, so it is skipped as
// existing rather than as empty. "existing" keeps .jpg, so it differs from existing.txt and is
// ready. A newline is kept, a change of case alone is ready, and ".profile" has no extension, so
// it becomes plain "x".
INSTANTIATE_TEST_SUITE_P(Cases, PreviewPassOutcome, ::testing::Values(
    Outcome{u"photo.jpg", u"x", u"x.jpg", RenamingState::Ready},
    Outcome{u"photo.jpg", u"photo", u"photo.jpg", RenamingState::SkippedSameName},
    Outcome{u"photo.jpg", u"a/b:c", u"a-b-c.jpg", RenamingState::ReadyCharsReplaced},
    Outcome{u"noext", u"", u"<Empty>", RenamingState::SkippedExists},
    Outcome{u"photo.jpg", u"existing", u"existing.jpg", RenamingState::Ready},
    Outcome{u"photo.txt", u"existing", u"existing.txt", RenamingState::SkippedExists},
    Outcome{u"noext", u" \t ", u"<Empty>", RenamingState::SkippedExists},
    Outcome{u"noext", u"a\n", u"a\n", RenamingState::Ready},
    Outcome{u"a.txt", u"A", u"A.txt", RenamingState::Ready},
    Outcome{u".profile", u"x", u"x", RenamingState::Ready}));

TEST(PreviewPass, EmptyListAndNoRules)
{
    FileList none;
    // An empty list with no rules does nothing and reports no errors.
    EXPECT_EQ(PreviewPass::run(none, {}, kDash), 0);

    TempTree tree;
    FileList files{File::fromPath(tree.file(u"a.txt"_qs), false), File::fromPath(tree.file(u"b:c"_qs), false)};
    // With no rules, each name stays as it is: a.txt is skipped as the same name, giving the one
    // error, and its results hold only the starting name.
    EXPECT_EQ(PreviewPass::run(files, {}, kDash), 1);
    EXPECT_EQ(files[0]->renamingState(), RenamingState::SkippedSameName);
    EXPECT_EQ(files[0]->lastRuleResults(), QStringList{u"a.txt"_qs});
    // A current name with ':' gets the replacement all the same.
    EXPECT_EQ(files[1]->renamingState(), RenamingState::ReadyCharsReplaced);
    EXPECT_EQ(files[1]->destinationPath(), tree.path(u"b-c"_qs));
}

TEST(PreviewPass, EmptyReplacementAndDisabledRules)
{
    TempTree tree;
    FileList files{File::fromPath(tree.file(u"x"_qs), false)};
    auto disabled = suffixRule(u"-never"_qs);
    disabled->setEnabled(false);
    // The disabled rule adds no entry to the results. The answer "::" with an empty replacement
    // leaves no characters, so the item is skipped as empty and its destination shows "<Empty>".
    // Its results still keep "::" as answered.
    EXPECT_EQ(PreviewPass::run(files, {disabled, constantRule(u"::"_qs)}, QString()), 1);
    EXPECT_EQ(files[0]->renamingState(), RenamingState::SkippedEmptyName);
    EXPECT_EQ(files[0]->destinationPath(), tree.path(u"<Empty>"_qs));
    EXPECT_EQ(files[0]->lastRuleResults(), (QStringList{u"x"_qs, u"::"_qs}));
}

TEST(PreviewPass, ExtensionIsSetAsideOnlyWhereTheRuleAsks)
{
    TempTree tree;
    FileList files{File::fromPath(tree.file(u"photo.jpg"_qs), false),
                   File::fromPath(tree.folder(u"2019.Trip"_qs), true)};
    // The first rule sets the extension aside and the second does not. The folder "2019.Trip" is
    // split like a file name, so "_1" goes before ".Trip" and "_2" after it.
    PreviewPass::run(files, {suffixRule(u"_1"_qs, true), suffixRule(u"_2"_qs, false)}, kDash);
    EXPECT_EQ(files[0]->lastRuleResults(), (QStringList{u"photo.jpg"_qs, u"photo_1.jpg"_qs, u"photo_1.jpg_2"_qs}));
    EXPECT_EQ(files[1]->destinationPath(), tree.path(u"2019_1.Trip_2"_qs));

    // A rule that changes the extension cannot: the old one is put back.
    FileList one{File::fromPath(tree.file(u"a.txt"_qs), false)};
    PreviewPass::run(one, {constantRule(u"b.png"_qs, true)}, kDash);
    // The rule's answer "b.png" becomes the whole stem, and ".txt" is appended to it, giving
    // b.png.txt.
    EXPECT_EQ(one[0]->destinationPath(), tree.path(u"b.png.txt"_qs));
}

TEST(PreviewPass, RulesInARowThatSetTheExtensionAsideShareOneSplit)
{
    // A rule that leaves ".jpg" must not make it a hidden name without an
    // extension for the next rule.
    auto rule = [](const char *className, QList<OptionValue> options) {
        // Creates the registered rule kind by class name and applies the given options to it.
        RenamingRulePtr made = RuleRegistry::shared().create(QString::fromLatin1(className));
        setOptions(*made, options);
        return made;
    };
    const RenamingRulePtr removePhoto = rule("RenamingRuleRemoveText", {{"removeTextRemovedText", tokenText(u"photo")}});
    const RenamingRulePtr addX = rule("RenamingRuleAddText", {{"addTextInsertText", tokenText(u"X")}});
    const RenamingRulePtr addXWhole = rule(
        "RenamingRuleAddText", {{"addTextInsertText", tokenText(u"X")}, {"addTextIgnoreFileExtensionCheckBox", no()}});
    const RenamingRulePtr addY = rule("RenamingRuleAddText", {{"addTextInsertText", tokenText(u"Y")}});
    struct Case {
        RuleList rules;
        QStringList results;
    };
    // In the first case, removing "photo" leaves an empty stem, and the next rule keeps the same
    // split, so X goes before ".jpg". In the second case, the whole-name rule gives ".jpgX", which
    // is split anew as a dot name with no extension, so Y goes at its end.
    const Case cases[] = {
        {{removePhoto, addX}, {u"photo.jpg"_qs, u".jpg"_qs, u"X.jpg"_qs}},
        // A rule that takes the whole name ends the run; the next one splits
        // what it gets.
        {{removePhoto, addXWhole, addY}, {u"photo.jpg"_qs, u".jpg"_qs, u".jpgX"_qs, u".jpgXY"_qs}},
    };
    for (const Case &c : cases) {
        TempTree tree;
        FileList files{File::fromPath(tree.file(u"photo.jpg"_qs), false)};
        PreviewPass::run(files, c.rules, kDash);
        EXPECT_EQ(files[0]->lastRuleResults(), c.results);
        // Destinations keep the last result exactly, with no character replaced.
        EXPECT_EQ(files[0]->destinationPath(), tree.path(c.results.last()));
    }
}

TEST(PreviewPass, DuplicatesAndSwaps)
{
    TempTree tree;
    FileList files{File::fromPath(tree.file(u"a/1.txt"_qs), false), File::fromPath(tree.file(u"a/2.txt"_qs), false),
                   File::fromPath(tree.file(u"b/3.txt"_qs), false), File::fromPath(tree.file(u"a/x.txt"_qs), false),
                   File::fromPath(tree.file(u"a/y.txt"_qs), false)};
    // Maps "x" to "X" and "y" to "x" and sends every other name to "same". In folder a, 1.txt and
    // 2.txt collide and b/3.txt is alone. y's new name x.txt still exists on disk, even though x
    // itself is being renamed.
    auto rule = std::make_shared<FunctionRule>([](const QString &name, const File &, const FileList &) {
        if (name == u"x")
            return u"X"_qs;
        if (name == u"y")
            return u"x"_qs;
        return u"same"_qs;
    });
    const qint64 errors = PreviewPass::run(files, {rule}, kDash);
    EXPECT_EQ(files[0]->renamingState(), RenamingState::SkippedDuplicateName);
    EXPECT_EQ(files[1]->renamingState(), RenamingState::SkippedDuplicateName);
    EXPECT_EQ(files[2]->renamingState(), RenamingState::Ready);  // other folder
    EXPECT_EQ(files[3]->renamingState(), RenamingState::Ready);  // X.txt is no duplicate of x.txt
    EXPECT_EQ(files[4]->renamingState(), RenamingState::SkippedExists); // x.txt is there
    EXPECT_EQ(errors, 3);
}

TEST(PreviewPass, ManyItemsSharingOneDestinationAreAllDuplicates)
{
    // 100,000 items whose rule gives one name: the duplicate test must not
    // compare every pair of them.
    HangGuard guard;
    TempTree tree;
    const QString path = tree.file(u"f.txt"_qs);
    FileList files;
    for (int i = 0; i < 100000; ++i)
        files.append(File::fromPath(path, false));
    files.append(File::fromPath(tree.file(u"g.txt"_qs), false));
    auto rule = std::make_shared<FunctionRule>([](const QString &name, const File &, const FileList &) {
        return name == u"g" ? u"other"_qs : u"same"_qs;
    });
    // All 100,000 copies of one path aim at same.txt, so each of them is a duplicate and counts as
    // an error, while g becomes other.txt and is ready.
    EXPECT_EQ(PreviewPass::run(files, {rule}, kDash), 100000);
    qsizetype duplicates = 0;
    for (const FilePtr &file : files)
        duplicates += file->renamingState() == RenamingState::SkippedDuplicateName;
    EXPECT_EQ(duplicates, 100000);
    EXPECT_EQ(files.last()->renamingState(), RenamingState::Ready);
}

namespace {

// Few items get a stat each, many are answered from one listing.
constexpr int kItemCounts[] = {1, 40};

// Items f0.txt, f1.txt, ... in the tree's root.
FileList numberedItems(TempTree &tree, int count)
{
    FileList files;
    for (int i = 0; i < count; ++i)
        files.append(File::fromPath(tree.file(QStringLiteral("f%1.txt").arg(i)), false));
    return files;
}

// Renames f0 to `first` and every other item to itself with "-n".
RenamingRulePtr firstItemTo(const QString &first)
{
    return std::make_shared<FunctionRule>([first](const QString &name, const File &, const FileList &) {
        // Every item other than f0 gets a new name, so only f0's destination can meet an existing
        // file.
        return name == u"f0" ? first : name + u"-n"_qs;
    });
}

} // namespace

TEST(PreviewPass, CaseOnlyDestinationThatIsAnotherFileExists)
{
    // On a case-sensitive volume "A.txt" can be a different file from "a.txt".
    for (int count : kItemCounts) {
        SCOPED_TRACE(count);
        TempTree tree;
        // F0.txt is a separate file from f0.txt here, so renaming f0 to F0 lands on an existing
        // file at either item count.
        tree.file(u"F0.txt"_qs, "other");
        FileList files = numberedItems(tree, count);
        PreviewPass::run(files, {firstItemTo(u"F0"_qs)}, kDash);
        EXPECT_EQ(files[0]->renamingState(), RenamingState::SkippedExists);
    }
}

namespace {

// Stands in for a folder whose file system ignores letter case: every
// single-path test finds a name in any case.
class IgnoringCaseDisk
{
public:
    IgnoringCaseDisk()
    {
        // Answers each existence test by listing the parent folder and matching the name without
        // regard to case, so a rename that changes only case finds the item's own file.
        hooks_.exists = [](const QString &path) {
            const QFileInfo info(path);
            const QStringList entries = QDir(info.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
            return entries.contains(info.fileName(), Qt::CaseInsensitive);
        };
        // The pass consults hooks_ through this pointer until the destructor clears it, so the
        // object must outlive every pass it covers; later tests then see the real disk again.
        PathExistence::setHooksForTesting(&hooks_);
    }
    ~IgnoringCaseDisk() { PathExistence::setHooksForTesting(nullptr); }

private:
    PathExistenceHooks hooks_;
};

} // namespace

TEST(PreviewPass, FolderThatIgnoresCase)
{
    struct Case {
        const char16_t *newName;
        RenamingState state;
    };
    // "F0" matches only the item's own file, so it is ready; "F1" matches f1.txt, which exists
    // whether or not it is also a listed item.
    const Case cases[] = {
        {u"taken", RenamingState::SkippedExists}, // Taken.txt is there
        {u"F1", RenamingState::SkippedExists},    // another item in other letters
        {u"F0", RenamingState::Ready},            // the item itself in other letters
        {u"free", RenamingState::Ready},
    };
    for (int count : kItemCounts) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 items, %2").arg(count).arg(QString::fromUtf16(c.newName)).toStdString());
            TempTree tree;
            tree.file(u"Taken.txt"_qs);
            tree.file(u"f1.txt"_qs);
            FileList files = numberedItems(tree, count);
            // Installed after the tree and items are made and before the pass, and removed before
            // the tree is deleted.
            IgnoringCaseDisk disk;
            PreviewPass::run(files, {firstItemTo(QString::fromUtf16(c.newName))}, kDash);
            ASSERT_EQ(files.size(), count);
            EXPECT_EQ(files[0]->renamingState(), c.state);
        }
    }
}

TEST(PreviewPass, GoneItemsLeaveAfterTheRulesSawThem)
{
    TempTree tree;
    FileList files;
    for (int i = 0; i < 40; ++i) // enough items in one folder for it to be listed
        files.append(File::fromPath(tree.file(QStringLiteral("f%1.txt").arg(i)), false));
    QFile::remove(tree.path(u"f3.txt"_qs));
    QFile::link(tree.path(u"nowhere"_qs), tree.path(u"f5.txt"_qs)); // dangling link: gone
    QFile::remove(tree.path(u"f5.txt"_qs));
    QFile::link(tree.path(u"nowhere"_qs), tree.path(u"f5.txt"_qs));
    QFile::remove(tree.path(u"f7.txt"_qs));
    QFile::link(tree.path(u"f8.txt"_qs), tree.path(u"f7.txt"_qs)); // link to a file: exists

    QList<qsizetype> seenSizes;
    auto rule = std::make_shared<FunctionRule>([&](const QString &name, const File &file, const FileList &all) {
        seenSizes.append(all.size());
        // Each item's list-index hint must equal its position in the list the rule is given.
        EXPECT_EQ(indexOfFile(all, &file), file.listIndexHint());
        return name + u"-n"_qs;
    });
    PreviewPass::run(files, {rule}, kDash);
    // f3 (removed) and f5 (a dangling link) leave, while f7, a link to a file, stays, which leaves
    // 38 items. The rule runs only for those 38, yet its first call already sees all 40 entries,
    // so the gone items are dropped after the rules run.
    EXPECT_EQ(files.size(), 38);
    EXPECT_EQ(seenSizes.size(), 38);
    EXPECT_EQ(seenSizes.first(), 40);
    EXPECT_EQ(rule->passes, 1);
    for (const FilePtr &f : files) {
        EXPECT_NE(f->resourceLastComponent(), u"f3.txt"_qs);
        EXPECT_NE(f->resourceLastComponent(), u"f5.txt"_qs);
    }
}

TEST(ListedItem, FreshItemAndNames)
{
    // The trailing slash of a folder URL is dropped from both its last component and its path.
    FilePtr folder = File::initResourceWithUrl(QUrl(u"file:///data/Holiday 2019/"_qs), true);
    EXPECT_EQ(folder->resourceLastComponent(), u"Holiday 2019"_qs);
    EXPECT_EQ(folder->resourceUrlPath(), u"/data/Holiday 2019"_qs);
    // A fresh item has an empty but non-null destination, no metadata, the Ready state and no old
    // name.
    EXPECT_TRUE(folder->destinationPath().isEmpty());
    EXPECT_FALSE(folder->destinationPath().isNull());
    EXPECT_FALSE(folder->meta().has_value());
    EXPECT_EQ(folder->renamingState(), RenamingState::Ready);
    EXPECT_FALSE(folder->oldFilename().has_value());
    // The last component keeps every dot, so a double extension stays whole.
    EXPECT_EQ(File::fromPath(u"/x/archive.tar.gz"_qs, false)->resourceLastComponent(), u"archive.tar.gz"_qs);
    // Identity, not path, makes two items the same.
    FilePtr a = File::fromPath(u"/x/a"_qs, false), b = File::fromPath(u"/x/a"_qs, false);
    FileList list{a, b};
    // indexOfFile compares pointers, so b is found at 1 though a has the same path.
    EXPECT_EQ(indexOfFile(list, b.get()), 1);
}
