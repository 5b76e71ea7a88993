#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace quillon {

// The process-wide catalogue of metadata tokens: which platform attribute
// and which media-report key become which token name, and the token names
// offered to the user in five categories. Built once, immutable afterwards,
// so it is read from any thread without locking.
class MetadataManager
{
public:
    static const MetadataManager &sharedManager();

    // Platform attribute name to token name.
    const QHash<QString, QString> &metaCocoaDict() const { return metaCocoaDict_; }
    // Media-report key ("General/Format[1]") to token name.
    const QHash<QString, QString> &mediaInfoLibDict() const { return mediaInfoLibDict_; }
    // "Common", "Image", "Audio", "Video", "File".
    const QStringList &metaCategories() const { return metaCategories_; }
    // Token names per category, in menu order.
    const QList<QStringList> &metaGroupArrays() const { return metaGroupArrays_; }

    // Token names of the category at index (0 to 4); empty for any other index.
    QStringList arrayForCategory(quint32 index) const;

    // The keys of the two dictionaries in catalogue order.
    const QStringList &cocoaAttributeNames() const { return cocoaAttributeNames_; }
    const QStringList &mediaInfoKeys() const { return mediaInfoKeys_; }

    MetadataManager(const MetadataManager &) = delete;
    MetadataManager &operator=(const MetadataManager &) = delete;

private:
    MetadataManager();

    QHash<QString, QString> metaCocoaDict_;
    QHash<QString, QString> mediaInfoLibDict_;
    QStringList metaCategories_;
    QList<QStringList> metaGroupArrays_;
    QStringList cocoaAttributeNames_;
    QStringList mediaInfoKeys_;
};

} // namespace quillon
