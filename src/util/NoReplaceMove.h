#pragma once

#include <QByteArray>

namespace quillon {

// Moves (renames) one item without ever replacing what is at the
// destination: 0 on success, else the errno value (EEXIST when the
// destination is taken). Uses renameat2 with RENAME_NOREPLACE and, where a
// file system does not support that flag, moveNoReplaceWithoutFlag.
int moveNoReplace(const QByteArray &from, const QByteArray &to);

// The same without the flag: a file is hard-linked to the destination and
// then unlinked (or, where the file system has no hard links, the
// destination name is reserved with an exclusive create first); a folder
// reserves the destination with mkdir. rename then replaces at most its own
// empty placeholder, never an item of someone else.
int moveNoReplaceWithoutFlag(const QByteArray &from, const QByteArray &to);

} // namespace quillon
