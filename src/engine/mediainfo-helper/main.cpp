// quillon-mediainfo-helper: reads media details with libmediainfo for the
// program, one file per request, in a process of its own, so that a file
// that makes the library hang, crash or allocate without bound costs only
// this process. The program kills it when it overruns its time.
//
// Usage: quillon-mediainfo-helper [--cpu-seconds N] [--memory-mb N]
// Requests arrive on standard input and answers leave on standard output
// (one socket); see engine/metadata/MediaInfoProtocol.h.

#include "engine/mediainfo-helper/ReportElements.h"
#include "engine/metadata/MediaInfoProtocol.h"

#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <MediaInfoDLL/MediaInfoDLL_Static.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace protocol = quillon::mediainfo_protocol;

bool readExactly(int fd, char *buffer, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, const std::string &bytes)
{
    const char *data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

long numberArgument(int argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::strtol(argv[i + 1], nullptr, 10);
    }
    return 0;
}

// The CPU limit counts the whole life of the process: each request gets
// its own budget on top of what earlier requests used.
void limitCpuForNextRequest(long seconds)
{
    if (seconds <= 0)
        return;
    rusage usage{};
    rlimit limit{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0 || ::getrlimit(RLIMIT_CPU, &limit) != 0)
        return;
    rlim_t soft = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1 + seconds);
    if (limit.rlim_max != RLIM_INFINITY && soft > limit.rlim_max)
        soft = limit.rlim_max;
    limit.rlim_cur = soft;
    ::setrlimit(RLIMIT_CPU, &limit);
}

std::string copyOf(const char *text)
{
    return text ? std::string(text) : std::string();
}

// One answer per query of the request, on a fresh handle. The report is
// built only when a query asks for it whole.
std::vector<std::string> readMedia(const std::string &path, const std::vector<std::string> &request)
{
    static quillon::mediainfo_helper::ReportElements elements;
    const std::size_t queries = request.size() - 1;
    std::vector<std::string> answer(queries);
    void *handle = MediaInfoA_New();
    if (!handle)
        return answer;
    MediaInfoA_Option(handle, "Internet", "No");
    MediaInfoA_Open(handle, path.c_str());
    // Report elements are read together, one pass per stream kind.
    std::vector<std::vector<std::string>> names(MediaInfo_Stream_Max);
    std::vector<std::vector<std::size_t>> slots(MediaInfo_Stream_Max);
    for (std::size_t i = 0; i < queries; ++i) {
        const std::string &query = request[i + 1];
        if (query == protocol::kWholeReport) {
            MediaInfoA_Option(handle, "Output", "OLDXML");
            // The library reuses its answer buffer: copy each answer at once.
            answer[i] = copyOf(MediaInfoA_Inform(handle, 0));
            continue;
        }
        const std::size_t separator = query.find_first_of(":@");
        if (separator == std::string::npos)
            continue;
        const long stream = std::strtol(query.c_str(), nullptr, 10);
        if (stream < 0 || stream >= long(MediaInfo_Stream_Max))
            continue;
        const std::string name = query.substr(separator + 1);
        if (query[separator] == '@') {
            names[std::size_t(stream)].push_back(name);
            slots[std::size_t(stream)].push_back(i);
            continue;
        }
        answer[i] = copyOf(MediaInfoA_Get(handle, static_cast<MediaInfo_stream_C>(stream), 0, name.c_str(),
                                          MediaInfo_Info_Text, MediaInfo_Info_Name));
    }
    for (int stream = 0; stream < int(MediaInfo_Stream_Max); ++stream) {
        if (names[std::size_t(stream)].empty())
            continue;
        std::vector<std::string> texts = elements.read(handle, stream, names[std::size_t(stream)]);
        for (std::size_t n = 0; n < texts.size(); ++n)
            answer[slots[std::size_t(stream)][n]] = std::move(texts[n]);
    }
    MediaInfoA_Delete(handle);
    return answer;
}

int serve(int in, int out, long cpuSeconds)
{
    std::vector<std::string> request;
    for (;;) {
        char header[4];
        if (!readExactly(in, header, sizeof header))
            return 0; // the program closed its end
        const std::uint32_t length = protocol::readLength(header);
        if (length > protocol::kMaxRequestBytes)
            return 2;
        std::string payload(length, '\0');
        if (!readExactly(in, payload.data(), length) || !protocol::splitFields(payload, request) || request.empty())
            return 2;
        limitCpuForNextRequest(cpuSeconds);
        if (!writeAll(out, protocol::frame(readMedia(request[0], request))))
            return 0;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The library opens non-ASCII paths only under a UTF-8 character type.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");

    // A killed or crashing helper leaves no core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const long memoryMb = numberArgument(argc, argv, "--memory-mb");
    if (memoryMb > 0) {
        const rlim_t bytes = rlim_t(memoryMb) << 20;
        const rlimit memory{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &memory);
    }

    // An allocation refused under the memory limit ends the helper at once:
    // the library would carry on with a half-read file in a process whose
    // state nobody can vouch for. The program answers nothing for the file.
    std::set_new_handler([] { ::_exit(4); });

    // The protocol gets private descriptors; whatever the library might
    // print goes to the standard error instead of into an answer.
    const int in = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (in < 0 || out < 0)
        return 2;
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0)
        ::dup2(null, STDIN_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);

    try {
        return serve(in, out, numberArgument(argc, argv, "--cpu-seconds"));
    } catch (...) {
        // Nothing may escape; the program replaces a helper that ends.
        return 3;
    }
}
