/*
 * Tests the AppleScript renaming rule: its default template and values, the header of variable
 * assignments it puts before the user's code, and how it reports each run through lastErrorStatus,
 * lastErrorString and checkImageName. Most tests build items from paths with the local helpers and
 * run the rule in one of three ways: directly through applyRuleWithString, between prepareForPass
 * and finishPass, or through PreviewPass::run. The later tests set ScriptLimits to check several
 * things. Step, per-run time, shared pass time, memory and cancel limits must stop runaway scripts
 * and leave the names as they were. The next pass must start with the full limits again. Tests
 * that could block run under a HangGuard.
 */
#include "engine/PreviewPass.h"
#include "engine/RuleRegistry.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "support/HangGuard.h"
#include "support/TempTree.h"
#include "support/TestRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Items that need not exist: the rule reads only their paths.
FileList items(std::initializer_list<const char16_t *> paths, bool folders = false)
{
    // Every item gets the same folder flag, so a list mixing files and folders needs two calls.
    FileList files;
    for (const char16_t *p : paths)
        files.append(File::fromPath(QString::fromUtf16(p), folders));
    return files;
}

// Gives each item its own last path component as the altered name and passes the whole list, from
// which the rule takes fileIndex (1 for the first item in these tests). The rule's status fields
// are left as the last item's run set them.
QStringList applyToAll(RenamingRuleAppleScript &rule, const FileList &files)
{
    QStringList out;
    for (const FilePtr &f : files)
        out.append(rule.applyRuleWithString(f->resourceLastComponent(), *f, files));
    return out;
}

// Counts only the calling thread's CPU time, so time used by other threads or spent sleeping does
// not enter the measurement below.
std::chrono::nanoseconds threadCpuTime()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Text the error string holds when the time shared by a whole pass, not the limit of one run, has
// run out.
const QString kPassLimitText = QStringLiteral("the limit for one pass");

} // namespace

TEST(AppleScriptRule, CreationValues)
{
    // A fresh rule has status -1, meaning no run yet, the OK image and an empty error string. The
    // code is the only archived option.
    RenamingRuleAppleScript rule;
    EXPECT_EQ(rule.name(), u"AppleScript"_qs);
    EXPECT_EQ(rule.className(), u"RenamingRuleAppleScript"_qs);
    EXPECT_FALSE(rule.shouldIgnoreFileExtension());
    EXPECT_EQ(rule.lastErrorStatus(), -1);
    EXPECT_EQ(rule.checkImageName(), u"AppleScriptOK"_qs);
    EXPECT_EQ(rule.lastErrorString(), QString());
    EXPECT_EQ(rule.archivedOptionNames(), QStringList{u"appleScriptCode"_qs});
    // The template ends with a line feed, so splitting gives one more piece than there are lines,
    // and the last piece is empty.
    const QStringList lines = rule.appleScriptCode().split(u'\n');
    ASSERT_EQ(lines.size(), 11); // ten lines, each ended by a line feed
    EXPECT_EQ(lines[0], u"-- My AppleScript - by: Me"_qs);
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[9], u"--     ruleResult: rule output string."_qs);
    EXPECT_EQ(lines[10], QString());
    for (int i = 3; i <= 9; ++i)
        EXPECT_TRUE(lines[i].startsWith(u"--     "_qs)) << i;
    EXPECT_TRUE(RuleRegistry::shared().contains(u"RenamingRuleAppleScript"_qs));
}

TEST(AppleScriptRule, TemplateLeavesNamesAndSucceeds)
{
    RenamingRuleAppleScript rule;
    // The default template leaves ruleResult at alteredFileName, so names come back unchanged even
    // when they hold quotes and backslashes that the header has to escape.
    const FileList files = items({u"/d/a.txt", u"/d/say \"hi\\\".txt"});
    EXPECT_EQ(applyToAll(rule, files), (QStringList{u"a.txt"_qs, u"say \"hi\\\".txt"_qs}));
    EXPECT_EQ(rule.lastErrorStatus(), 0);
    EXPECT_EQ(rule.checkImageName(), u"AppleScriptOK"_qs);
}

