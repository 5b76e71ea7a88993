#include "engine/metadata/MediaInfoReader.h"

#include <QFile>
#include <QList>
#include <QXmlStreamReader>

#include <cstddef>
#include <MediaInfoDLL/MediaInfoDLL_Static.h>

namespace quillon {

namespace {

// One open element of the walk.
struct Level
{
    QString name;
    QHash<QString, int> childCounts;
    QString text;
    bool binary = false;
};

} // namespace

MetaDictionary mediaInfoDictionaryFromReport(const QByteArray &utf8Report)
{
    MetaDictionary dict;
    QXmlStreamReader xml(utf8Report);
    QList<Level> stack;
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
            if (stack.isEmpty() && name.compare(u"Mediainfo", Qt::CaseInsensitive) == 0) {
                skipWrapper = true;
                stack.append(Level{name, {}, {}, false});
                break;
            }
            const int position = stack.isEmpty() ? 1 : ++stack.last().childCounts[name];
            // Binary values (base64 of raw tag bytes) are no display texts.
            const bool binary = xml.attributes().value(QLatin1String("dt")) == QLatin1String("binary.base64");
            stack.append(Level{name, {}, {}, binary});
            steps.append(name + u'[' + QString::number(position) + u']');
            const qsizetype depth = steps.size();
            if (depth == 2 && steps.at(0).startsWith(u"File[", Qt::CaseInsensitive)
                && name.compare(u"track", Qt::CaseInsensitive) == 0) {
                const auto attributes = xml.attributes();
                trackHasType = attributes.hasAttribute(QLatin1String("type"));
                trackType = attributes.value(QLatin1String("type")).toString();
            }
            break;
        }
        case QXmlStreamReader::Characters:
            for (qsizetype i = stack.size() - 1; i >= 0; --i)
                stack[i].text += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            Level level = stack.takeLast();
            if (skipWrapper && stack.isEmpty())
                break;
            if (steps.size() >= 2 && trackHasType && steps.at(0).startsWith(u"File[", Qt::CaseInsensitive)
                && steps.at(1).startsWith(u"track[", Qt::CaseInsensitive)) {
                QString key = trackType;
                for (qsizetype i = 2; i < steps.size(); ++i)
                    key += u'/' + steps.at(i);
                if (!level.binary)
                    dict.insert(key, level.text);
            }
            if (steps.size() == 2)
                trackHasType = false;
            steps.removeLast();
            break;
        }
        default:
            break;
        }
    }
    if (xml.hasError())
        return {};
    return dict;
}

MediaInfoSession::MediaInfoSession(const QString &path)
{
    handle_ = MediaInfoA_New();
    if (!handle_)
        return;
    MediaInfoA_Option(handle_, "Internet", "No");
    MediaInfoA_Option(handle_, "Output", "OLDXML");
    MediaInfoA_Open(handle_, QFile::encodeName(path).constData());
}

MediaInfoSession::~MediaInfoSession()
{
    if (handle_)
        MediaInfoA_Delete(handle_);
}

MetaDictionary MediaInfoSession::reportDictionary()
{
    if (!handle_)
        return {};
    // The library overwrites its answer with the next call: copy it now.
    const char *report = MediaInfoA_Inform(handle_, 0);
    return mediaInfoDictionaryFromReport(QByteArray(report ? report : ""));
}

QString MediaInfoSession::get(int streamKind, const char *parameter)
{
    const char *value = MediaInfoA_Get(handle_, static_cast<MediaInfo_stream_C>(streamKind), 0, parameter,
                                       MediaInfo_Info_Text, MediaInfo_Info_Name);
    return value ? QString::fromUtf8(value) : QString();
}

QVariantMap MediaInfoSession::platformAttributes()
{
    QVariantMap out;
    if (!handle_)
        return out;
    enum Kind { Text, Number, Array };
    struct Field
    {
        const char *attribute;
        int stream;
        const char *parameter;
        Kind kind;
    };
    static const Field kFields[] = {
        {"kMDItemTitle", MediaInfo_Stream_General, "Title", Text},
        {"kMDItemAlbum", MediaInfo_Stream_General, "Album", Text},
        {"kMDItemAuthors", MediaInfo_Stream_General, "Performer", Array},
        {"kMDItemComposer", MediaInfo_Stream_General, "Composer", Text},
        {"kMDItemLyricist", MediaInfo_Stream_General, "Lyricist", Text},
        {"kMDItemMusicalGenre", MediaInfo_Stream_General, "Genre", Text},
        {"kMDItemComment", MediaInfo_Stream_General, "Comment", Text},
        {"kMDItemCopyright", MediaInfo_Stream_General, "Copyright", Text},
        {"kMDItemPublishers", MediaInfo_Stream_General, "Publisher", Array},
        {"kMDItemAudioEncodingApplication", MediaInfo_Stream_General, "Encoded_Application", Text},
        {"kMDItemAudioTrackNumber", MediaInfo_Stream_General, "Track/Position", Number},
        {"kMDItemTotalBitRate", MediaInfo_Stream_General, "OverallBitRate", Number},
        {"kMDItemAudioBitRate", MediaInfo_Stream_Audio, "BitRate", Number},
        {"kMDItemAudioChannelCount", MediaInfo_Stream_Audio, "Channel(s)", Number},
        {"kMDItemAudioSampleRate", MediaInfo_Stream_Audio, "SamplingRate", Number},
        {"kMDItemVideoBitRate", MediaInfo_Stream_Video, "BitRate", Number},
        {"kMDItemPixelWidth", MediaInfo_Stream_Video, "Width", Number},
        {"kMDItemPixelHeight", MediaInfo_Stream_Video, "Height", Number},
    };
    for (const Field &f : kFields) {
        const QString value = get(f.stream, f.parameter);
        if (value.isEmpty())
            continue;
        switch (f.kind) {
        case Text:
            out.insert(QLatin1String(f.attribute), value);
            break;
        case Array:
            out.insert(QLatin1String(f.attribute), value.split(QStringLiteral(" / ")));
            break;
        case Number: {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (ok)
                out.insert(QLatin1String(f.attribute), number == qint64(number) ? QVariant(qint64(number))
                                                                                 : QVariant(number));
            break;
        }
        }
    }
    bool ok = false;
    const double ms = get(MediaInfo_Stream_General, "Duration").toDouble(&ok);
    if (ok)
        out.insert(QStringLiteral("kMDItemDurationSeconds"), ms / 1000.0);
    const QString year = get(MediaInfo_Stream_General, "Recorded_Date").left(4);
    if (year.size() == 4 && year.toInt() > 0)
        out.insert(QStringLiteral("kMDItemRecordingYear"), year.toInt());
    QStringList codecs;
    for (int stream : {MediaInfo_Stream_Video, MediaInfo_Stream_Audio}) {
        const QString format = get(stream, "Format");
        if (!format.isEmpty() && !codecs.contains(format))
            codecs.append(format);
    }
    if (!codecs.isEmpty())
        out.insert(QStringLiteral("kMDItemCodecs"), codecs);
    return out;
}

} // namespace quillon
