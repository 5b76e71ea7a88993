#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include <sys/types.h>

namespace quillon {

// One running media helper and the parent's end of its socket. Used by one
// thread at a time; the process is killed and reaped with the object.
class MediaInfoHelperProcess
{
public:
    enum class Outcome {
        Answered,
        TimedOut,  // no answer before the deadline
        Died,      // the helper ended or broke off its answer
        Cancelled, // the caller's cancel flag was set
        Malformed, // an answer longer than any real report
    };

    // Starts the helper program with its limits; null when it cannot start.
    static std::unique_ptr<MediaInfoHelperProcess> start(const QByteArray &program, int cpuSeconds,
                                                         int memoryMegabytes);

    ~MediaInfoHelperProcess();
    MediaInfoHelperProcess(const MediaInfoHelperProcess &) = delete;
    MediaInfoHelperProcess &operator=(const MediaInfoHelperProcess &) = delete;

    // Sends one request frame and waits for the answer's payload until the
    // deadline, checking cancel every few milliseconds. Anything but
    // Answered leaves the helper unusable: destroy it.
    Outcome exchange(const std::string &request, std::string &answer,
                     std::chrono::steady_clock::time_point deadline, const std::atomic<bool> *cancel);

    // An idle helper has nothing to say; anything readable or a hang-up
    // means it has ended.
    bool isIdleAndAlive() const;

private:
    MediaInfoHelperProcess(pid_t pid, int socket) : pid_(pid), socket_(socket) {}

    // Waits until the socket is ready for events or the wait must end.
    Outcome waitFor(short events, std::chrono::steady_clock::time_point deadline,
                    const std::atomic<bool> *cancel);
    Outcome readExactly(char *buffer, std::size_t size, std::chrono::steady_clock::time_point deadline,
                        const std::atomic<bool> *cancel);

    pid_t pid_;
    int socket_;
};

} // namespace quillon
