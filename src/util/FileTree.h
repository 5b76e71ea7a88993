#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// Low-level tree operations behind KVFileUtil. They do no permission checks
// of their own: callers decide what may be touched.
namespace quillon::filetree {

// Opens the folder at `relative` below the open folder `rootFd`, never
// leaving it and refusing a link at every step: openat2 with RESOLVE_BENEATH
// and RESOLVE_NO_SYMLINKS where the kernel has it, one O_NOFOLLOW open per
// component otherwise. An empty path opens the root folder again. Returns
// the new descriptor or -errno: -ELOOP for a link on the way, -EXDEV for an
// absolute path or a "." or ".." component.
int openFolderBeneath(int rootFd, const QString &relative);
// Makes openFolderBeneath walk one component at a time, as on kernels
// without openat2.
void setPerComponentWalkForTesting(bool perComponent);

// Removes the item `name` inside the open folder `dirFd` and, for a folder,
// everything below it. Links are removed as links and never followed. Two
// descriptors are open at most, however deep the tree. Returns 0 or the
// errno of the first failure.
int removeAt(int dirFd, const QByteArray &name);

// Copies a file, a link (as a link) or a folder tree to `name` inside the
// open folder `dirFd`; nothing may be at that name. The source may be a Qt
// resource path. Returns 0 or an errno. On a file system that keeps no
// permissions the copies keep the modes it gives them.
int copyTreeAt(const QString &source, int dirFd, const QByteArray &name);
// Stands in for fchmod (answering 0 or an errno) in the copies, so tests
// can play such a file system; nullptr restores the system's.
using ModeCall = int (*)(int fd, mode_t mode);
void setModeCallForTesting(ModeCall call);

// Creates a new folder "<prefix><6 letters and digits>" with mode 0700 in
// the open folder `dirFd`; returns its name or an empty array.
QByteArray makeUniqueFolderAt(int dirFd, const QByteArray &prefix);

// Fills `names` with the names in the folder at the path but "." and "..",
// in the order the folder hands them out, reached by the path's bytes.
// Returns 0, or an errno and `names` left as it was when the folder cannot
// be opened or read to its end.
int folderNames(const QString &path, std::vector<QByteArray> &names);

// Calls `visit` with the name, the path and the lstat of each entry of the
// folder at the path whose name does not start with ".", in the order the
// folder hands them out; an entry that cannot be stat'ed is passed over.
// Returns folderNames' answer; nothing is visited when it is not 0.
using EntryVisit = std::function<void(const QString &name, const QString &path, const struct stat &st)>;
int forEachVisibleEntry(const QString &folderPath, const EntryVisit &visit);

// The path with every link and "." or ".." resolved, by its bytes; empty
// when nothing is there.
QString canonicalPath(const QString &path);

// Creates the folder and its missing parents by the path's bytes. Returns 0
// when a folder is there afterwards, else an errno.
int makePath(const QString &path);

// Writes the data to a new file beside the path and puts it at the path's
// name once complete, by the path's bytes; whatever was at the name (a
// link included, as a link) is replaced, and a file replaced keeps its
// permissions. Returns 0 or an errno; on failure the name is untouched.
int writeFileAtomically(const QString &path, const QByteArray &data);
// The same with the content written by `write` to the new file's descriptor,
// which answers 0 or an errno.
int writeFileAtomicallyWith(const QString &path, const std::function<int(int fd)> &write);

// True for a path into Qt's resources (":/..."), which only Qt's file
// classes reach; every other path is reached by its bytes.
bool isResourcePath(const QString &path);

// True when something (a dangling link included) is at the path.
bool entryExists(const QString &path);

QString errorText(int error);

} // namespace quillon::filetree