TEST(AppleScriptRule, IndexSuffixNeedsTheExtensionBack)
{
    RenamingRuleAppleScript rule;
    // fileIndex starts at 1, and originalFileNameNoExt has dropped ".txt", which this code does
    // not add back: "a.txt" becomes "a-1", "b.txt" becomes "b-2".
    rule.setAppleScriptCode(u"set ruleResult to originalFileNameNoExt & \"-\" & fileIndex"_qs);
    EXPECT_EQ(applyToAll(rule, items({u"/d/a.txt", u"/d/b.txt"})), (QStringList{u"a-1"_qs, u"b-2"_qs}));
}

TEST(AppleScriptRule, HeaderEscapesBackslashesBeforeQuotes)
{
    RenamingRuleAppleScript rule;
    rule.setAppleScriptCode(u"-- code"_qs);
    // Worked example of the header. The altered name n\"m.png has each backslash doubled first and
    // each quote escaped after, giving n\\\"m.png inside the quotes. The full names join a name to
    // the original's directory "/x". Extension and NoExt split at the last dot only: "a\"b.tar.gz"
    // gives "gz" and keeps ".tar". ruleResult starts as alteredFileName, the user code follows,
    // and "return ruleResult" ends the text.
    const FileList files = items({u"/x/a\\\"b.tar.gz"});
    const QString script = rule.scriptText(u"n\\\"m.png"_qs, *files[0], files);
    EXPECT_EQ(script,
              u"set alteredFileName to \"n\\\\\\\"m.png\"\n"
              u"set alteredFileNameFull to \"/x/n\\\\\\\"m.png\"\n"
              u"set originalFileName to \"a\\\\\\\"b.tar.gz\"\n"
              u"set originalFileNameFull to \"/x/a\\\\\\\"b.tar.gz\"\n"
              u"set alteredFileNameNoExt to \"n\\\\\\\"m\"\n"
              u"set alteredFileNameFullNoExt to \"/x/n\\\\\\\"m\"\n"
              u"set originalFileNameNoExt to \"a\\\\\\\"b.tar\"\n"
              u"set originalFileNameFullNoExt to \"/x/a\\\\\\\"b.tar\"\n"
              u"set alteredFileExtension to \"png\"\n"
              u"set originalFileExtension to \"gz\"\n"
              u"set fileIndex to 1\n"
              u"set isFolder to false\n"
              u"set ruleResult to alteredFileName\n"
              u"-- code\n"
              u"return ruleResult"_qs);
}

TEST(AppleScriptRule, VariablesHoldTheExactValues)
{
    RenamingRuleAppleScript rule;
    // Joining all twelve variables with "|" checks every value in one comparison.
    rule.setAppleScriptCode(
        u"set AppleScript's text item delimiters to \"|\"\n"
        u"set ruleResult to {alteredFileName, alteredFileNameFull, originalFileName, originalFileNameFull, "
        u"alteredFileNameNoExt, alteredFileNameFullNoExt, originalFileNameNoExt, originalFileNameFullNoExt, "
        u"alteredFileExtension, originalFileExtension, fileIndex, isFolder} as text"_qs);
    const FileList files = items({u"/tmp/other.txt", u"/tmp/dir/say \"hi\\there\".jpg"});
    EXPECT_EQ(rule.applyRuleWithString(u"new \"q\\.png"_qs, *files[1], files),
              u"new \"q\\.png|/tmp/dir/new \"q\\.png|say \"hi\\there\".jpg|/tmp/dir/say \"hi\\there\".jpg|"
              u"new \"q\\|/tmp/dir/new \"q\\|say \"hi\\there\"|/tmp/dir/say \"hi\\there\"|png|jpg|2|false"_qs);
    EXPECT_EQ(rule.lastErrorStatus(), 0);
}

