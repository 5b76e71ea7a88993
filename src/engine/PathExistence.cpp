#include "engine/PathExistence.h"


#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace quillon {

namespace {

// 64-bit hash of a name's UTF-16 code units (FNV-1a, then a final mix).
class NameHash
{
public:
    void add(char16_t unit)
    {
        h_ = (h_ ^ unit) * 0x100000001b3ULL;
    }
    quint64 value() const
    {
        quint64 z = h_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        // Bit 0 is the entry's flag; 0 marks an empty slot.
        z &= ~quint64(1);
        return z ? z : 2;
    }

private:
    quint64 h_ = 0xcbf29ce484222325ULL;
};

quint64 hashOf(QStringView name)
{
    NameHash h;
    for (QChar c : name)
        h.add(c.unicode());
    return h.value();
}

// Entry names are UTF-8 bytes; ASCII ones are hashed without decoding.
quint64 hashOfEntry(const char *name)
{
    NameHash h;
    const char *p = name;
    for (; *p && static_cast<unsigned char>(*p) < 0x80; ++p)
        h.add(char16_t(static_cast<unsigned char>(*p)));
    if (!*p)
        return h.value();
    return hashOf(QString::fromUtf8(name));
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

    // The listing as a flat table of name hashes; bit 0 of an entry says it
    // needs a stat (a link or an entry of unknown type). A hash can collide,
    // so a hit means "probably there" and is confirmed where that matters.
    std::vector<quint64> slots_;
    quint64 mask_ = 0;

    void insert(quint64 key)
    {
        for (quint64 i = key & mask_;; i = (i + 1) & mask_) {
            if (slots_[i] == 0 || (slots_[i] & ~quint64(1)) == (key & ~quint64(1))) {
                slots_[i] |= key;
                return;
            }
        }
    }

    // 0 when absent, else the entry (with its flag bit).
    quint64 find(quint64 key) const
    {
        for (quint64 i = key & mask_;; i = (i + 1) & mask_) {
            if (slots_[i] == 0)
                return 0;
            if ((slots_[i] & ~quint64(1)) == key)
                return slots_[i];
        }
    }

    void list()
    {
        listed_ = true;
        const QByteArray encoded = QFile::encodeName(path_.isEmpty() ? QStringLiteral(".") : path_);
        DIR *dir = ::opendir(encoded.constData());
        if (!dir)
            return;
        listingValid_ = true;
        std::vector<quint64> keys;
        keys.reserve(names_);
        while (dirent *entry = ::readdir(dir)) {
            const bool needsStat = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
            keys.push_back(hashOfEntry(entry->d_name) | (needsStat ? 1 : 0));
        }
        ::closedir(dir);
        quint64 capacity = 16;
        while (capacity < keys.size() * 2)
            capacity *= 2;
        slots_.assign(capacity, 0);
        mask_ = capacity - 1;
        for (quint64 key : keys)
            insert(key);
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

PathExistence::Folder *PathExistence::folder(const QString &path)
{
    Folder *&slot = folders_[path];
    if (!slot) {
        owned_.push_back(std::make_unique<Folder>(path));
        slot = owned_.back().get();
    }
    return slot;
}

void PathExistence::addExpectedNames(Folder *folder, int names)
{
    folder->names_ += names;
}

bool PathExistence::exists(Folder *folder, const QString &name, const QString &path, bool confirmHit)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return false;
    if (!folder || folder->names_ < kListingThreshold || name.isEmpty() || name.contains(QChar(u'/')))
        return statExists(path);
    if (!folder->listed_)
        folder->list();
    if (!folder->listingValid_)
        return statExists(path);
    const quint64 entry = folder->find(hashOf(name));
    if (entry == 0)
        return false;
    return (entry & 1) || confirmHit ? statExists(path) : true;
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
