#pragma once

#include "util/NoReplaceMove.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillon::testing {

// The move calls of a FUSE vfat mount: no hard links, no rename onto a
// folder (EPERM, even onto an empty one), and a plain rename of a folder
// that loses everything inside it.
inline NoReplaceMoveCalls vfatMoveCalls()
{
    NoReplaceMoveCalls calls = NoReplaceMoveCalls::system();
    const auto realRename = calls.rename;
    calls.link = [](int, const char *, int, const char *) { return EPERM; };
    calls.rename = [realRename](int fromDir, const char *from, int toDir, const char *to) {
        struct stat target, source;
        if (::fstatat(toDir, to, &target, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(target.st_mode))
            return EPERM;
        if (::fstatat(fromDir, from, &source, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(source.st_mode)) {
            // The files of the folder's first level are enough to show the loss.
            const int folder = ::openat(fromDir, from, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            DIR *listing = folder >= 0 ? ::fdopendir(folder) : nullptr;
            if (!listing && folder >= 0)
                ::close(folder);
            if (listing) {
                std::vector<std::string> names;
                while (const dirent *entry = ::readdir(listing))
                    names.emplace_back(entry->d_name);
                for (const std::string &name : names)
                    ::unlinkat(folder, name.c_str(), 0);
                ::closedir(listing);
            }
        }
        return realRename(fromDir, from, toDir, to);
    };
    return calls;
}

} // namespace quillon::testing