// In a pass the code is compiled once and each item gets only its header's
// values: results and error texts, ranges included, are those of the item's
// whole text run on its own.
TEST(AppleScriptRule, PassRunsGiveWhatTheWholeTextGives)
{
    // A normal rename, a folder flag, a syntax error, an undefined variable, an explicit run
    // handler, a property set from a header variable, and a division by zero on the second item.
    const char16_t *const codes[] = {
        u"set ruleResult to originalFileNameNoExt & \"-\" & fileIndex & \".\" & alteredFileExtension",
        u"set ruleResult to alteredFileNameFull & (isFolder as text)",
        u"set x to",
        u"set ruleResult to ruleResult & undefinedName",
        u"on run\nend run",
        u"property p : fileIndex",
        u"return 1 / (fileIndex - 2)",
    };
    // Names with a quote and a backslash, an embedded line feed, a replacement character with an
    // accented letter, and a leading dot, covering both escaping and extension splitting.
    const FileList files = items({u"/d/a \"q\\\".txt", u"/d/line\nbreak.tar.gz", u"/d/\xFFFD\x00E9", u"/d/.hidden"});
    for (const char16_t *code : codes) {
        // A fresh pair for each code, so neither rule carries status or error text over from the
        // previous code.
        RenamingRuleAppleScript alone, inPass;
        alone.setAppleScriptCode(QString::fromUtf16(code));
        inPass.setAppleScriptCode(QString::fromUtf16(code));
        inPass.prepareForPass(files);
        for (const FilePtr &f : files) {
            // Appending "~" makes the altered name differ from the original, so the altered and
            // original variables are told apart.
            const QString name = f->resourceLastComponent() + u"~"_qs;
            EXPECT_EQ(inPass.applyRuleWithString(name, *f, files), alone.applyRuleWithString(name, *f, files))
                << qPrintable(QString::fromUtf16(code));
            EXPECT_EQ(inPass.lastErrorString(), alone.lastErrorString());
            EXPECT_EQ(inPass.lastErrorStatus(), alone.lastErrorStatus());
        }
        // The pass is ended before both rules go out of scope at the end of the loop body.
        inPass.finishPass();
    }
}

TEST(AppleScriptRule, FolderItems)
{
    RenamingRuleAppleScript rule;
    // Folders still split at the last dot: "Photos" has no extension, "2019.Trip" gives "Trip",
    // and isFolder is true for both.
    rule.setAppleScriptCode(u"set ruleResult to (isFolder as text) & \",\" & alteredFileExtension"_qs);
    EXPECT_EQ(applyToAll(rule, items({u"/d/Photos", u"/d/2019.Trip"}, true)),
              (QStringList{u"true,"_qs, u"true,Trip"_qs}));
}

TEST(AppleScriptRule, SyntaxErrorThenCorrection)
{
    RenamingRuleAppleScript rule;
    const FileList files = items({u"/d/a.txt", u"/d/b.txt"});
    // An unclosed parenthesis fails to compile. Every item keeps its altered name, the status is
    // 1, the image is the error one, and the text carries the error number and message.
    rule.setAppleScriptCode(u"set ruleResult to (\"x\" &"_qs);
    EXPECT_EQ(applyToAll(rule, files), (QStringList{u"a.txt"_qs, u"b.txt"_qs}));
    EXPECT_EQ(rule.lastErrorStatus(), 1);
    EXPECT_EQ(rule.checkImageName(), u"AppleScriptError"_qs);
    EXPECT_TRUE(rule.lastErrorString().contains(u"ErrorNumber = \"-2741\";"_qs)) << qPrintable(rule.lastErrorString());
    EXPECT_TRUE(rule.lastErrorString().contains(u"ErrorMessage = "_qs));

    // Kept so the check below can show that a later success leaves the last failure's text in
    // place.
    const QString errorText = rule.lastErrorString();
    rule.setAppleScriptCode(u"set ruleResult to \"x\" & alteredFileName"_qs);
    EXPECT_EQ(applyToAll(rule, files), (QStringList{u"xa.txt"_qs, u"xb.txt"_qs}));
    EXPECT_EQ(rule.lastErrorStatus(), 0);
    EXPECT_EQ(rule.checkImageName(), u"AppleScriptOK"_qs);
    EXPECT_EQ(rule.lastErrorString(), errorText); // kept after a success
}

