/*
 * Builds the kMDItem attributes of a file system item from its statx record: names, owners, size,
 * times, folder entry count, kind, image header fields and extended attributes. metadataStatus
 * fetches the record. metadataAttributesForPath then hands each attribute to a sink as soon as it
 * is found, and the map overload collects them through a sink that inserts into a QVariantMap. The
 * kind comes from the name through FileTypeByName when that gives one type, else from the MIME
 * database with the file's content. Only an image kind leads on to reading the image header.
 */
#include "platform/spotlight/MetadataQuery.h"

#include "platform/FileNameCodec.h"
#include "platform/ReadOnlyFile.h"
#include "platform/spotlight/FileTypeByName.h"
#include "platform/spotlight/ImageHeader.h"

#include <QDateTime>
#include <QMimeDatabase>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace quillon {

namespace {

QDateTime toDateTime(const struct statx_timestamp &t)
{
    // A UTC moment that needs no time zone object.
    return QDateTime::fromMSecsSinceEpoch(t.tv_sec * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

// Returns -1 when the folder cannot be opened, so the caller leaves the count out.
qint64 countEntries(const QByteArray &path)
{
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return -1;
    qint64 count = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *n = entry->d_name;
        // Only "." and ".." are skipped; other names starting with a dot are counted.
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        ++count;
    }
    ::closedir(dir);
    return count;
}

// The file type's description, and whether it is an image: by name when
// that is unambiguous, else by content too.
struct FileKind
{
    QString comment;
    bool isImage = false;
    // The MIME type name, which picks the image header reader.
    QString name;
};

std::optional<FileKind> fileKindFor(const QString &path, const QString &name, bool isFolder)
{
    static const QMimeDatabase db;
    auto kindOf = [](const QMimeType &mime) -> std::optional<FileKind> {
        // An invalid type, or the default type the database falls back to, gives no kind at all.
        if (!mime.isValid() || mime.isDefault())
            return std::nullopt;
        return FileKind{mime.comment(), mime.name().startsWith(u"image/"), mime.name()};
    };
    if (isFolder)
        return kindOf(db.mimeTypeForName(QStringLiteral("inode/directory")));
    if (const std::optional<FileTypeByName::Type> byName = FileTypeByName::forFileName(name)) {
        // A name that maps to the default type leaves the kind out instead of falling back to
        // content.
        if (byName->isDefault)
            return std::nullopt;
        return FileKind{byName->comment, byName->name.startsWith(u"image/"), byName->name};
    }
    // Content decides here because the name alone gave no type or several.
    if (!fileNameHasEscapes(path))
        return kindOf(db.mimeTypeForFile(path, QMimeDatabase::MatchDefault));
    // The database would open the path as text, which names another file.
    QFile file;
    // When the file cannot be opened, only the name's extension is used.
    if (!openRegularFileForReading(file, path))
        return kindOf(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension));
    return kindOf(db.mimeTypeForFileNameAndData(name, &file));
}

QString xattrText(const QByteArray &path, const char *name)
{
    char buffer[4096];
    const ssize_t size = ::getxattr(path.constData(), name, buffer, sizeof buffer);
    // A value longer than the buffer makes getxattr return -1, which reads here as no text.
    if (size <= 0)
        return {};
    return QString::fromUtf8(buffer, size).trimmed();
}

QStringList splitList(const QString &text)
{
    QStringList items;
    // Items that are empty after trimming are dropped, so "a, ,b" gives a and b.
    for (const QString &item : text.split(u',')) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

// Extended attributes that freedesktop tools write, by attribute.
void addExtendedAttributes(const QByteArray &path, MetadataAttributeSink &a)
{
    char names[4096];
    // listxattr writes the names back to back, each ending in NUL, and size is their total length.
    const ssize_t size = ::listxattr(path.constData(), names, sizeof names);
    if (size <= 0)
        return;
    struct Mapping
    {
        const char *xattr;
        const char *attribute;
        bool list;
    };
    static const Mapping kMappings[] = {
        {"user.xdg.comment", "kMDItemFinderComment", false},
        {"user.xdg.tags", "kMDItemKeywords", true},
        {"user.dublincore.title", "kMDItemTitle", false},
        {"user.dublincore.creator", "kMDItemAuthors", true},
        {"user.dublincore.contributor", "kMDItemContributors", true},
        {"user.dublincore.publisher", "kMDItemPublishers", true},
        {"user.dublincore.description", "kMDItemDescription", false},
        {"user.dublincore.rights", "kMDItemCopyright", false},
        {"user.dublincore.language", "kMDItemLanguages", true},
        {"user.dublincore.coverage", "kMDItemCoverage", false},
        {"user.dublincore.identifier", "kMDItemIdentifier", false},
    };
    QStringList whereFroms;
    for (const char *name = names; name < names + size; name += std::strlen(name) + 1) {
        // The two address attributes are gathered after this loop, in a fixed order.
        if (std::strcmp(name, "user.xdg.origin.url") == 0 || std::strcmp(name, "user.xdg.referrer.url") == 0)
            continue;
        for (const Mapping &m : kMappings) {
            if (std::strcmp(name, m.xattr) != 0)
                continue;
            const QString text = xattrText(path, name);
            // An empty or unreadable value adds nothing.
            if (text.isEmpty())
                break;
            if (m.list)
                a.add(QLatin1String(m.attribute), splitList(text));
            else
                a.add(QLatin1String(m.attribute), text);
            // Each name matches at most one mapping, so the search stops at the first match.
            break;
        }
    }
    // The download address first, the page it came from second.
    for (const char *name : {"user.xdg.origin.url", "user.xdg.referrer.url"}) {
        const QString url = xattrText(path, name);
        if (!url.isEmpty())
            whereFroms.append(url);
    }
    if (!whereFroms.isEmpty())
        a.add(QStringLiteral("kMDItemWhereFroms"), whereFroms);
}

class MapSink : public MetadataAttributeSink
{
public:
    // A later value for the same attribute replaces an earlier one.
    void add(const QString &attribute, const QVariant &value) override { map.insert(attribute, value); }
    QVariantMap map;
};

} // namespace

std::optional<struct statx> metadataStatus(const QByteArray &nativePath)
{
    struct statx st;
    // The birth time is requested, but stx_mask reports which fields the file system actually
    // filled.
    if (::statx(AT_FDCWD, nativePath.constData(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return std::nullopt;
    return st;
}

QVariantMap metadataAttributesForPath(const QString &path, const QString &name, const QByteArray &native,
                                      const struct statx &st)
{
    MapSink sink;
    metadataAttributesForPath(path, name, native, st, sink);
    return std::move(sink.map);
}

void metadataAttributesForPath(const QString &path, const QString &name, const QByteArray &native,
                               const struct statx &st, MetadataAttributeSink &a)
{
    const bool isFolder = S_ISDIR(st.stx_mode);
    const bool isRegular = S_ISREG(st.stx_mode);
    a.add(QStringLiteral("kMDItemFSName"), name);
    a.add(QStringLiteral("kMDItemDisplayName"), name);
    a.add(QStringLiteral("kMDItemPath"), path);
    a.add(QStringLiteral("kMDItemFSOwnerUserID"), qint64(st.stx_uid));
    a.add(QStringLiteral("kMDItemFSOwnerGroupID"), qint64(st.stx_gid));
    // Names starting with a dot count as invisible.
    a.add(QStringLiteral("kMDItemFSInvisible"), name.startsWith(u'.'));
    // Only regular files get a size; a folder's stx_size is left out.
    if (isRegular)
        a.add(QStringLiteral("kMDItemFSSize"), qint64(st.stx_size));
    // Each time is added only when stx_mask shows that the file system filled it.
    if (st.stx_mask & STATX_MTIME) {
        const QDateTime modified = toDateTime(st.stx_mtime);
        a.add(QStringLiteral("kMDItemFSContentChangeDate"), modified);
        a.add(QStringLiteral("kMDItemContentModificationDate"), modified);
    }
    if (st.stx_mask & STATX_CTIME)
        a.add(QStringLiteral("kMDItemAttributeChangeDate"), toDateTime(st.stx_ctime));
    if (st.stx_mask & STATX_BTIME) {
        const QDateTime born = toDateTime(st.stx_btime);
        a.add(QStringLiteral("kMDItemFSCreationDate"), born);
        a.add(QStringLiteral("kMDItemContentCreationDate"), born);
    }
    if (isFolder) {
        const qint64 count = countEntries(native);
        if (count >= 0)
            a.add(QStringLiteral("kMDItemFSNodeCount"), count);
    }
    // Only folders and regular files get a kind; other file types get none.
    if (isFolder || isRegular) {
        if (const std::optional<FileKind> kind = fileKindFor(path, name, isFolder)) {
            a.add(QStringLiteral("kMDItemKind"), kind->comment);
            if (isRegular && kind->isImage) {
                QVariantMap header;
                addImageHeaderAttributes(path, kind->name, header);
                // The header map is copied into the sink one key at a time, since the sink takes
                // one attribute per call.
                for (auto it = header.cbegin(); it != header.cend(); ++it)
                    a.add(it.key(), it.value());
            }
        }
    }
    // The native path is used here so that the file name's own bytes reach the system calls.
    addExtendedAttributes(native, a);
}

} // namespace quillon
