#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

#include <sys/stat.h>

namespace quillon {

// The metadata attributes of an item under the platform's attribute names
// ("kMDItemFSSize", "kMDItemPixelWidth", ...), for what Linux can honestly
// tell: the file system (statx), the file type, image headers and the
// freedesktop extended attributes. Attributes without a source are absent.
// Values are QString, qint64, double, bool, QDateTime or QStringList.
// Thread-safe. An item that cannot be reached has no metadataStatus().

// The file status the attributes come from (statx, links followed), for the
// path in the file system's encoding; empty when the item cannot be reached.
std::optional<struct statx> metadataStatus(const QByteArray &nativePath);
// The attributes for that status; `name` is the path's last component.
QVariantMap metadataAttributesForPath(const QString &path, const QString &name, const QByteArray &nativePath,
                                      const struct statx &status);

// Takes the attributes of one item as they are read, each name once.
class MetadataAttributeSink
{
public:
    virtual ~MetadataAttributeSink() = default;
    virtual void add(const QString &attribute, const QVariant &value) = 0;
};

// The same attributes handed to `sink`, without building a map.
void metadataAttributesForPath(const QString &path, const QString &name, const QByteArray &nativePath,
                               const struct statx &status, MetadataAttributeSink &sink);

} // namespace quillon