TEST(AppleScriptRule, LastRunDecidesTheStatusAndTheLastFailureTheText)
{
    RenamingRuleAppleScript rule;
    // Only the first run raises error 7. The status follows the last run, a success, while the
    // error string still holds the first run's failure.
    rule.setAppleScriptCode(u"if fileIndex = 1 then error \"first fails\" number 7"_qs);
    EXPECT_EQ(applyToAll(rule, items({u"/d/a.txt", u"/d/b.txt"})), (QStringList{u"a.txt"_qs, u"b.txt"_qs}));
    EXPECT_EQ(rule.lastErrorStatus(), 0);
    EXPECT_TRUE(rule.lastErrorString().contains(u"first fails"_qs));
    EXPECT_TRUE(rule.lastErrorString().contains(u"ErrorNumber = 7;"_qs));
}

TEST(AppleScriptRule, NonTextResultsGiveTheEmptyName)
{
    RenamingRuleAppleScript rule;
    const FileList files = items({u"/d/a.txt"});
    // A number, a list, a boolean and no value at all each give the empty name, and none of them
    // counts as an error (status 0).
    for (const char16_t *code : {u"return 42", u"return {\"a\"}", u"return true", u"return"}) {
        rule.setAppleScriptCode(QString::fromUtf16(code));
        EXPECT_EQ(rule.applyRuleWithString(u"a.txt"_qs, *files[0], files), QString()) << qPrintable(QString::fromUtf16(code));
        EXPECT_EQ(rule.lastErrorStatus(), 0);
    }
}

TEST(AppleScriptRule, EndlessLoopFailsAndLeavesTheName)
{
    RenamingRuleAppleScript rule;
    // With the default limits the endless loop is stopped and reported with -1712, and the altered
    // name is returned unchanged.
    rule.setAppleScriptCode(u"repeat\nend repeat"_qs);
    const FileList files = items({u"/d/a.txt"});
    EXPECT_EQ(rule.applyRuleWithString(u"a.txt"_qs, *files[0], files), u"a.txt"_qs);
    EXPECT_EQ(rule.lastErrorStatus(), 1);
    EXPECT_TRUE(rule.lastErrorString().contains(u"-1712"_qs));
}

TEST(AppleScriptRule, RunawayScriptStopsRunningForTheRestOfThePass)
{
    RenamingRuleAppleScript rule;
    // Only names starting with "loop" enter the endless repeat; every other name ends as "done".
    rule.setAppleScriptCode(u"if alteredFileName starts with \"loop\" then\nrepeat\nend repeat\nend if\n"
                            u"set ruleResult to \"done\""_qs);
    const FileList files = items({u"/d/loop1", u"/d/loop2", u"/d/loop3", u"/d/b.txt"});
    rule.prepareForPass(files);
    // After the first runaway run in a pass, the rule stops running the script for the rest of
    // that pass. So even "b.txt", which would finish, keeps its name.
    EXPECT_EQ(applyToAll(rule, files), (QStringList{u"loop1"_qs, u"loop2"_qs, u"loop3"_qs, u"b.txt"_qs}));
    // The next pass runs the script again.
    rule.prepareForPass(files);
    EXPECT_EQ(rule.applyRuleWithString(u"b.txt"_qs, *files[3], files), u"done"_qs);
}

TEST(AppleScriptRule, OutsideCommandsFailAsErrors)
{
    RenamingRuleAppleScript rule;
    // do shell script is rejected with a "not supported" error, which counts as a failed run and
    // leaves the name.
    rule.setAppleScriptCode(u"set ruleResult to do shell script \"echo hacked\""_qs);
    const FileList files = items({u"/d/a.txt"});
    EXPECT_EQ(rule.applyRuleWithString(u"a.txt"_qs, *files[0], files), u"a.txt"_qs);
    EXPECT_EQ(rule.lastErrorStatus(), 1);
    EXPECT_TRUE(rule.lastErrorString().contains(u"not supported"_qs));
}

