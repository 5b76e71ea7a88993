/*
 * Turns one helper answer into the two forms the metadata code reads, and parses a full classic
 * XML report into the same key-to-text form. A fixed query list is built once: the kFields values
 * first, then one element query per catalogue report key. MediaInfoSession sends that list through
 * the shared pool in its constructor and keeps the answer. Values come back in query order, so
 * answer index i belongs to kFields[i] below kFieldCount and to reportKeyList()[i - kFieldCount]
 * from there on.
 */
#include "engine/metadata/MediaInfoReader.h"

#include "engine/metadata/MediaInfoProtocol.h"
#include "engine/metadata/MetadataManager.h"

#include <QList>
#include <QXmlStreamReader>

#include <iterator>
#include <utility>
#include <string>
#include <vector>

namespace quillon {

namespace {

// One open element of the walk. Its text is what the walk's text holds
// from textStart on when the element ends: the text of all its descendants.
struct Level
{
    QString name;
    // Occurrences of each child name so far; they give each child its [n] position.
    QHash<QString, int> childCounts;
    qsizetype textStart = 0;
    // Set from dt="binary.base64"; such an element is walked but never stored.
    bool binary = false;
};

} // namespace

// Keys are the track's type attribute followed by the path below the track, with each step
// numbered among its same-named siblings. A File whose track type="Audio" holds a Channel_s_
// element gives "Audio/Channel_s_[1]", and the value is the text of all of that element's
// descendants.
MediaReport mediaInfoDictionaryFromReport(const QByteArray &utf8Report)
{
    MediaReport dict;
    QXmlStreamReader xml(utf8Report);
    QList<Level> stack;
    // Every character of the report's elements, in document order.
    QString text;
    // Names of the open elements with their positions, from the report root.
    QStringList steps;
    // The classic schema wraps the report's root "File" in "Mediainfo".
    bool skipWrapper = false;
    QString trackType;
    bool trackHasType = false;

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = xml.name().toString();
            // The wrapper goes on the stack so that its end tag pops a level, but never on steps,
            // so steps[0] is the File element whether or not the wrapper is there.
            if (stack.isEmpty() && name.compare(u"Mediainfo", Qt::CaseInsensitive) == 0) {
                skipWrapper = true;
                stack.append(Level{name, {}, text.size(), false});
                break;
            }
            // The report root always counts as position 1. Every other element is numbered among
            // its parent's children of the same name, so a second Format under one track becomes
            // Format[2].
            const int position = stack.isEmpty() ? 1 : ++stack.last().childCounts[name];
            // Binary values (base64 of raw tag bytes) are no display texts.
            const bool binary = xml.attributes().value(QLatin1String("dt")) == QLatin1String("binary.base64");
            stack.append(Level{name, {}, text.size(), binary});
            steps.append(name + u'[' + QString::number(position) + u']');
            const qsizetype depth = steps.size();
            // Only a track directly under the File root sets the type that prefixes the keys
            // inside it; the descendants of a track without a type attribute are not stored.
            if (depth == 2 && steps.at(0).startsWith(u"File[", Qt::CaseInsensitive)
                && name.compare(u"track", Qt::CaseInsensitive) == 0) {
                const auto attributes = xml.attributes();
                trackHasType = attributes.hasAttribute(QLatin1String("type"));
                trackType = attributes.value(QLatin1String("type")).toString();
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (!stack.isEmpty())
                text += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            Level level = stack.takeLast();
            // The wrapper's end stores nothing and removes no step, because it never added one.
            if (skipWrapper && stack.isEmpty())
                break;
            if (steps.size() >= 2 && trackHasType && steps.at(0).startsWith(u"File[", Qt::CaseInsensitive)
                && steps.at(1).startsWith(u"track[", Qt::CaseInsensitive)) {
                // The track itself ends with two steps and is stored under its bare type, holding
                // all of its text. Tracks are not numbered in the key, so a later track of the
                // same type replaces what an earlier one stored under that key.
                QString key = trackType;
                for (qsizetype i = 2; i < steps.size(); ++i)
                    key += u'/' + steps.at(i);
                // A binary element stores nothing, but its characters stay in text and so in the
                // values of its ancestors.
                if (!level.binary)
                    dict.insert(key, text.sliced(level.textStart));
            }
            // Once the track has ended, nothing more is stored until the next typed track.
            if (steps.size() == 2)
                trackHasType = false;
            steps.removeLast();
            break;
        }
        default:
            break;
        }
    }
    // A report that is not well-formed yields nothing, not the keys parsed before the error.
    if (xml.hasError())
        return {};
    return dict;
}

