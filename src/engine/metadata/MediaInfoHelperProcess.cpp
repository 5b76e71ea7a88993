/*
 * Runs one media helper as a child process joined to the parent by a Unix socket pair, and carries
 * one request and its answer per exchange over the parent's non-blocking end. start spawns the
 * helper with its stdin and stdout both on the child's end. exchange writes the request frame,
 * then reads a 4-byte length and that many payload bytes. Every wait goes through waitFor, which
 * polls in short slices so that both the deadline and the cancel flag are honoured. Destroying the
 * object closes the socket and kills and reaps the child.
 */
#include "engine/metadata/MediaInfoHelperProcess.h"

#include "engine/metadata/MediaInfoProtocol.h"

#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace quillon {

namespace {

// How often a wait looks at the cancel flag.
constexpr std::chrono::milliseconds kCancelSlice{10};

} // namespace

std::unique_ptr<MediaInfoHelperProcess> MediaInfoHelperProcess::start(const QByteArray &program, int cpuSeconds,
                                                                      int memoryMegabytes)
{
    int ends[2];
    // CLOEXEC keeps both ends out of any other program the process spawns; the copies that adddup2
    // puts on stdin and stdout do not carry that flag, so the helper still has them after exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return nullptr;
    const int parentEnd = ends[0];
    const int childEnd = ends[1];

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, childEnd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, childEnd, STDOUT_FILENO);
    // The helper starts with no signal blocked or ignored, whatever the
    // spawning thread had.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::string cpu = std::to_string(cpuSeconds);
    const std::string memory = std::to_string(memoryMegabytes);
    // The limits travel as arguments: 10 and 512 give "--cpu-seconds 10 --memory-mb 512". argv
    // points into cpu and memory, so they must live until posix_spawn returns.
    char *const argv[] = {const_cast<char *>(program.constData()), const_cast<char *>("--cpu-seconds"),
                          const_cast<char *>(cpu.c_str()),         const_cast<char *>("--memory-mb"),
                          const_cast<char *>(memory.c_str()),      nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
    // The parent closes its copy of the child's end right after spawning, so once the helper exits
    // no one else holds that end and the parent sees end of file or a hang-up.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(childEnd);
    if (spawned != 0) {
        ::close(parentEnd);
        return nullptr;
    }
    ::fcntl(parentEnd, F_SETFL, ::fcntl(parentEnd, F_GETFL) | O_NONBLOCK);
    // From here on send and recv return EAGAIN instead of blocking, so every wait runs under
    // waitFor's deadline.
    return std::unique_ptr<MediaInfoHelperProcess>(new MediaInfoHelperProcess(pid, parentEnd));
}

MediaInfoHelperProcess::~MediaInfoHelperProcess()
{
    ::close(socket_);
    // The pid stays ours until it is reaped, so this kill cannot reach
    // another process even when the helper has already ended.
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool MediaInfoHelperProcess::isIdleAndAlive() const
{
    pollfd fd{socket_, POLLIN, 0};
    // poll reports a hang-up whatever events were asked for, so 0 means nothing to read and no
    // hang-up; an error from poll also counts as not alive.
    return ::poll(&fd, 1, 0) == 0;
}

MediaInfoHelperProcess::Outcome MediaInfoHelperProcess::waitFor(short events,
                                                                std::chrono::steady_clock::time_point deadline,
                                                                const std::atomic<bool> *cancel)
{
    using namespace std::chrono;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return Outcome::Cancelled;
        const auto now = steady_clock::now();
        if (now >= deadline)
            return Outcome::TimedOut;
        // One millisecond is added because the cast truncates: 37.6 ms left becomes a 38 ms poll,
        // which cannot wake before the deadline. With a cancel flag the wait is cut into 10 ms
        // slices, and the flag is checked before each one.
        auto slice = duration_cast<milliseconds>(deadline - now) + milliseconds(1);
        if (cancel && slice > kCancelSlice)
            slice = kCancelSlice;
        pollfd fd{socket_, events, 0};
        const int ready = ::poll(&fd, 1, int(slice.count()));
        if (ready < 0 && errno != EINTR)
            return Outcome::Died;
        if (ready > 0) {
            // Readable data is taken even when the helper has hung up after it.
            if (fd.revents & events)
                return Outcome::Answered;
            // Ready without the asked event means poll reported only an error or a hang-up.
            return Outcome::Died;
        }
    }
}

MediaInfoHelperProcess::Outcome MediaInfoHelperProcess::readExactly(char *buffer, std::size_t size,
                                                                    std::chrono::steady_clock::time_point deadline,
                                                                    const std::atomic<bool> *cancel)
{
    while (size > 0) {
        // recv is tried before any wait, so bytes already buffered are taken without polling.
        const ssize_t n = ::recv(socket_, buffer, size, 0);
        if (n > 0) {
            buffer += n;
            size -= std::size_t(n);
            continue;
        }
        // Zero means the helper shut its end before the whole field arrived.
        if (n == 0)
            return Outcome::Died;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Outcome::Died;
        if (const Outcome waited = waitFor(POLLIN, deadline, cancel); waited != Outcome::Answered)
            return waited;
    }
    return Outcome::Answered;
}

MediaInfoHelperProcess::Outcome MediaInfoHelperProcess::exchange(const std::string &request, std::string &answer,
                                                                 std::chrono::steady_clock::time_point deadline,
                                                                 const std::atomic<bool> *cancel)
{
    answer.clear();
    const char *data = request.data();
    std::size_t left = request.size();
    while (left > 0) {
        // MSG_NOSIGNAL: a helper that has died gives EPIPE, not SIGPIPE.
        const ssize_t n = ::send(socket_, data, left, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            left -= std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full socket buffer waits for room under the same deadline and cancel flag as the
        // answer.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const Outcome waited = waitFor(POLLOUT, deadline, cancel); waited != Outcome::Answered)
                return waited;
            continue;
        }
        return Outcome::Died;
    }

    char header[4];
    if (const Outcome read = readExactly(header, sizeof header, deadline, cancel); read != Outcome::Answered)
        return read;
    // Bytes 10 00 00 00 give a 16-byte payload. A length of 0 reads nothing and yields an empty
    // answer.
    const std::uint32_t length = mediainfo_protocol::readLength(header);
    // Checked before resize, so a bogus header cannot make the parent allocate up to 4 GiB.
    if (length > mediainfo_protocol::kMaxAnswerBytes)
        return Outcome::Malformed;
    answer.resize(length);
    return readExactly(answer.data(), length, deadline, cancel);
}

} // namespace quillon
