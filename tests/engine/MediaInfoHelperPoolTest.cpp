/*
 * Tests the shared pool of helper processes that read media files for MediaInfoSession. Hostile
 * files must end as timed out or failed with one log line each, while a normal read beside them
 * still succeeds. A cancel flag must kill a busy helper. Scripted helpers that hang, exit, crash
 * or send bad answers must give empty answers and leave no helper running. A missing helper must
 * log once, and helpers are shared by threads and reused. Every test ends by checking that no
 * exited child is left unreaped.
 */
#include "engine/File.h"
#include "engine/MetadataTestSupport.h"
#include "engine/metadata/MediaInfoHelperPool.h"
#include "engine/metadata/MediaInfoReader.h"
#include "util/LogCapture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <future>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using Outcome = MediaInfoHelperPool::Outcome;

// Hang guard only: every read here is bounded far below it.
constexpr auto kHangGuard = 30s;

// No helper is left unreaped: a zombie child would be collected here.
void expectNoZombieHelpers()
{
    // With WNOHANG, waitpid returns 0 while children still run and -1 when there are none; a
    // positive pid means an exited helper was never reaped.
    int status = 0;
    EXPECT_LE(::waitpid(-1, &status, WNOHANG), 0);
}

// A future from std::async blocks in its destructor until its task ends, so a hung read would hang
// the whole run. After kHangGuard, the process leaves with _Exit instead, without running
// destructors.
template <typename T>
T waitGuarded(std::future<T> &result)
{
    if (result.wait_for(kHangGuard) != std::future_status::ready) {
        std::fprintf(stderr, "a media read did not end\n");
        std::_Exit(1);
    }
    return result.get();
}

