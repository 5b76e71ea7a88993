#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillon {

class MediaInfoHelperProcess;

// What one media helper may spend on one file.
struct MediaInfoHelperLimits
{
    // The parent's watchdog for one file; the helper is killed after it.
    std::chrono::milliseconds wallTime{15000};
    // Processor time of one file inside the helper (RLIMIT_CPU).
    int cpuSeconds = 10;
    // Address space of a helper (RLIMIT_AS).
    int memoryMegabytes = 512;
};

// Media details are read by helper processes of ours ("quillon-mediainfo-
// helper") that run the library under a time and a memory limit, so that a
// file that makes the library hang, crash or allocate without bound costs
// that file's values and never the program. A few helpers are kept and
// reused; one that overruns is killed and replaced. Thread-safe.
class MediaInfoHelperPool
{
public:
    using Limits = MediaInfoHelperLimits;

    enum class Outcome {
        Read,
        NoHelper,  // the helper program is missing or does not start
        TimedOut,  // killed by the watchdog
        Failed,    // crashed, hit a limit or answered nonsense
        Cancelled, // the caller's cancel flag was set; the helper was killed
    };

    struct Answer
    {
        Outcome outcome = Outcome::NoHelper;
        // One value per query; empty unless Read.
        std::vector<std::string> values;
    };

    // The program's pool: helpers of the running executable.
    static MediaInfoHelperPool &shared();
    // The helper of the running executable (helperPathFor its folder).
    static QString defaultHelperPath();
    // "quillon-mediainfo-helper" beside a program in programFolder (the
    // build tree, or the two copied together), else in the installed
    // layout's ../libexec/quillon; the path beside when neither exists.
    static QString helperPathFor(const QString &programFolder);

    explicit MediaInfoHelperPool(QString helperPath, Limits limits = {}, int capacity = 4);
    ~MediaInfoHelperPool();
    MediaInfoHelperPool(const MediaInfoHelperPool &) = delete;
    MediaInfoHelperPool &operator=(const MediaInfoHelperPool &) = delete;

    // Reads one file. A query is "<stream kind>:<parameter>", "<stream
    // kind>@<report element>" or "inform" (MediaInfoProtocol.h; stream kinds
    // as the library numbers them: 0 general, 1 video, 2 audio). Waits at
    // most the wall-time limit once a helper is free; a set cancel flag
    // kills the busy helper at once.
    Answer read(const QString &path, const std::vector<std::string> &queries,
                const std::atomic<bool> *cancel = nullptr);

    // New settings apply to helpers started afterwards; idle helpers stop.
    void setHelperPath(const QString &path);
    QString helperPath() const;
    void setLimits(const Limits &limits);
    Limits limits() const;

    // Kills every idle helper; busy ones end with their current file.
    void stopIdleHelpers();
    // Helper processes alive now, busy or idle.
    int runningHelpers() const;

private:
    using Process = std::unique_ptr<MediaInfoHelperProcess>;

    // A helper for one request, idle or new; null when none may run or
    // none starts (outcome says which).
    Process acquire(const std::atomic<bool> *cancel, Outcome &failure);
    void release(Process process, unsigned generation);
    void retire(Process process);

    mutable std::mutex mutex_;
    std::condition_variable freed_;
    QString helperPath_;
    Limits limits_;
    const int capacity_;
    // Changed with the path or the limits; older helpers are not reused.
    unsigned generation_ = 0;
    int running_ = 0;
    std::vector<Process> idle_;
    // The missing helper is logged once per path.
    bool missingLogged_ = false;
};

} // namespace quillon
