#pragma once

#include <QString>

// Low-level tree operations behind KVFileUtil. They do no permission checks
// of their own: callers decide what may be touched.
namespace quillon::filetree {

// Removes the item `name` inside the open folder `dirFd` and, for a folder,
// everything below it. Links are removed as links and never followed.
// Returns 0 or the errno of the first failure.
int removeAt(int dirFd, const QString &name);
// The same for a full path: its parent is opened and the last component removed.
int removePath(const QString &path);

// Copies a file, a link (as a link) or a folder tree to `destination`, which
// must not exist. The source may be a Qt resource path. Returns 0 or an errno.
int copyTree(const QString &source, const QString &destination);

// Creates a new folder with a unique name "<prefix>XXXXXX" and mode 0700;
// returns its path or a null string.
QString makeUniqueFolder(const QString &prefix);

// True when something (a dangling link included) is at the path.
bool entryExists(const QString &path);

QString errorText(int error);

} // namespace quillon::filetree
