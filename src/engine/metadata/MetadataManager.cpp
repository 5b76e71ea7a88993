/*
 * Holds the fixed naming tables of the metadata code. Platform attribute names and media-report
 * keys are each mapped to a display token name, and token names are grouped into five category
 * lists. The constructor fills the two hashes, keeps each table's key order in a separate list,
 * and builds the category names and their token lists at matching indices. sharedManager returns
 * one const instance built on first use, which callers only read. The media-report keys also
 * decide what the media helper is asked, because MediaInfoReader turns each "<kind>/<element>[1]"
 * key into one element query.
 */
#include "engine/metadata/MetadataManager.h"

#include <utility>

namespace quillon {

namespace {

// Spotlight attribute name to token name, in catalogue order.
const std::pair<const char16_t *, const char16_t *> kCocoaTable[] = {
    {u"kMDItemDisplayName", u"Display name"},
    {u"kMDItemTitle", u"Title"},
    {u"kMDItemVersion", u"Version"},
    {u"kMDItemDescription", u"Description"},
    {u"kMDItemKind", u"Kind"},
    {u"kMDItemTotalBitRate", u"Total bit rate"},
    {u"kMDItemNumberOfPages", u"Number of pages"},
    {u"kMDItemPageHeight", u"Page height"},
    {u"kMDItemPageWidth", u"Page width"},
    {u"kMDItemHeadline", u"Headline"},
    {u"kMDItemAuthors", u"Author"},
    {u"kMDItemPublishers", u"Publisher"},
    {u"kMDItemStarRating", u"Rating"},
    {u"kMDItemRecipients", u"Recipient"},
    {u"kMDItemFinderComment", u"Comment"},
    {u"kMDItemComment", u"Internal Comment"},
    {u"kMDItemContributors", u"Contributor"},
    {u"kMDItemCopyright", u"Copyright"},
    {u"kMDItemOrganizations", u"Organization"},
    {u"kMDItemCountry", u"Country"},
    {u"kMDItemCoverage", u"Coverage"},
    {u"kMDItemCreator", u"Creator"},
    {u"kMDItemDurationSeconds", u"Duration"},
    {u"kMDItemEmailAddresses", u"Email"},
    {u"kMDItemIdentifier", u"Identifier"},
    {u"kMDItemKeywords", u"Keyword"},
    {u"kMDItemInstructions", u"Instructions"},
    {u"kMDItemNamedLocation", u"Location"},
    {u"kMDItemStateOrProvince", u"State"},
    {u"kMDItemLanguages", u"Language"},
    {u"kMDItemParticipants", u"Participant"},
    {u"kMDItemPhoneNumbers", u"Phone"},
    {u"kMDItemProjects", u"Project"},
    {u"kMDItemSecurityMethod", u"Password protection"},
    {u"kMDItemAttributeChangeDate", u"Changed date"},
    {u"kMDItemContentCreationDate", u"Creation date"},
    {u"kMDItemContentModificationDate", u"Modified date"},
    {u"kMDItemLastUsedDate", u"Last-used date"},
    {u"kMDItemDueDate", u"Due date"},
    {u"kMDItemWhereFroms", u"Where froms"},
    {u"kMDItemAcquisitionMake", u"Manufacturer"},
    {u"kMDItemAcquisitionModel", u"Model"},
    {u"kMDItemAlbum", u"Image album"},
    {u"kMDItemAperture", u"Aperture"},
    {u"kMDItemBitsPerSample", u"Image bps"},
    {u"kMDItemColorSpace", u"Color space"},
    {u"kMDItemEXIFVersion", u"Exif version"},
    {u"kMDItemExposureMode", u"Exposure mode"},
    {u"kMDItemExposureProgram", u"Exposure program"},
    {u"kMDItemExposureTimeSeconds", u"Exposure time (s)"},
    {u"kMDItemExposureTimeString", u"Exposure time"},
    {u"kMDItemFNumber", u"F number"},
    {u"kMDItemFlashOnOff", u"Flash"},
    {u"kMDItemFocalLength", u"Focal length"},
    {u"kMDItemHasAlphaChannel", u"Alpha channel"},
    {u"kMDItemISOSpeed", u"ISO speed"},
    {u"kMDItemLayerNames", u"Layer name"},
    {u"kMDItemMaxAperture", u"Max aperture"},
    {u"kMDItemMeteringMode", u"Metering"},
    {u"kMDItemOrientation", u"Image orientation"},
    {u"kMDItemPixelHeight", u"Image height"},
    {u"kMDItemPixelWidth", u"Image width"},
    {u"kMDItemPixelCount", u"Pixel count"},
    {u"kMDItemProfileName", u"Color profile"},
    {u"kMDItemRedEyeOnOff", u"Red eye"},
    {u"kMDItemResolutionHeightDPI", u"DPI height"},
    {u"kMDItemResolutionWidthDPI", u"DPI width"},
    {u"kMDItemWhiteBalance", u"White balance"},
    {u"kMDItemOriginalFormat", u"Video format"},
    {u"kMDItemCodecs", u"Codec"},
    {u"kMDItemDeliveryType", u"Delivery type"},
    {u"kMDItemMediaTypes", u"Media type"},
    {u"kMDItemStreamable", u"Streamable"},
    {u"kMDItemVideoBitRate", u"Video bit rate"},
    {u"kMDItemDirector", u"Director"},
    {u"kMDItemProducer", u"Producer"},
    {u"kMDItemGenre", u"Video genre"},
    {u"kMDItemPerformers", u"Performer"},
    {u"kMDItemOriginalSource", u"Original source"},
    {u"kMDItemAudioChannelCount", u"Channels"},
    {u"kMDItemAudioEncodingApplication", u"Encoder"},
    {u"kMDItemAudioBitRate", u"Audio bit rate"},
    {u"kMDItemAudioSampleRate", u"Sample rate"},
    {u"kMDItemAudioTrackNumber", u"Track number"},
    {u"kMDItemComposer", u"Composer"},
    {u"kMDItemLyricist", u"Lyricist"},
    {u"kMDItemMusicalGenre", u"Genre"},
    {u"kMDItemRecordingDate", u"Recording date"},
    {u"kMDItemRecordingYear", u"Recording year"},
    {u"kMDItemTempo", u"Tempo"},
    {u"kMDItemTimeSignature", u"Time signature"},
    {u"kMDItemKeySignature", u"Key signature"},
    {u"kMDItemMusicalInstrumentCategory", u"Instrument group"},
    {u"kMDItemMusicalInstrumentName", u"Instrument"},
    {u"kMDItemIsGeneralMIDISequence", u"General-midi sequence"},
    {u"kMDItemAppleLoopDescriptors", u"Loop descriptor"},
    {u"kMDItemAppleLoopsKeyFilterType", u"Loop key filter"},
    {u"kMDItemAppleLoopsLoopMode", u"Loop mode"},
    {u"kMDItemAppleLoopsRootKey", u"Loop root-key"},
    {u"kMDItemFSName", u"Original filename"},
    {u"kMDItemPath", u"File path"},
    {u"kMDItemFSContentChangeDate", u"File changed date"},
    {u"kMDItemFSCreationDate", u"File creation date"},
    {u"kMDItemFSInvisible", u"Invisible"},
    {u"kMDItemFSIsExtensionHidden", u"Extension hidden"},
    {u"kMDItemFSLabel", u"Finder label"},
    {u"kMDItemFSNodeCount", u"Node count"},
    {u"kMDItemFSOwnerGroupID", u"Group ID"},
    {u"kMDItemFSOwnerUserID", u"User ID"},
    {u"kMDItemFSSize", u"Size in bytes"},
};

// Media-report key to token name.
const std::pair<const char16_t *, const char16_t *> kMediaInfoTable[] = {
    {u"General/Format[1]", u"Format"},
    {u"General/Comment[1]", u"Comment"},
    {u"General/Codec_ID[1]", u"Codec"},
    {u"General/Overall_bit_rate[1]", u"Total bit rate"},
    {u"General/Overall_bit_rate_mode[1]", u"Total bit rate mode"},
    {u"General/Movie_name[1]", u"Video name"},
    {u"Video/Format[1]", u"Video format"},
    {u"Video/Codec_ID[1]", u"Video codec"},
    {u"Video/Duration[1]", u"Video duration"},
    {u"Video/Language[1]", u"Video language"},
    {u"Video/Bit_rate[1]", u"Video bit rate"},
    {u"Video/Frame_rate[1]", u"Video frame rate"},
    {u"Video/Frame_rate_mode[1]", u"Video frame rate mode"},
    {u"Video/Width[1]", u"Video width"},
    {u"Video/Height[1]", u"Video height"},
    {u"Video/Color_space[1]", u"Video color space"},
    {u"Video/Menus[1]", u"Video menus"},
    {u"General/Album[1]", u"Album"},
    {u"General/Track_name[1]", u"Track name"},
    {u"Audio/Format[1]", u"Audio format"},
    {u"Audio/Codec_ID[1]", u"Audio codec"},
    {u"Audio/Duration[1]", u"Audio duration"},
    {u"Audio/Channel_s_[1]", u"Channels"},
    {u"Audio/Bit_rate[1]", u"Audio bit rate"},
    {u"Audio/Bit_rate_mode[1]", u"Audio bit rate mode"},
    {u"Audio/Language[1]", u"Audio language"},
    {u"Audio/Writing_library[1]", u"Encoder"},
    {u"Audio/Sampling_rate[1]", u"Sample rate"},
    {u"General/Track_name_Position[1]", u"Track number"},
    {u"General/Track_name_Total[1]", u"Track total"},
    {u"General/Performer[1]", u"Composer"},
    {u"General/Genre[1]", u"Genre"},
    {u"General/Recorded_date[1]", u"Recording year"},
    {u"General/Label[1]", u"Label"},
};

// Token names of category 0, Common. The five lists are placed in metaGroupArrays_ in the order of
// metaCategories_, so a list's position is its category index.
const char16_t *const kCommonNames[] = {
    u"Display name", u"Title", u"Version", u"Description", u"Kind", u"Format", u"Codec",
    u"Total bit rate", u"Total bit rate mode", u"Number of pages", u"Page height", u"Page width",
    u"Headline", u"Author", u"Publisher", u"Rating", u"Recipient", u"Comment", u"Internal Comment",
    u"Contributor", u"Copyright", u"Organization", u"Country", u"Coverage", u"Creator", u"Duration",
    u"Email", u"Identifier", u"Keyword", u"Instructions", u"Location", u"State", u"Language",
    u"Participant", u"Phone", u"Project", u"Password protection", u"Changed date", u"Creation date",
    u"Modified date", u"Last-used date", u"Due date", u"Where froms",
};

// Category 1, Image. Some names here, such as the GPS ones, come from neither table above.
const char16_t *const kImageNames[] = {
    u"Manufacturer", u"Model", u"Image album", u"Aperture", u"Image bps", u"Color space",
    u"Exif version", u"Exposure mode", u"Exposure program", u"Exposure time (s)", u"Exposure time",
    u"F number", u"Flash", u"Flash return light", u"Flash mode", u"Focal length",
    u"Focal length (35mm)", u"GPS latitude", u"GPS longitude", u"GPS altitude", u"GPS precision",
    u"Alpha channel", u"ISO speed", u"Layer name", u"Max aperture", u"Metering", u"Image date/time",
    u"Original date/time", u"Digitize date/time", u"Image orientation", u"Image height",
    u"Image width", u"Image description", u"Image copyright", u"Pixel count", u"Color profile",
    u"Red eye", u"Software", u"Subsecond time", u"Subject distance", u"Exposure bias",
    u"Lens min focal length", u"Lens max focal length", u"Lens f-stop min", u"Lens f-stop max",
    u"Lens make", u"Lens model", u"Focal plane XRes", u"Focal plane YRes", u"DPI height",
    u"DPI width", u"White balance",
};

// Category 2, Audio. "Encoder" and "Channels" are reached both from a platform attribute and from
// a media-report key, so both sources land on one token.
const char16_t *const kAudioNames[] = {
    u"Album", u"Track name", u"Audio format", u"Audio codec", u"Audio duration", u"Audio bit rate",
    u"Audio bit rate mode", u"Audio language", u"Channels", u"Encoder", u"Sample rate",
    u"Track number", u"Track total", u"Composer", u"Lyricist", u"Genre", u"Recording date",
    u"Recording year", u"Label", u"Tempo", u"Time signature", u"Key signature", u"Instrument group",
    u"Instrument", u"General-midi sequence", u"Loop descriptor", u"Loop key filter", u"Loop mode",
    u"Loop root-key",
};

// Category 3, Video. "Codec" is also listed in Common, so one token can belong to more than one
// category.
const char16_t *const kVideoNames[] = {
    u"Video name", u"Video format", u"Video codec", u"Video duration", u"Video language", u"Codec",
    u"Delivery type", u"Media type", u"Streamable", u"Video bit rate", u"Video frame rate",
    u"Video frame rate mode", u"Video width", u"Video height", u"Video color space", u"Director",
    u"Producer", u"Video genre", u"Performer", u"Original source", u"Video menus",
};

// Category 4, File; "filename (no ext)" has no entry in either table.
const char16_t *const kFileNames[] = {
    u"Original filename", u"filename (no ext)", u"File path", u"File changed date",
    u"File creation date", u"Invisible", u"Extension hidden", u"Finder label", u"Node count",
    u"Group ID", u"User ID", u"Size in bytes",
};

// Converts a fixed array of UTF-16 literals into a QStringList in array order. N comes from the
// array type, so the reserve is exact.
template <std::size_t N>
QStringList toList(const char16_t *const (&names)[N])
{
    QStringList list;
    list.reserve(N);
    for (const char16_t *name : names)
        list.append(QString::fromUtf16(name));
    return list;
}

// Loads one pair table. Each key maps to its token in dict and is appended to order, so order
// keeps the table's sequence, which the hash does not. A key listed twice would keep its later
// token in dict but appear twice in order.
template <std::size_t N>
void fill(const std::pair<const char16_t *, const char16_t *> (&table)[N],
          QHash<QString, QString> &dict, QStringList &order)
{
    dict.reserve(N);
    order.reserve(N);
    for (const auto &[key, token] : table) {
        const QString k = QString::fromUtf16(key);
        dict.insert(k, QString::fromUtf16(token));
        order.append(k);
    }
}

} // namespace

MetadataManager::MetadataManager()
{
    // Platform attribute names keep the table's catalogue order in cocoaAttributeNames_.
    fill(kCocoaTable, metaCocoaDict_, cocoaAttributeNames_);
    // Editing kMediaInfoTable also edits the helper queries. Each key that has exactly one slash,
    // ends in "[1]" and starts with a known stream kind becomes one query, and MediaInfoReader
    // builds that list once per process.
    fill(kMediaInfoTable, mediaInfoLibDict_, mediaInfoKeys_);
    // These indices must match metaGroupArrays_: 0 Common, 1 Image, 2 Audio, 3 Video, 4 File.
    metaCategories_ = {QStringLiteral("Common"), QStringLiteral("Image"), QStringLiteral("Audio"),
                       QStringLiteral("Video"), QStringLiteral("File")};
    metaGroupArrays_ = {toList(kCommonNames), toList(kImageNames), toList(kAudioNames),
                        toList(kVideoNames), toList(kFileNames)};
}

const MetadataManager &MetadataManager::sharedManager()
{
    // A function-local static is built once, on the first call, even when several threads call at
    // the same time; because it is const, it is only read afterwards.
    static const MetadataManager instance;
    return instance;
}

QStringList MetadataManager::arrayForCategory(quint32 index) const
{
    // An index past the five categories, for example 5, gives an empty list instead of reading out
    // of range.
    if (index >= static_cast<quint32>(metaGroupArrays_.size()))
        return {};
    return metaGroupArrays_.at(index);
}

} // namespace quillon