TEST(AppleScriptRule, StatusPropertiesNeverSetOffAPass)
{
    RenamingRuleAppleScript rule;
    CountingDelegate delegate;
    rule.setDelegate(&delegate);
    const FileList files = items({u"/d/a.txt"});
    // Options named with the no_observe_ prefix are set without the delegate counting a change.
    rule.setOption(u"no_observe_lastErrorStatus"_qs, qint64(5));
    rule.setOption(u"no_observe_lastErrorString"_qs, u"x"_qs);
    rule.setOption(u"no_observe_checkImage"_qs, u"AppleScriptError"_qs);
    rule.applyRuleWithString(u"a.txt"_qs, *files[0], files);          // status to 0
    // Changing the code by option index is observed, giving the one counted change. The run after
    // it moves the status from 0 to 1 without a second notice.
    rule.setOptionAt(RenamingRuleAppleScript::AppleScriptCode, u"error"_qs); // observed
    EXPECT_EQ(delegate.changes, 1);
    rule.applyRuleWithString(u"a.txt"_qs, *files[0], files);          // status to 1
    EXPECT_EQ(rule.lastErrorStatus(), 1);
    EXPECT_EQ(delegate.changes, 1);
    // The delegate is declared after the rule and so is destroyed first; the pointer is cleared
    // before that happens.
    rule.setDelegate(nullptr);
}

TEST(AppleScriptRule, LoadedRuleStartsUnrunAndStaysSoWithoutItems)
{
    RenamingRuleAppleScript original;
    original.setAppleScriptCode(u"error"_qs);
    const FileList one = items({u"/d/a.txt"});
    original.applyRuleWithString(u"a.txt"_qs, *one[0], one);
    ASSERT_EQ(original.lastErrorStatus(), 1);

    // The no-op deleter lets the archiver take a shared pointer to this stack object without ever
    // deleting it.
    auto shared = std::shared_ptr<RenamingRule>(&original, [](RenamingRule *) {});
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(KeyedCodingPtr(shared)));
    ASSERT_FALSE(bytes.isEmpty());
    // The round trip keeps the code but not the run state: status, image and error text come back
    // as for a fresh rule.
    const auto loaded = std::dynamic_pointer_cast<RenamingRuleAppleScript>(RenamingRule::fromArchivedValue(
        KeyedUnarchiver::unarchiveObjectWithData(bytes, RenamingRule::archiveClasses())));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->appleScriptCode(), u"error"_qs);
    EXPECT_EQ(loaded->lastErrorStatus(), -1);
    EXPECT_EQ(loaded->checkImageName(), u"AppleScriptOK"_qs);
    EXPECT_EQ(loaded->lastErrorString(), QString());

    FileList none;
    // A pass over no items runs nothing, so the status stays -1.
    PreviewPass::run(none, {loaded}, u"-"_qs);
    EXPECT_EQ(loaded->lastErrorStatus(), -1);
}

TEST(AppleScriptRule, PreviewPassGivesEmptyNameForNonText)
{
    TempTree tree;
    // PreviewPass is given files that exist on disk, made in a temporary tree.
    FileList files{File::fromPath(tree.file(u"a.txt"_qs), false), File::fromPath(tree.file(u"b.txt"_qs), false)};
    auto rule = std::make_shared<RenamingRuleAppleScript>();
    // The second item returns a number, so its result is the empty name. The pass marks it
    // SkippedEmptyName, and an empty name is still no script error (status 0).
    rule->setAppleScriptCode(u"if fileIndex = 2 then return 2\nset ruleResult to \"new-\" & alteredFileName"_qs);
    PreviewPass::run(files, {rule}, u"-"_qs);
    EXPECT_EQ(files[0]->lastRuleResults().last(), u"new-a.txt"_qs);
    EXPECT_EQ(files[1]->renamingState(), RenamingState::SkippedEmptyName);
    EXPECT_EQ(rule->lastErrorStatus(), 0);
}

