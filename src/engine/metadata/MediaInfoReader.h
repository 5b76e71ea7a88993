#pragma once

#include "engine/File.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace quillon {

// One libmediainfo handle on one file: opened once, it answers the report
// dictionary of the media step and the platform attributes of the same
// file. The handle is deleted with the object.
class MediaInfoSession
{
public:
    explicit MediaInfoSession(const QString &path);
    ~MediaInfoSession();
    MediaInfoSession(const MediaInfoSession &) = delete;
    MediaInfoSession &operator=(const MediaInfoSession &) = delete;

    // Report key ("Audio/Channel_s_[1]") to the report's text.
    MetaDictionary reportDictionary();

    // Duration, bit rates, frame size and tags under platform attribute
    // names, for what the library recognised in the file.
    QVariantMap platformAttributes();

private:
    QString get(int streamKind, const char *parameter);

    void *handle_ = nullptr;
};

// The dictionary of a report in the library's classic XML form. A report
// that is empty or not well-formed gives an empty dictionary.
MetaDictionary mediaInfoDictionaryFromReport(const QByteArray &utf8Report);

} // namespace quillon
