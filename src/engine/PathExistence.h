#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <sys/types.h>

#include <optional>

namespace quillon {

// Existence tests for one preview pass. A folder that many tested paths share
// is listed once and answered from the listing (with a stat only for symbolic
// links and entries of unknown type); other paths get a stat each. Every new
// instance looks at the disk afresh.
class PathExistence
{
public:
    // Folders with at least this many tested names are listed.
    static constexpr int kListingThreshold = 32;

    // Announces the folders the pass will ask about, with how many names in each.
    void expectFolder(const QString &folder, int names);

    // Whether something exists at the path, following symbolic links.
    bool exists(const QString &path);

    // Device and inode of what the path names (following links), if anything.
    struct Identity
    {
        dev_t device;
        ino_t inode;
        bool operator==(const Identity &) const = default;
    };
    static std::optional<Identity> identity(const QString &path);

private:
    struct Listing
    {
        bool valid = false;
        // Encoded name to whether the entry needs a stat (link or unknown type).
        QHash<QByteArray, bool> entries;
    };

    const Listing *listingFor(const QString &folder);
    static bool statExists(const QByteArray &encodedPath);

    QHash<QString, int> expected_;
    QHash<QString, Listing> listings_;
};

} // namespace quillon