namespace {

// Stream kinds as the library numbers them.
enum Stream { General = 0, Video = 1, Audio = 2 };

// How platformAttributes converts a value: kept as text, split into a list, parsed as a number, or
// not copied.
enum class Kind { Text, Number, Array, Other };

struct Field
{
    const char *attribute; // null: used by the code below, not copied
    Stream stream;
    const char *parameter;
    Kind kind;
};

// Every value asked of the library besides its report, in query order.
constexpr Field kFields[] = {
    {"kMDItemTitle", General, "Title", Kind::Text},
    {"kMDItemAlbum", General, "Album", Kind::Text},
    {"kMDItemAuthors", General, "Performer", Kind::Array},
    {"kMDItemComposer", General, "Composer", Kind::Text},
    {"kMDItemLyricist", General, "Lyricist", Kind::Text},
    {"kMDItemMusicalGenre", General, "Genre", Kind::Text},
    {"kMDItemComment", General, "Comment", Kind::Text},
    {"kMDItemCopyright", General, "Copyright", Kind::Text},
    {"kMDItemPublishers", General, "Publisher", Kind::Array},
    {"kMDItemAudioEncodingApplication", General, "Encoded_Application", Kind::Text},
    {"kMDItemAudioTrackNumber", General, "Track/Position", Kind::Number},
    {"kMDItemTotalBitRate", General, "OverallBitRate", Kind::Number},
    {"kMDItemAudioBitRate", Audio, "BitRate", Kind::Number},
    {"kMDItemAudioChannelCount", Audio, "Channel(s)", Kind::Number},
    {"kMDItemAudioSampleRate", Audio, "SamplingRate", Kind::Number},
    {"kMDItemVideoBitRate", Video, "BitRate", Kind::Number},
    {"kMDItemPixelWidth", Video, "Width", Kind::Number},
    {"kMDItemPixelHeight", Video, "Height", Kind::Number},
    {nullptr, General, "Duration", Kind::Other},
    {nullptr, General, "Recorded_Date", Kind::Other},
    {nullptr, Video, "Format", Kind::Other},
    {nullptr, Audio, "Format", Kind::Other},
};
constexpr std::size_t kFieldCount = std::size(kFields);
// The last four kFields entries are found by their distance from the end, so they must stay last
// and in this order; with 22 entries kDuration is 18 and kAudioFormat is 21.
constexpr int kDuration = int(kFieldCount) - 4;
constexpr int kRecordedDate = int(kFieldCount) - 3;
constexpr int kVideoFormat = int(kFieldCount) - 2;
constexpr int kAudioFormat = int(kFieldCount) - 1;

// The report keys the catalogue reads ("Audio/Channel_s_[1]"), each asked
// of the helper as the element it names instead of the whole report.
struct ReportKey
{
    QString key;
    std::string query;
};

std::vector<ReportKey> reportKeys()
{
    QStringList keys = MetadataManager::sharedManager().mediaInfoLibDict().keys();
    // Sorting gives the queries a fixed order, which QHash keys lack.
    keys.sort();
    std::vector<ReportKey> out;
    for (const QString &key : std::as_const(keys)) {
        // Only the first element of a name, the one every catalogue key reads.
        const qsizetype slash = key.indexOf(u'/');
        // "Audio/Channel_s_[1]" passes. "Audio" (no slash), "Audio/Format[2]" and "Audio/a/b[1]"
        // are skipped.
        if (slash <= 0 || !key.endsWith(QLatin1String("[1]")) || key.indexOf(u'/', slash + 1) >= 0)
            continue;
        const QString kind = key.left(slash);
        // This cuts the trailing "[1]". For "Audio/Channel_s_[1]" the slash is at 5 and the size
        // is 19, so 10 characters give "Channel_s_", and the query becomes "2@Channel_s_".
        const QString element = key.mid(slash + 1, key.size() - slash - 4);
        // A kind missing from kStreamKinds adds no query, so that key never gets a value.
        for (int k = 0; k < int(std::size(mediainfo_protocol::kStreamKinds)); ++k) {
            if (kind == QLatin1String(mediainfo_protocol::kStreamKinds[k]))
                out.push_back({key, std::to_string(k) + '@' + element.toStdString()});
        }
    }
    return out;
}

const std::vector<ReportKey> &reportKeyList()
{
    // Built on the first call and shared after that. queries() and reportDictionary both index
    // this one list, so their positions always agree.
    static const std::vector<ReportKey> list = reportKeys();
    return list;
}

const std::vector<std::string> &queries()
{
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (const Field &f : kFields)
            out.push_back(std::to_string(int(f.stream)) + ':' + f.parameter);
        for (const ReportKey &k : reportKeyList())
            out.push_back(k.query);
        return out;
    }();
    return list;
}

} // namespace

