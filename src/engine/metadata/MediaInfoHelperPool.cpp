/*
 * Keeps a bounded set of helper processes that read media details, lends one to each read and
 * takes it back afterwards. read frames the file name and queries. acquire takes an idle helper,
 * or starts one while running_ is below capacity_, and otherwise waits on freed_. After the
 * exchange, release returns the helper to idle_ or retire drops it. Settings changes bump
 * generation_, so helpers started under older settings are retired instead of reused. All shared
 * state sits under mutex_, while process start, exchange and destruction happen outside it.
 */
#include "engine/metadata/MediaInfoHelperPool.h"

#include "engine/metadata/MediaInfoHelperProcess.h"
#include "engine/metadata/MediaInfoProtocol.h"
#include "platform/FileNameCodec.h"

#include <QDebug>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <climits>
#include <sys/stat.h>

#include <unistd.h>

namespace quillon {

namespace {

// Waits on freed_ are sliced so a cancel flag is seen within about 10 ms even when nobody
// notifies.
constexpr std::chrono::milliseconds kWaitSlice{10};

void logError(const QString &message)
{
    qWarning().noquote() << QStringLiteral("ERROR: ") + message;
}

} // namespace

MediaInfoHelperPool &MediaInfoHelperPool::shared()
{
    // Adding reads on two threads per core: each of them has a file in flight.
    static MediaInfoHelperPool pool(defaultHelperPath(), {}, std::max(4, 2 * QThread::idealThreadCount()));
    return pool;
}

QString MediaInfoHelperPool::defaultHelperPath()
{
    char buffer[PATH_MAX];
    // readlink adds no zero byte, so exactly n bytes are taken; on failure the bare program name
    // is answered.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return QStringLiteral("quillon-mediainfo-helper");
    QByteArray folder(buffer, n);
    // Keeps the folder with its trailing slash.
    folder.truncate(folder.lastIndexOf('/') + 1);
    return helperPathFor(fileNameDecode(folder));
}

QString MediaInfoHelperPool::helperPathFor(const QString &programFolder)
{
    const QDir folder(programFolder);
    const QString beside = folder.filePath(QStringLiteral("quillon-mediainfo-helper"));
    const QString installed = QDir::cleanPath(folder.filePath(QStringLiteral("../libexec/quillon/quillon-mediainfo-helper")));
    // The helper beside the program wins over the installed one, and a candidate must be a regular
    // file this process may execute. When neither qualifies, the path beside the program is
    // answered, and a later start failure logs that path.
    for (const QString &candidate : {beside, installed}) {
        // By the path's bytes, as the program is started.
        struct stat st;
        const QByteArray native = fileNameEncode(candidate);
        if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.constData(), X_OK) == 0)
            return candidate;
    }
    return beside;
}

MediaInfoHelperPool::MediaInfoHelperPool(QString helperPath, Limits limits, int capacity)
    : helperPath_(std::move(helperPath)), limits_(limits), capacity_(capacity > 0 ? capacity : 1)
{
}

MediaInfoHelperPool::~MediaInfoHelperPool()
{
    // Only idle helpers are held by the pool; helpers out on a read are dropped by their read.
    stopIdleHelpers();
}

void MediaInfoHelperPool::setHelperPath(const QString &path)
{
    {
        std::lock_guard lock(mutex_);
        helperPath_ = path;
        // A new path may start where the old one failed, so its failure is logged once again.
        missingLogged_ = false;
        ++generation_;
    }
    // Helpers started with the old settings are dropped now if idle, and on release if busy.
    stopIdleHelpers();
}

QString MediaInfoHelperPool::helperPath() const
{
    std::lock_guard lock(mutex_);
    return helperPath_;
}

void MediaInfoHelperPool::setLimits(const Limits &limits)
{
    {
        std::lock_guard lock(mutex_);
        limits_ = limits;
        ++generation_;
    }
    stopIdleHelpers();
}

MediaInfoHelperPool::Limits MediaInfoHelperPool::limits() const
{
    std::lock_guard lock(mutex_);
    return limits_;
}

void MediaInfoHelperPool::stopIdleHelpers()
{
    std::vector<Process> stopping;
    {
        std::lock_guard lock(mutex_);
        // Idle helpers are taken out under the lock and destroyed after it, so other threads are
        // not blocked while the processes end; running_ drops by their number.
        stopping.swap(idle_);
        running_ -= int(stopping.size());
    }
    stopping.clear();
    // Every freed slot may let a waiter start a helper, hence notify_all.
    freed_.notify_all();
}

int MediaInfoHelperPool::runningHelpers() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void MediaInfoHelperPool::retire(Process process)
{
    // Destroys the process first, then frees its slot and wakes one waiter in acquire.
    process.reset();
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    freed_.notify_one();
}

