#pragma once

#include <QHash>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

// Stand-in for tests: a folder whose file system ignores letter case, which
// a test's temporary folder cannot be.
struct PathExistenceHooks
{
    // Answers in place of stat() for the existence of one path.
    std::function<bool(const QString &path)> exists;
};

// Existence tests for one preview pass. A folder that many tested paths share
// is listed once and answered from the listing (with a stat only for symbolic
// links and entries of unknown type); other paths get a stat each, and so
// does every path in a folder that matches names ignoring case (FAT, exFAT,
// HFS+, SMB shares, case-folding ext4 and f2fs folders, or any folder where
// another spelling of a listed name turns out to exist). Every new
// instance looks at the disk afresh. Once every folder has been made and its
// names announced, exists() may be called from several threads at once; a
// thread that finds a folder being listed by another stats instead of waiting.
class PathExistence
{
public:
    // Folders with at least this many tested names are listed.
    static constexpr int kListingThreshold = 32;

    class Folder;

    // The folder's handle, made on first use.
    Folder *folder(const QString &path);
    static const QString &path(const Folder *folder);
    // Announces that `names` more names in the folder will be tested.
    void addExpectedNames(Folder *folder, int names);

    // Whether something exists at `path` (the folder's path joined with
    // `name`), following symbolic links. A listing is searched by name hash:
    // with `confirmHit` a hit is checked on the disk, so the answer is exact;
    // without, a hash collision (about one in 2^63 per name) may say that a
    // vanished name still exists.
    bool exists(Folder *folder, const QString &name, const QString &path, bool confirmHit);

    // Device and inode of what the path names (following links), if anything.
    struct Identity
    {
        dev_t device;
        ino_t inode;
        bool operator==(const Identity &) const = default;
    };
    static std::optional<Identity> identity(const QString &path);

    static void setHooksForTesting(const PathExistenceHooks *hooks);

    PathExistence();
    ~PathExistence();
    PathExistence(const PathExistence &) = delete;
    PathExistence &operator=(const PathExistence &) = delete;

private:
    QHash<QString, Folder *> folders_;
    std::vector<std::unique_ptr<Folder>> owned_;
};

} // namespace quillon