// Cancelling the pass stops a script inside its run, where neither its steps
// nor its time would end it for an hour.
TEST(AppleScriptRule, PassCancelStopsARunningScript)
{
    TempTree tree;
    FileList files{File::fromPath(tree.file(u"a.txt"_qs), false), File::fromPath(tree.file(u"b.txt"_qs), false)};
    auto rule = std::make_shared<RenamingRuleAppleScript>();
    applescript::ScriptLimits limits;
    // No step count and one hour of CPU time, so within this test only the cancel can end the
    // loop.
    limits.maxSteps = std::numeric_limits<std::int64_t>::max();
    limits.maxCpuTime = std::chrono::hours(1);
    rule->setScriptLimits(limits);
    rule->setAppleScriptCode(u"repeat\nend repeat"_qs);

    std::atomic<bool> cancel{false};
    qint64 errors = 0;
    {
        const HangGuard guard;
        // Sets the cancel flag after 200 ms, while the first run is inside its loop.
        std::thread canceller([&cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            cancel = true;
        });
        errors = PreviewPass::run(files, {rule}, u"-"_qs, &cancel);
        // Joined inside the guard's scope, so the guard's lifetime covers the canceller thread
        // too.
        canceller.join();
    }
    // A cancelled pass reports no errors, records no results for any item, and leaves the status
    // at -1.
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(rule->lastErrorStatus(), -1);   // a cancel is no error of the script
    for (const FilePtr &f : files)
        EXPECT_TRUE(f->lastRuleResults().isEmpty());
    // The pass does not keep the pointer to the local cancel flag after it returns.
    EXPECT_EQ(rule->passCancelFlag(), nullptr);

    // The same rule runs normally in a later pass without a cancel flag.
    rule->setAppleScriptCode(u"set ruleResult to \"x-\" & alteredFileName"_qs);
    PreviewPass::run(files, {rule}, u"-"_qs);
    EXPECT_EQ(files[1]->lastRuleResults().last(), u"x-b.txt"_qs);
    EXPECT_EQ(rule->lastErrorStatus(), 0);
}

