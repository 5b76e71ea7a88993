#include "engine/File.h"

#include "platform/TextSlotCache.h"

#include "engine/metadata/ExifReader.h"
#include "engine/metadata/ExifTokens.h"
#include "engine/metadata/MediaInfoReader.h"
#include "engine/metadata/MetadataManager.h"
#include "engine/metadata/MetadataText.h"
#include "platform/DateFormat.h"
#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "platform/UserDefaults.h"
#include "platform/spotlight/MetadataQuery.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>

#include <sys/stat.h>

namespace quillon {

namespace {

// Extensions the media step looks at while "searchMediaMetaDataKnownTypesOnlyCheckBox" is on.
constexpr const char *kKnownMediaExtensions[] = {
    "MKV", "MKA", "MKS", "OGG", "OGM", "AVI", "WAV", "MPEG", "MPG", "VOB", "MP4", "MPGV",
    "MPV", "M1V", "M2V", "MP2", "MP3", "ASF", "WMA", "WMV", "QT", "MOV", "RM", "RMVB",
    "RA", "IFO", "AC3", "DTS", "AAC", "APE", "MAC", "FLAC", "DAT", "AIFF", "AIFC", "AU",
    "IFF", "PAF", "SD2", "IRCA", "W64", "MAT", "PVF", "XI", "SDS", "AVR",
};

bool hasKnownMediaExtensionSlow(const QString &name)
{
    static const QSet<QString> kKnown = [] {
        QSet<QString> known;
        for (const char *extension : kKnownMediaExtensions)
            known.insert(QLatin1String(extension));
        return known;
    }();
    return kKnown.contains(path::pathExtension(name).toUpper());
}

// The same for an ASCII extension, without making texts: each known
// extension is two to four letters, packed into one number.
bool hasKnownMediaExtension(const QString &name)
{
    static const std::array<quint32, std::size(kKnownMediaExtensions)> kPacked = [] {
        std::array<quint32, std::size(kKnownMediaExtensions)> packed{};
        for (size_t i = 0; i < std::size(kKnownMediaExtensions); ++i) {
            for (const char *c = kKnownMediaExtensions[i]; *c; ++c)
                packed[i] = (packed[i] << 8) | quint8(*c);
        }
        return packed;
    }();
    if (name.endsWith(u'/'))
        return hasKnownMediaExtensionSlow(name);
    const qsizetype dot = path::extensionDotIndex(name);
    if (dot < 0)
        return false;
    const QStringView extension = QStringView(name).sliced(dot + 1);
    quint32 packed = 0;
    for (const QChar c : extension) {
        if (c.unicode() >= 0x80)
            return hasKnownMediaExtensionSlow(name);
        if (extension.size() > 4)
            continue;
        const char16_t u = c.unicode();
        packed = (packed << 8) | quint8(u >= u'a' && u <= u'z' ? u - 32 : u);
    }
    if (extension.size() < 2 || extension.size() > 4)
        return false;
    return std::find(kPacked.begin(), kPacked.end(), packed) != kPacked.end();
}

// The token name of a platform attribute, or null when the catalogue has none.
const QString *cocoaToken(const QString &attribute)
{
    // The attribute names are literals: most are found again by address.
    thread_local TextSlotCache<const QString *> recent;
    if (const QString *const *found = recent.find(attribute))
        return *found;
    const QHash<QString, QString> &table = MetadataManager::sharedManager().metaCocoaDict();
    const auto token = table.constFind(attribute);
    const QString *name = token == table.cend() ? nullptr : &token.value();
    recent.remember(attribute, name);
    return name;
}

// Stores the platform attributes of table A under their token names.
class TokenSink : public MetadataAttributeSink
{
public:
    explicit TokenSink(MetaDictionary &d) : d_(d) {}

