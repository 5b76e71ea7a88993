#include "engine/PathExistence.h"

#include "platform/PathUtil.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace quillon {

namespace {

// Names are UTF-8; most are ASCII, which converts much faster as Latin-1.
QString decodeEntryName(const char *name)
{
    const char *p = name;
    while (*p && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return *p ? QString::fromUtf8(name) : QString::fromLatin1(name, p - name);
}

} // namespace

class PathExistence::Folder
{
public:
    explicit Folder(QString path) : path_(std::move(path)) {}

    QString path_;
    int names_ = 0;
    bool listed_ = false;
    bool listingValid_ = false;
    // Entry name to whether it needs a stat (a link or an unknown type).
    QHash<QString, bool> entries_;

    void list()
    {
        listed_ = true;
        const QByteArray encoded = QFile::encodeName(path_.isEmpty() ? QStringLiteral(".") : path_);
        DIR *dir = ::opendir(encoded.constData());
        if (!dir)
            return;
        listingValid_ = true;
        entries_.reserve(names_);
        while (dirent *entry = ::readdir(dir)) {
            const bool needsStat = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
            entries_.insert(decodeEntryName(entry->d_name), needsStat);
        }
        ::closedir(dir);
    }
};

namespace {

bool statExists(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

PathExistence::PathExistence() = default;
PathExistence::~PathExistence() = default;

PathExistence::Folder *PathExistence::folder(const QString &path, int names)
{
    Folder *&slot = folders_[path];
    if (!slot) {
        owned_.push_back(std::make_unique<Folder>(path));
        slot = owned_.back().get();
    }
    slot->names_ += names;
    return slot;
}

void PathExistence::addExpectedNames(Folder *folder, int names)
{
    folder->names_ += names;
}

bool PathExistence::exists(Folder *folder, const QString &name, const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return false;
    if (!folder || folder->names_ < kListingThreshold || name.isEmpty() || name.contains(QChar(u'/')))
        return statExists(path);
    if (!folder->listed_)
        folder->list();
    if (!folder->listingValid_)
        return statExists(path);
    auto entry = folder->entries_.constFind(name);
    if (entry == folder->entries_.constEnd())
        return false;
    return entry.value() ? statExists(path) : true;
}

bool PathExistence::exists(const QString &path)
{
    return exists(nullptr, QString(), path);
}

std::optional<PathExistence::Identity> PathExistence::identity(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return std::nullopt;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

} // namespace quillon