// True as soon as any one of the five report keys is present.
bool hasMediaValues(const MetaDictionary &meta)
{
    for (const char *key : {"Format", "Codec", "Video format", "Audio format", "Duration"}) {
        if (meta.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

TEST(MediaInfoHelperPoolTest, HostileFilesCostOnlyTheirOwnValues)
{
    const QStringList hostile = {test::hostileMediaFixture("endless.mp4"), test::hostileMediaFixture("slow-18s.mp4"),
                                 test::hostileMediaFixture("alloc-3gb.mp4")};
    // A fixture lookup that came back empty means the hostile files aren't there, so the test
    // skips instead of failing.
    if (hostile.contains(QString()))
        GTEST_SKIP() << "hostile media fixtures are absent";
    test::useRegisteredDefaults();
    // The limits hold only for this scope, so later tests read with the registered defaults again.
    const test::ScopedMediaHelperLimits limits(2s, 2);
    LogCapture log;

    // All three at once, each on a helper of its own, while a normal file
    // is read beside them.
    std::vector<std::future<Outcome>> reads;
    for (const QString &path : hostile) {
        // The path is captured by value because each lambda runs on its own thread after the loop
        // variable has moved on.
        reads.push_back(std::async(std::launch::async, [path] {
            MediaInfoSession session(path);
            EXPECT_TRUE(session.reportDictionary().isEmpty()) << path.toStdString();
            EXPECT_TRUE(session.platformAttributes().isEmpty()) << path.toStdString();
            return session.outcome();
        }));
    }
    // This read runs on the test's own thread while the three hostile reads are still in flight,
    // so it shows that they don't hold up other files.
    EXPECT_EQ(MediaInfoSession(test::mediaFixture("tone.wav")).reportDictionary().value("General/Format[1]"), "Wave");
    for (auto &read : reads) {
        const Outcome outcome = waitGuarded(read);
        // Either ending is accepted, since a hostile file may hit the time limit or make its
        // helper fail.
        EXPECT_TRUE(outcome == Outcome::TimedOut || outcome == Outcome::Failed) << int(outcome);
    }
    // Exactly three error lines, one for each hostile file.
    EXPECT_EQ(log.lines().filter(QStringLiteral("ERROR: ")).size(), 3) << log.lines().join('\n').toStdString();

    // The item keeps its other metadata, and the next file reads as always.
    FilePtr item = File::fromPath(hostile.back(), false);
    // addMetaData runs under the hang guard, so a read that never ended would stop the run rather
    // than block it.
    std::future<void> added = std::async(std::launch::async, [&] { item->addMetaData(); });
    waitGuarded(added);
    ASSERT_TRUE(item->meta());
    EXPECT_FALSE(hasMediaValues(*item->meta()));
    // The name-derived value survives: "alloc-3gb.mp4" without its extension.
    EXPECT_EQ(item->meta()->value("filename (no ext)"), "alloc-3gb");

    MediaInfoSession mp3(test::mediaFixture("tagged.mp3"));
    EXPECT_EQ(mp3.outcome(), Outcome::Read);
    EXPECT_EQ(mp3.reportDictionary().value("General/Album[1]"), "Fixture Album");
    EXPECT_EQ(mp3.platformAttributes().value("kMDItemAudioSampleRate").toLongLong(), 22050);
    // Helpers ended for the hostile reads don't pile up: at most four run afterwards.
    EXPECT_LE(MediaInfoHelperPool::shared().runningHelpers(), 4);
    expectNoZombieHelpers();
}

TEST(MediaInfoHelperPoolTest, CancelKillsABusyHelperAtOnce)
{
    const QString endless = test::hostileMediaFixture("endless.mp4");
    if (endless.isEmpty())
        GTEST_SKIP() << "hostile media fixtures are absent";
    // Limits far beyond the hang guard: only the cancel can end this read.
    const test::ScopedMediaHelperLimits limits(600s, 600);
    MediaInfoHelperPool &pool = MediaInfoHelperPool::shared();
    const int before = pool.runningHelpers();

    std::atomic<bool> cancel{false};
    // The session is given the address of the flag; the read is awaited below, so the flag
    // outlives it.
    std::future<Outcome> read = std::async(std::launch::async, [&] {
        return MediaInfoSession(endless, &cancel).outcome();
    });
    // Still running after 300ms shows the read is stuck in the helper, not finished.
    ASSERT_EQ(read.wait_for(300ms), std::future_status::timeout);
    // The stuck read holds exactly one more helper than before.
    EXPECT_EQ(pool.runningHelpers(), before + 1);
    cancel = true;
    EXPECT_EQ(waitGuarded(read), Outcome::Cancelled);
    // The killed helper is gone and none has been started in its place.
    EXPECT_EQ(pool.runningHelpers(), before);
    expectNoZombieHelpers();

    // A read that starts cancelled asks no helper at all.
    EXPECT_EQ(MediaInfoSession(test::mediaFixture("tone.wav"), &cancel).outcome(), Outcome::Cancelled);
}

// Stand-ins for a helper that misbehaves, written as shell scripts.
class MisbehavingHelperTest : public ::testing::Test
{
protected:
    // Writes a "#!/bin/sh" script with the given body into the temporary folder and marks it
    // executable for the owner, so the pool can start it as its helper.
    QString script(const char *name, const QByteArray &body)
    {
        const QString path = dir_.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + '\n');
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Removed with its scripts when the test ends.
    QTemporaryDir dir_;
};

TEST_F(MisbehavingHelperTest, EveryFailureGivesNothingAndTheHelperIsReplaced)
{
    const struct
    {
        const char *name;
        QByteArray body;
        Outcome expected;
    } cases[] = {
        {"silent", "exec sleep 60", Outcome::TimedOut},
        {"exits", "exit 0", Outcome::Failed},
        {"crashes", "kill -SEGV $$", Outcome::Failed},
        // Reads the request, then announces an answer longer than allowed.
        {"oversized", "head -c 8 >/dev/null; printf '\\377\\377\\377\\377'; exec sleep 60", Outcome::Failed},
        // A short answer, then the helper ends in the middle of it.
        {"breaks-off", "head -c 8 >/dev/null; printf '\\100\\000\\000\\000abc'", Outcome::Failed},
    };
    LogCapture log;
    for (const auto &c : cases) {
        // Each case gets its own pool on its own script, so one case's dead helper can't affect
        // the next case.
        MediaInfoHelperPool pool(script(c.name, c.body), {300ms, 1, 512}, 2);
        // The second round shows the pool starts over after a failure and fails the same way, with
        // no helper kept between reads.
        for (int round = 0; round < 2; ++round) {
            const MediaInfoHelperPool::Answer answer = pool.read(test::mediaFixture("tone.wav"), {"0:Format"});
            EXPECT_EQ(answer.outcome, c.expected) << c.name;
            EXPECT_TRUE(answer.values.empty()) << c.name;
            EXPECT_EQ(pool.runningHelpers(), 0) << c.name;
        }
    }
    expectNoZombieHelpers();
}

TEST_F(MisbehavingHelperTest, MissingHelperFailsClosedWithOneLogLine)
{
    LogCapture log;
    // The path names no file in the temporary folder, so the helper can't be started.
    MediaInfoHelperPool pool(dir_.filePath("no-such-helper"));
    // Three reads, each giving NoHelper.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pool.read(test::mediaFixture("tone.wav"), {"0:Format"}).outcome, Outcome::NoHelper);
    const QStringList errors = log.lines().filter(QStringLiteral("ERROR: "));
    // Only one error line for the three reads, so the missing helper is reported once and not on
    // every read.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().startsWith(QStringLiteral("ERROR: "))) << errors.front().toStdString();
    // The line names the helper path that couldn't be started.
    EXPECT_TRUE(errors.front().contains(dir_.filePath("no-such-helper"))) << errors.front().toStdString();
}

TEST(MediaInfoHelperPoolTest, HelpersAreSharedByThreadsAndReused)
{
    // Same helper program as the shared pool, default limits, at most three helpers.
    MediaInfoHelperPool pool(MediaInfoHelperPool::shared().helperPath(), {}, 3);
    // An empty string in the table below marks a query the file has no value for, such as an album
    // for the WAV file.
    const std::vector<std::string> queries = {"2:SamplingRate", "0:Album", "1:Width", "2@Sampling_rate", "1@Width"};
    const struct
    {
        const char *file;
        std::vector<std::string> values;
    } expected[] = {
        {"tone.wav", {"8000", "", "", "8 000 Hz", ""}},
        {"tagged.mp3", {"22050", "Fixture Album", "", "22.05 kHz", ""}},
        {"clip.mp4", {"22050", "", "64", "22.05 kHz", "64 pixels"}},
    };
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    // Six threads make ten reads each, 60 in all. With (t + i) % 3, different threads read
    // different files at the same moment.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                const auto &e = expected[(t + i) % 3];
                const MediaInfoHelperPool::Answer a = pool.read(test::mediaFixture(e.file), queries);
                // A wrong value or outcome is only counted here, and the total is checked after
                // the join.
                if (a.outcome != Outcome::Read || a.values != e.values)
                    ++mismatches;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
    // Never more helpers than the pool's size, and they stay for the next reads.
    EXPECT_GE(pool.runningHelpers(), 1);
    EXPECT_LE(pool.runningHelpers(), 3);
    // No read is running now, so every helper is idle and gets stopped.
    pool.stopIdleHelpers();
    EXPECT_EQ(pool.runningHelpers(), 0);
    expectNoZombieHelpers();
}

} // namespace
} // namespace quillon