    void add(const QString &attribute, const QVariant &value) override
    {
        const QString *token = cocoaToken(attribute);
        if (!token)
            return;
        if (std::optional<QString> text = metadataText(value))
            d_.insert(*token, *text);
    }

private:
    MetaDictionary &d_;
};

// Collects one item's metadata; the four steps run in this order and a
// later step overwrites what an earlier one wrote under the same name.
class MetadataCollector
{
public:
    MetadataCollector(const QString &path, const QString &name, bool isFolder, const std::atomic<bool> *cancel)
        : path_(path), name_(name), isFolder_(isFolder)
    {
        native_ = fileNameEncode(path);
        status_ = metadataStatus(native_);
        if (status_) {
            // Only regular files are read: a FIFO or a device would block.
            isRegularFile_ = S_ISREG(status_->stx_mode);
            size_ = qint64(status_->stx_size);
        }
        // One library open serves both the platform attributes and the media
        // step. The library opens paths as text: a name that is not UTF-8
        // could reach another file there, so such an item has no media details.
        if (!isFolder_ && isRegularFile_ && wantsMediaDetails() && !fileNameHasEscapes(path_))
            media_ = std::make_unique<MediaInfoSession>(path_, cancel);
    }

    void addCocoaMetaData(MetaDictionary &d)
    {
        if (!status_)
            return;
        if (!media_) {
            // Straight into the dictionary, without a map of attributes.
            TokenSink sink(d);
            metadataAttributesForPath(path_, name_, native_, *status_, sink);
            return;
        }
        QVariantMap attributes = metadataAttributesForPath(path_, name_, native_, *status_);
        const QVariantMap fromMedia = media_->platformAttributes();
        for (auto it = fromMedia.begin(); it != fromMedia.end(); ++it) {
            if (!attributes.contains(it.key()))
                attributes.insert(it.key(), it.value());
        }
        TokenSink sink(d);
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
            sink.add(it.key(), it.value());
    }

    void addMediaInfoMetaData(MetaDictionary &d)
    {
        if (!media_)
            return;
        const QHash<QString, QString> &table = MetadataManager::sharedManager().mediaInfoLibDict();
        const MediaReport report = media_->reportDictionary();
        for (auto it = report.cbegin(); it != report.cend(); ++it) {
            const auto token = table.constFind(it.key());
            if (token != table.cend())
                d.insert(token.value(), it.value());
        }
    }

    void addExifMetaData(MetaDictionary &d)
    {
        if (isFolder_ || !isRegularFile_ || size_ < 2)
            return;
        ExifRecord record;
        if (parseExifFromJpegFile(record, path_) != ExifSuccess)
            return;
        for (const auto &[token, text] : exifTokenValues(record))
            d.insert(token, text);
    }

    void addOtherMetaData(MetaDictionary &d)
    {
        d.insert(QStringLiteral("File path"), path::deletingLastPathComponent(path_));
        d.insert(QStringLiteral("filename (no ext)"), path::deletingPathExtension(name_));
    }

private:
    bool wantsMediaDetails() const
    {
        static const QString kKnownOnlyKey = QLatin1String(defaults::kSearchMediaKnownTypesOnly);
        const bool knownOnly = UserDefaults::standard().boolValue(kKnownOnlyKey);
        return !knownOnly || hasKnownMediaExtension(name_);
    }

    QString path_;
    QString name_;
    QByteArray native_;
    std::optional<struct statx> status_;
    bool isFolder_;
    bool isRegularFile_ = false;
    qint64 size_ = 0;
    std::unique_ptr<MediaInfoSession> media_;
};

} // namespace

void File::addMetaData(const std::atomic<bool> *cancel)
{
    // Filled in room the thread keeps from item to item.
    thread_local MetaDictionary d;
    d.clear();
    d.reserve(96);
    {
        // The item's dates are formatted in one locale.
        const DefaultLocaleSnapshot locale;
        MetadataCollector collector(resourceUrlPath_, resourceLastComponent_, isFolder_, cancel);
        collector.addCocoaMetaData(d);
        collector.addMediaInfoMetaData(d);
        collector.addExifMetaData(d);
        collector.addOtherMetaData(d);
    }
    // Lists hold a million items: keep only what the entries need.
    MetaDictionary kept = d.takeEntries();
    kept.squeeze();
    meta_ = std::move(kept);
}

} // namespace quillon