void MediaInfoHelperPool::release(Process process, unsigned generation)
{
    {
        std::lock_guard lock(mutex_);
        // A helper goes back to idle_ only when the settings have not changed since read took
        // generation. If setLimits runs between taking generation 3 and release, generation_
        // becomes 4 and the helper is retired.
        if (generation == generation_) {
            idle_.push_back(std::move(process));
            freed_.notify_one();
            return;
        }
    }
    retire(std::move(process));
}

MediaInfoHelperPool::Process MediaInfoHelperPool::acquire(const std::atomic<bool> *cancel, Outcome &failure)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Checked on every turn, including after each wait slice.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            failure = Outcome::Cancelled;
            return nullptr;
        }
        if (!idle_.empty()) {
            Process process = std::move(idle_.back());
            idle_.pop_back();
            // Idle helpers are taken last-in first-out; one that ended while idle costs its slot,
            // and the loop tries again.
            if (process->isIdleAndAlive())
                return process;
            // Ended while idle (killed from outside): replace it.
            lock.unlock();
            retire(std::move(process));
            lock.lock();
            continue;
        }
        if (running_ < capacity_) {
            // The slot is reserved before the lock is released, so concurrent acquirers never
            // start more than capacity_ helpers. Path and limits are copied so the start can run
            // outside the lock.
            ++running_;
            const QByteArray program = fileNameEncode(helperPath_);
            const Limits limits = limits_;
            lock.unlock();
            Process process = MediaInfoHelperProcess::start(program, limits.cpuSeconds, limits.memoryMegabytes);
            if (process)
                return process;
            lock.lock();
            // A failed start gives the slot back and wakes one waiter; the error is logged only
            // once, until setHelperPath resets missingLogged_.
            --running_;
            freed_.notify_one();
            if (!missingLogged_) {
                missingLogged_ = true;
                logError(QStringLiteral("media details are not read: the helper program \"%1\" does not start")
                             .arg(helperPath_));
            }
            failure = Outcome::NoHelper;
            return nullptr;
        }
        // Wakes on release, retire or stop, or after the slice, and rechecks everything.
        freed_.wait_for(lock, kWaitSlice);
    }
}

MediaInfoHelperPool::Answer MediaInfoHelperPool::read(const QString &path, const std::vector<std::string> &queries,
                                                      const std::atomic<bool> *cancel)
{
    Answer answer;
    std::vector<std::string> fields;
    fields.reserve(queries.size() + 1);
    // The first field is the file name's bytes, followed by the queries; a valid answer has one
    // field per query.
    fields.push_back(fileNameEncode(path).toStdString());
    fields.insert(fields.end(), queries.begin(), queries.end());
    const std::string request = mediainfo_protocol::frame(fields);
    // An oversize request fails before any helper is taken.
    if (request.size() > mediainfo_protocol::kMaxRequestBytes + 4) {
        answer.outcome = Outcome::Failed;
        return answer;
    }

    unsigned generation = 0;
    std::chrono::milliseconds wallTime{};
    Outcome failure = Outcome::NoHelper;
    {
        std::lock_guard lock(mutex_);
        // generation and wallTime are taken together under the lock. A helper started after a
        // settings change in between is retired on return, since its generation no longer matches.
        generation = generation_;
        wallTime = limits_.wallTime;
    }
    Process process = acquire(cancel, failure);
    if (!process) {
        answer.outcome = failure;
        return answer;
    }

    std::string payload;
    const auto deadline = std::chrono::steady_clock::now() + wallTime;
    const MediaInfoHelperProcess::Outcome exchanged = process->exchange(request, payload, deadline, cancel);
    // Only an answered exchange that splits into exactly one field per query counts; fields is
    // reused to hold the answer.
    if (exchanged == MediaInfoHelperProcess::Outcome::Answered && mediainfo_protocol::splitFields(payload, fields)
        && fields.size() == queries.size()) {
        release(std::move(process), generation);
        answer.outcome = Outcome::Read;
        answer.values = std::move(fields);
        return answer;
    }

    // Any other result retires the helper rather than returning it to idle_; time-outs and
    // failures are logged, cancellations are not.
    retire(std::move(process));
    switch (exchanged) {
    case MediaInfoHelperProcess::Outcome::Cancelled:
        answer.outcome = Outcome::Cancelled;
        break;
    case MediaInfoHelperProcess::Outcome::TimedOut:
        answer.outcome = Outcome::TimedOut;
        logError(QStringLiteral("media details of \"%1\" are not read: the reader took longer than %2 ms")
                     .arg(path)
                     .arg(wallTime.count()));
        break;
    default:
        answer.outcome = Outcome::Failed;
        logError(QStringLiteral("media details of \"%1\" are not read: the reader failed or ran out of its limits")
                     .arg(path));
        break;
    }
    return answer;
}

} // namespace quillon
