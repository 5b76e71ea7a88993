#include "engine/PathExistence.h"

#include "platform/FileNameCodec.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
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

// Entry names are bytes, hashed as the UTF-16 code units they decode to; a
// name that is not well-formed UTF-8 is decoded as every path is, its stray
// bytes as escapes.
quint64 hashOfEntry(const char *name)
{
    NameHash h;
    const auto *p = reinterpret_cast<const unsigned char *>(name);
    const auto *end = p + std::strlen(name);
    while (p != end) {
        if (*p < 0x80) {
            h.add(char16_t(*p));
            ++p;
            continue;
        }
        char32_t cp;
        const int length = utf8SequenceLength(p, end, cp);
        if (length == 0)
            return hashOf(fileNameDecode(name));
        if (cp >= 0x10000) {
            h.add(QChar::highSurrogate(cp));
            h.add(QChar::lowSurrogate(cp));
        } else {
            h.add(char16_t(cp));
        }
        p += length;
    }
    return h.value();
}

std::atomic<const PathExistenceHooks *> testHooks{nullptr};

bool statExists(const QString &path)
{
    if (const PathExistenceHooks *hooks = testHooks.load(); hooks && hooks->exists)
        return hooks->exists(path);
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return false;
    struct stat st;
    return ::stat(fileNameEncode(path).constData(), &st) == 0;
}

// File systems that match names ignoring case whatever their names look like.
bool fileSystemIgnoresCase(int folderFd)
{
    constexpr unsigned long kHfs = 0x4244, kHfsPlus = 0x482b;
    struct statfs fs;
    if (::fstatfs(folderFd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
    case kHfs:
    case kHfsPlus:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
        return true;
    case EXT4_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC: {
        // Case folding is set per folder there.
        int flags = 0;
        return ::ioctl(folderFd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL);
    }
    default:
        return false;
    }
}

bool hasAsciiLetter(const char *name)
{
    for (; *name; ++name) {
        if ((*name >= 'a' && *name <= 'z') || (*name >= 'A' && *name <= 'Z'))
            return true;
    }
    return false;
}

QByteArray withAsciiCaseSwapped(QByteArray name)
{
    for (char &c : name) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return name;
}

} // namespace

class PathExistence::Folder
{
public:
    explicit Folder(QString path) : path_(std::move(path)) {}

    QString path_;
    int names_ = 0;
    // Listed on first use by whichever thread gets there first; while it
    // lists, the other threads ask the disk themselves instead of waiting.
    enum State { Unlisted, Listing, Listed };
    std::atomic<int> state_{Unlisted};
    // False when the folder could not be listed or matches names ignoring
    // case: a stat answers then.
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
        if (path_.contains(QChar(u'\0')))
            return;
        const QByteArray encoded = fileNameEncode(path_.isEmpty() ? QStringLiteral(".") : path_);
        const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        if (fileSystemIgnoresCase(fd)) {
            ::close(fd);
            return;
        }
        std::vector<quint64> keys;
        keys.reserve(names_);
        QByteArray probe; // a name to look for in the other letter case
        // Entries read many at a time: each read costs more than the entries it answers.
        constexpr size_t kBufferSize = 64 * 1024;
        const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
        for (;;) {
            const ssize_t got = ::getdents64(fd, buffer.get(), kBufferSize);
            if (got == 0)
                break;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                // A listing cut short would call present names gone: a stat answers instead.
                ::close(fd);
                return;
            }
            for (ssize_t at = 0; at < got;) {
                const auto *entry = reinterpret_cast<const dirent64 *>(buffer.get() + at);
                at += entry->d_reclen;
                const bool needsStat = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
                keys.push_back(hashOfEntry(entry->d_name) | (needsStat ? 1 : 0));
                if (probe.isEmpty() && entry->d_type != DT_LNK && hasAsciiLetter(entry->d_name))
                    probe = entry->d_name;
            }
        }
        ::close(fd);
        quint64 capacity = 16;
        while (capacity < keys.size() * 2)
            capacity *= 2;
        slots_.assign(capacity, 0);
        mask_ = capacity - 1;
        for (quint64 key : keys)
            insert(key);
        listingValid_ = !otherSpellingExists(probe);
        if (!listingValid_)
            slots_ = {};
    }

    // Whether the probe name in the other letter case names something too,
    // although the listing does not hold that spelling: the folder then
    // matches names ignoring case, and only a stat answers as it does.
    bool otherSpellingExists(const QByteArray &probe) const
    {
        if (probe.isEmpty())
            return false;
        const QByteArray other = withAsciiCaseSwapped(probe);
        if (find(hashOfEntry(other.constData())) != 0)
            return false;
        const QString name = fileNameDecode(other);
        return statExists(path_.isEmpty() ? name : path_ + u'/' + name);
    }
};

void PathExistence::setHooksForTesting(const PathExistenceHooks *hooks)
{
    testHooks = hooks;
}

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

const QString &PathExistence::path(const Folder *folder)
{
    return folder->path_;
}

namespace {

// A name that a listing can answer for: one path component, no NUL.
bool isListableName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\0')
            return false;
    }
    return true;
}

} // namespace

bool PathExistence::exists(Folder *folder, const QString &name, const QString &path, bool confirmHit)
{
    if (!folder || folder->names_ < kListingThreshold || !isListableName(name))
        return statExists(path);
    int state = folder->state_.load(std::memory_order_acquire);
    if (state == Folder::Unlisted && folder->state_.compare_exchange_strong(state, Folder::Listing)) {
        folder->list();
        folder->state_.store(state = Folder::Listed, std::memory_order_release);
    }
    if (state != Folder::Listed)
        return statExists(path);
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
    if (::stat(fileNameEncode(path).constData(), &st) != 0)
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

} // namespace quillon
