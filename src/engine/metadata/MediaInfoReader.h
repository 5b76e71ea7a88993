#pragma once

#include "engine/File.h"
#include "engine/metadata/MediaInfoHelperPool.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantMap>

#include <atomic>

namespace quillon {

// Report key to the report's text. Keys come from the file, so they are not
// kept as the catalogue's token names are.
using MediaReport = QHash<QString, QString>;

// One read of one file by the media helpers (MediaInfoHelperPool::shared()):
// done once, it answers the report dictionary of the media step and the
// platform attributes of the same file. A file the helper could not read in
// its limits, or a cancelled read, answers nothing.
class MediaInfoSession
{
public:
    explicit MediaInfoSession(const QString &path, const std::atomic<bool> *cancel = nullptr);
    ~MediaInfoSession();
    MediaInfoSession(const MediaInfoSession &) = delete;
    MediaInfoSession &operator=(const MediaInfoSession &) = delete;

    // Report key of the catalogue ("Audio/Channel_s_[1]") to the report's
    // text. Only the catalogue's keys are asked of the helper: the report
    // itself is not built.
    MediaReport reportDictionary();

    // Duration, bit rates, frame size and tags under platform attribute
    // names, for what the library recognised in the file.
    QVariantMap platformAttributes();

    MediaInfoHelperPool::Outcome outcome() const { return answer_.outcome; }

private:
    MediaInfoHelperPool::Answer answer_;
};

// The dictionary of a report in the library's classic XML form. A report
// that is empty or not well-formed gives an empty dictionary.
MediaReport mediaInfoDictionaryFromReport(const QByteArray &utf8Report);

} // namespace quillon
