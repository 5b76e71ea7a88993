#include "engine/PathExistence.h"

#include "platform/PathUtil.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace quillon {

void PathExistence::expectFolder(const QString &folder, int names)
{
    expected_[folder] += names;
}

bool PathExistence::statExists(const QByteArray &encodedPath)
{
    struct stat st;
    return ::stat(encodedPath.constData(), &st) == 0;
}

const PathExistence::Listing *PathExistence::listingFor(const QString &folder)
{
    auto it = listings_.find(folder);
    if (it != listings_.end())
        return it->valid ? &*it : nullptr;

    Listing listing;
    const QByteArray encoded = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (DIR *dir = ::opendir(encoded.constData())) {
        listing.valid = true;
        listing.entries.reserve(expected_.value(folder) * 2);
        while (dirent *entry = ::readdir(dir)) {
            const bool needsStat = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
            listing.entries.insert(QByteArray(entry->d_name), needsStat);
        }
        ::closedir(dir);
    }
    it = listings_.insert(folder, std::move(listing));
    return it->valid ? &*it : nullptr;
}

bool PathExistence::exists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray encodedPath = QFile::encodeName(path);
    if (encodedPath.contains('\0'))
        return false;
    const QString folder = path::deletingLastPathComponent(path);
    const QString name = path::lastPathComponent(path);
    if (name.isEmpty() || name == u"/" || path.endsWith(u'/') || expected_.value(folder) < kListingThreshold)
        return statExists(encodedPath);
    const Listing *listing = listingFor(folder);
    if (!listing)
        return statExists(encodedPath);
    auto entry = listing->entries.constFind(QFile::encodeName(name));
    if (entry == listing->entries.constEnd())
        return false;
    return entry.value() ? statExists(encodedPath) : true;
}

std::optional<PathExistence::Identity> PathExistence::identity(const QString &path)
{
    const QByteArray encodedPath = QFile::encodeName(path);
    if (encodedPath.isEmpty() || encodedPath.contains('\0'))
        return std::nullopt;
    struct stat st;
    if (::stat(encodedPath.constData(), &st) != 0)
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

} // namespace quillon