// Peak resident size since the last reset, in MB; resetting sets it to the current size.
double peakResidentMB(bool reset = false)
{
    // Writing "5" to clear_refs resets the kernel's peak resident set (VmHWM) to the current size,
    // so later readings measure only what follows.
    if (reset) {
        if (std::ofstream clear("/proc/self/clear_refs"); clear)
            clear << "5";
    }
    // VmHWM is given in kB, hence the division by 1024. If the line is missing, the result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// A rule of 200,000 lines (about 9 MB) inside an `if` that is skipped: the
// pass's one compile answers to the memory budget, and to a cancel stored
// before the pass, instead of taking hundreds of MB.
TEST(AppleScriptRule, PassCompilesALongRuleWithinItsBudgets)
{
    // fileIndex is never below 1, so the body is never run; only compiling it costs memory.
    QString code = QStringLiteral("if fileIndex < 0 then\n");
    for (int i = 0; i < 200000; ++i)
        code += QStringLiteral("set ruleResult to ruleResult & \"-%1\" & 1\n").arg(i);
    code += QStringLiteral("end if\n");
    TempTree tree;
    FileList files{File::fromPath(tree.file(u"a.txt"_qs), false), File::fromPath(tree.file(u"b.txt"_qs), false)};
    const HangGuard guard;

    auto rule = std::make_shared<RenamingRuleAppleScript>();
    rule->setAppleScriptCode(code);
    // The peak is reset just before the pass, so the difference counts only the pass.
    double before = peakResidentMB(true);
    PreviewPass::run(files, {rule}, u"-"_qs);
    // The pass holds the code twice more (the body, the compiled text).
    EXPECT_LT(peakResidentMB() - before, 128);
    EXPECT_EQ(files[1]->lastRuleResults().last(), u"b.txt"_qs);
    // The compile is stopped at the default 64 MB budget. Items keep their names, and the error
    // names the budget.
    EXPECT_EQ(rule->lastErrorStatus(), 1);
    EXPECT_TRUE(rule->lastErrorString().contains(u"more than 64 MB"_qs)) << qPrintable(rule->lastErrorString());

    auto unbounded = std::make_shared<RenamingRuleAppleScript>();
    applescript::ScriptLimits limits;
    // A huge memory budget and hour-long times leave only the cancel, already set before the pass,
    // to stop the compile.
    limits.maxMemoryBytes = std::numeric_limits<std::int64_t>::max() / 2;
    limits.maxCpuTime = limits.maxSharedCpuTime = std::chrono::hours(1);
    unbounded->setScriptLimits(limits);
    unbounded->setAppleScriptCode(code);
    const std::atomic<bool> cancel{true};
    before = peakResidentMB(true);
    PreviewPass::run(files, {unbounded}, u"-"_qs, &cancel);
    EXPECT_LT(peakResidentMB() - before, 64);
    // Stopping on a cancel is not a script error, so the status stays -1.
    EXPECT_EQ(unbounded->lastErrorStatus(), -1);
}

// A script that runs long on every item: once the runs of a pass have used
// the pass's time together, the items left keep their names and the error
// names the limit of one pass. The next pass has the whole time again.
TEST(AppleScriptRule, PassTimeRunsOutForTheItemsLeft)
{
    // Each run spins a million empty repeats and then ends as "done"; no step limit is set, so
    // only time can stop it.
    const QString code = u"repeat 1000000 times\nend repeat\nset ruleResult to \"done\""_qs;
    applescript::ScriptLimits limits;
    limits.maxSteps = std::numeric_limits<std::int64_t>::max();
    auto oneRun = std::chrono::nanoseconds::max();
    // The smallest of three measured runs is taken, so one run slowed by scheduling does not raise
    // the estimate.
    for (int i = 0; i < 3; ++i) {
        const auto started = threadCpuTime();
        ASSERT_TRUE(applescript::compileAndRun(code, limits).succeeded);
        oneRun = std::min(oneRun, threadCpuTime() - started);
    }
    // About four runs' worth for the whole pass.
    limits.maxSharedCpuTime = std::max(std::chrono::milliseconds(10),
                                       std::chrono::duration_cast<std::chrono::milliseconds>(4 * oneRun));

    TempTree tree;
    FileList files;
    for (int i = 0; i < 40; ++i)
        files.append(File::fromPath(tree.file(QStringLiteral("f%1.txt").arg(i)), false));
    auto rule = std::make_shared<RenamingRuleAppleScript>();
    rule->setScriptLimits(limits);
    rule->setAppleScriptCode(code);
    PreviewPass::run(files, {rule}, u"-"_qs);
    auto done = [&files] {
        return std::count_if(files.begin(), files.end(),
                             [](const FilePtr &f) { return f->lastRuleResults().last() == u"done"_qs; });
    };
    // Some items finish before the shared time is used up, but not all of them, and the last item
    // keeps its own name.
    EXPECT_GE(done(), 1);
    EXPECT_LT(done(), files.size());
    EXPECT_EQ(files.last()->lastRuleResults().last(), u"f39.txt"_qs);
    EXPECT_EQ(rule->lastErrorStatus(), 1);
    EXPECT_EQ(rule->checkImageName(), RenamingRuleAppleScript::kImageError);
    EXPECT_TRUE(rule->lastErrorString().contains(kPassLimitText)) << qPrintable(rule->lastErrorString());
    EXPECT_TRUE(rule->lastErrorString().contains(u"-1712"_qs));

    // A new pass has the whole shared time again, so the first item once more ends as "done".
    PreviewPass::run(files, {rule}, u"-"_qs);
    EXPECT_EQ(files.first()->lastRuleResults().last(), u"done"_qs);
}

// Runs too short to reach a check use the pass's time as well: a pass of a
// quick script over many items, under a pass limit of a few runs, stops
// early, and the items left keep their names.
TEST(AppleScriptRule, PassTimeCountsRunsThatNeverReachACheck)
{
    applescript::ScriptLimits limits;
    // One millisecond for the whole pass, while each run is far too short to reach a limit check
    // itself. The pass must still charge those runs.
    limits.maxSharedCpuTime = std::chrono::milliseconds(1);
    TempTree tree;
    FileList files;
    for (int i = 0; i < 3000; ++i)
        files.append(File::fromPath(tree.file(QStringLiteral("f%1.txt").arg(i)), false));
    auto rule = std::make_shared<RenamingRuleAppleScript>();
    rule->setScriptLimits(limits);
    rule->setAppleScriptCode(u"set ruleResult to \"done\""_qs);
    PreviewPass::run(files, {rule}, u"-"_qs);
    const auto done = std::count_if(files.begin(), files.end(),
                                    [](const FilePtr &f) { return f->lastRuleResults().last() == u"done"_qs; });
    // Fewer than half of the 3000 items finish, and the last keeps its name, showing the pass
    // stopped early.
    EXPECT_LT(done, files.size() / 2);
    EXPECT_EQ(files.last()->lastRuleResults().last(), files.last()->resourceLastComponent());
    EXPECT_TRUE(rule->lastErrorString().contains(kPassLimitText)) << qPrintable(rule->lastErrorString());
}

// A rule whose script holds lists that share their sublists (2^60 leaves
// through 61 lists) no longer holds the pass: putting one into another
// answers at once, and comparing two stops at the pass's time.
TEST(AppleScriptRule, PassOverSharedListsEnds)
{
    // Each repeat makes a list of two references to the previous one. After 60 repeats, 61 lists
    // stand for 2^60 leaves.
    const QString build = u"set a to {1}\nset b to {1}\nrepeat 60 times\nset a to {a, a}\nset b to {b, b}\nend repeat\n"_qs;
    TempTree tree;
    FileList files{File::fromPath(tree.file(u"a.txt"_qs), false), File::fromPath(tree.file(u"b.txt"_qs), false)};
    auto rule = std::make_shared<RenamingRuleAppleScript>();
    applescript::ScriptLimits limits;
    limits.maxSharedCpuTime = std::chrono::milliseconds(300);
    rule->setScriptLimits(limits);
    const HangGuard guard;

    // Appending a to c adds one element without walking its leaves, so count c is 1 and the result
    // is "x1".
    rule->setAppleScriptCode(build + u"set c to {}\nset end of c to a\nset ruleResult to \"x\" & (count c)"_qs);
    PreviewPass::run(files, {rule}, u"-"_qs);
    EXPECT_EQ(files[1]->lastRuleResults().last(), u"x1"_qs);
    EXPECT_EQ(rule->lastErrorStatus(), 0) << qPrintable(rule->lastErrorString());

    // Comparing a and b has to walk the shared lists. The 300 ms pass time stops both runs with
    // -1712, and both items keep their names.
    rule->setAppleScriptCode(build + u"if a = b then set ruleResult to \"same\""_qs);
    PreviewPass::run(files, {rule}, u"-"_qs);
    EXPECT_EQ(files[0]->lastRuleResults().last(), u"a.txt"_qs);
    EXPECT_EQ(files[1]->lastRuleResults().last(), u"b.txt"_qs);
    EXPECT_EQ(rule->lastErrorStatus(), 1);
    EXPECT_TRUE(rule->lastErrorString().contains(u"-1712"_qs)) << qPrintable(rule->lastErrorString());
}

// Endless loops running on several threads at once all stop once they have
// used the pass's time together, long before the limit of one run.
TEST(AppleScriptRule, PassTimeStopsTheRunsUnderWayOnEveryThread)
{
    RenamingRuleAppleScript rule;
    applescript::ScriptLimits limits;
    limits.maxSteps = std::numeric_limits<std::int64_t>::max();
    // The five-second limit of one run would stop each loop far later than the 200 ms shared
    // limit.
    limits.maxCpuTime = std::chrono::seconds(5);
    limits.maxSharedCpuTime = std::chrono::milliseconds(200);
    rule.setScriptLimits(limits);
    rule.setAppleScriptCode(u"repeat\nend repeat"_qs);
    const FileList files = items({u"/d/a", u"/d/b", u"/d/c", u"/d/d"});

    const HangGuard guard;
    rule.prepareForPass(files);
    // Sized up front so each thread writes only its own slot and no locking is needed.
    std::vector<QString> names(size_t(files.size()));
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < files.size(); ++i) {
        threads.emplace_back([&, i] {
            names[size_t(i)] = rule.applyRuleWithString(files[i]->resourceLastComponent(), *files[i], files);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // The pass is finished only after every thread has returned from its run.
    rule.finishPass();
    EXPECT_EQ(QStringList(names.begin(), names.end()), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}));
    EXPECT_EQ(rule.lastErrorStatus(), 1);
    EXPECT_TRUE(rule.lastErrorString().contains(kPassLimitText)) << qPrintable(rule.lastErrorString());
}