// The whole read happens here and blocks until the pool answers, times out or sees the cancel
// flag; both accessors only convert the stored answer.
MediaInfoSession::MediaInfoSession(const QString &path, const std::atomic<bool> *cancel)
    : answer_(MediaInfoHelperPool::shared().read(path, queries(), cancel))
{
}

MediaInfoSession::~MediaInfoSession() = default;

MediaReport MediaInfoSession::reportDictionary()
{
    MediaReport dict;
    const std::vector<ReportKey> &keys = reportKeyList();
    // An answer of any other length cannot be matched to the keys, so nothing is returned. Empty
    // values mean the element was absent and are left out.
    if (answer_.outcome != MediaInfoHelperPool::Outcome::Read || answer_.values.size() != kFieldCount + keys.size())
        return dict;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string &text = answer_.values[kFieldCount + i];
        if (!text.empty())
            dict.insert(keys[i].key, QString::fromStdString(text));
    }
    return dict;
}

QVariantMap MediaInfoSession::platformAttributes()
{
    QVariantMap out;
    if (answer_.outcome != MediaInfoHelperPool::Outcome::Read || answer_.values.size() < kFieldCount)
        return out;
    auto get = [this](int index) { return QString::fromStdString(answer_.values[std::size_t(index)]); };
    for (int i = 0; i < int(kFieldCount); ++i) {
        const Field &f = kFields[i];
        if (!f.attribute)
            continue;
        const QString value = get(i);
        if (value.isEmpty())
            continue;
        switch (f.kind) {
        case Kind::Text:
            out.insert(QLatin1String(f.attribute), value);
            break;
        case Kind::Array:
            // "A / B" becomes ["A", "B"].
            out.insert(QLatin1String(f.attribute), value.split(QStringLiteral(" / ")));
            break;
        case Kind::Number: {
            bool ok = false;
            // Whole numbers are stored as integers and others as doubles: "44100" gives 44100,
            // while "23.976" stays 23.976. A value that does not parse is dropped.
            const double number = value.toDouble(&ok);
            if (ok)
                out.insert(QLatin1String(f.attribute), number == qint64(number) ? QVariant(qint64(number))
                                                                                 : QVariant(number));
            break;
        }
        case Kind::Other:
            break;
        }
    }
    bool ok = false;
    // The duration is taken as milliseconds, so "5000" becomes 5.0 seconds.
    const double ms = get(kDuration).toDouble(&ok);
    if (ok)
        out.insert(QStringLiteral("kMDItemDurationSeconds"), ms / 1000.0);
    // Only a leading four-character year is used: "2019-05-01" gives 2019, while "UTC 2019" reads
    // as 0 and is dropped.
    const QString year = get(kRecordedDate).left(4);
    if (year.size() == 4 && year.toInt() > 0)
        out.insert(QStringLiteral("kMDItemRecordingYear"), year.toInt());
    QStringList codecs;
    // The video format comes before the audio format, and a repeat is dropped: "AVC" and "AAC"
    // give both, but "AAC" twice gives one.
    for (int index : {kVideoFormat, kAudioFormat}) {
        const QString format = get(index);
        if (!format.isEmpty() && !codecs.contains(format))
            codecs.append(format);
    }
    if (!codecs.isEmpty())
        out.insert(QStringLiteral("kMDItemCodecs"), codecs);
    return out;
}

} // namespace quillon
