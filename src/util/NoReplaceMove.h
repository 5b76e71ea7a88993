#pragma once

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace quillon {

// Moves (renames) one item without ever replacing what is at the
// destination: 0 on success, else the errno value (EEXIST when the
// destination is taken). Uses renameat2 with RENAME_NOREPLACE and, where a
// file system does not support that flag, moveNoReplaceWithoutFlag.
int moveNoReplace(const QByteArray &from, const QByteArray &to);
// The same with each name relative to an open folder (or AT_FDCWD).
int moveNoReplaceAt(int fromDir, const QByteArray &from, int toDir, const QByteArray &to);

// The calls the fallback makes that a file system may refuse, and the looks
// it takes at names; tests stand in for such file systems and for other
// processes that change the names in between. Each returns 0 or an errno
// value; open returns the new descriptor or minus the errno value.
struct NoReplaceMoveCalls
{
    std::function<int(int fromDir, const char *from, int toDir, const char *to)> rename;
    std::function<int(int fromDir, const char *from, int toDir, const char *to)> link;
    std::function<int(int dir, const char *name, int flags, mode_t mode)> open;
    // The item at the name itself, a link not followed.
    std::function<int(int dir, const char *name, struct stat &st)> stat;

    static const NoReplaceMoveCalls &system();
};

// The answer for a folder that the file system will not move onto its
// placeholder. The folder stays where it is: a plain rename is all that is
// left, and on some file systems (a FUSE vfat mount) that drops everything
// inside the folder.
inline constexpr int kFolderMoveUnsafe = EOPNOTSUPP;

// The same without the flag: a file is hard-linked to the destination and
// then unlinked, once the old name is seen to still hold the linked file
// (or, where the file system has no hard links, the destination name is
// reserved with an exclusive create first); a folder reserves the
// destination with mkdir. rename then replaces at most its own empty
// placeholder, and a placeholder is deleted again only while it is still
// the one made here. ESTALE: another item took the old name meanwhile.
int moveNoReplaceWithoutFlag(const QByteArray &from, const QByteArray &to,
                             const NoReplaceMoveCalls &calls = NoReplaceMoveCalls::system());
int moveNoReplaceWithoutFlagAt(int fromDir, const QByteArray &from, int toDir, const QByteArray &to,
                               const NoReplaceMoveCalls &calls = NoReplaceMoveCalls::system());

} // namespace quillon
