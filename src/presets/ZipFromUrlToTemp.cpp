/*
 * Downloads one archive over HTTP or HTTPS into a file in a fresh scratch folder, extracts it into
 * a subfolder with a random name, and reports to the delegate. Control runs through reply signals:
 * metaDataChanged checks the stated length, redirected vets each redirect, readyRead streams
 * chunks through a ContentDecoder into a raw file descriptor, and finished turns the recorded stop
 * reason or the reply's state into one report. Both timers and every check funnel into stop(),
 * which records the first reason and aborts the reply, so the outcome is decided in
 * downloadDidFinish. Counters, decoder and file are reset for each request and again when a
 * redirect is followed.
 */
#include "presets/ZipFromUrlToTemp.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "presets/ContentDecoder.h"
#include "presets/ProfileServer.h"
#include "presets/ZipFromUrlToTempDelegate.h"
#include "util/KVFileUtil.h"
#include "util/KVStringUtil.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace quillon {

namespace {

const QString kFailedInitializing = QStringLiteral("Failed initializing request");
// What the network layer may hold of the answer before it is written out.
constexpr qint64 kReadBufferBytes = 256 * 1024;

int milliseconds(double seconds)
{
    // Converts seconds to timer milliseconds, clamped to the int range: 10.0 gives 10000, a
    // negative value gives 0, and anything beyond int's maximum is held at that maximum.
    return int(qBound(0.0, seconds * 1000.0, double(std::numeric_limits<int>::max())));
}

QString saveFailure(int error)
{
    // qt_error_string turns the errno captured by the caller into readable text.
    return QStringLiteral("The download could not be saved: %1.").arg(qt_error_string(error));
}

} // namespace

// Defaults to the real write(2) and close(2). Each timer's time-out stops the download with its
// own reason, which downloadDidFinish turns into a message.
ZipFromUrlToTemp::ZipFromUrlToTemp(const QUrl &webUrl, QObject *parent)
    : QObject(parent), webUrl_(webUrl), fileCalls_{::write, ::close}
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { stop(Stop::IdleTimeout); });
    totalDeadline_.setSingleShot(true);
    connect(&totalDeadline_, &QTimer::timeout, this, [this] { stop(Stop::TotalTimeLimit); });
}

ZipFromUrlToTemp::~ZipFromUrlToTemp()
{
    // abortReply disconnects before aborting, so destruction never reaches downloadDidFinish or
    // the delegate. clearContents then closes the file and removes the scratch folder.
    abortReply();
    clearContents();
}

void ZipFromUrlToTemp::download()
{
    tempFolder_ = KVFileUtil::createTempFolder();
    // An empty URL means the scratch folder could not be made; nothing has started, so the failure
    // is reported at once.
    if (tempFolder_.isEmpty()) {
        report(false, {}, kFailedInitializing);
        return;
    }
    QString name = path::lastPathComponent(webUrl_.path());
    // A URL whose path gives no file name, or only "/", saves to "download.zip".
    if (name.isEmpty() || name == u"/")
        name = QStringLiteral("download.zip");
    zipFile_ = fileUrlForPath(path::appendingPathComponent(pathOfFileUrl(tempFolder_), name));
    downloadFileFromUrl(webUrl_, zipFile_);
}

void ZipFromUrlToTemp::downloadFileFromUrl(const QUrl &url, const QUrl &file)
{
    const QString scheme = url.scheme().toLower();
    // Any file left open by an earlier request is closed first, so output_ is -1 unless the open
    // below succeeds.
    discardOutput();
    // Only a valid http or https URL saved to a local file gets a file opened. Any other case
    // leaves output_ negative and fails as an initialization error.
    if (url.isValid() && (scheme == u"https" || scheme == u"http") && file.isLocalFile()) {
        // The file is truncated on open and, by mode 0600, readable and writable only by its
        // owner.
        output_ = ::open(fileNameEncode(pathOfFileUrl(file)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                         0600);
    }
    if (output_ < 0) {
        clearContents();
        report(false, {}, kFailedInitializing);
        return;
    }
    zipFile_ = file;
    fetchedUrl_ = url;
    if (!manager_)
        manager_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    // Each redirect is checked before it is followed; one at most.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // The network layer allows two redirects so that a second one is still announced to
    // followRedirect, whose own count rejects it with a readable message.
    request.setMaximumRedirectsAllowed(2);
    // Named here, the encodings are left to our decoder instead of the
    // network layer, so the decoded bytes are counted against the cap.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    // Every per-request field is reset before the request is sent, so nothing of an earlier
    // request carries over.
    stopped_ = Stop::None;
    stopMessage_.clear();
    decoder_.reset();
    received_ = 0;
    saved_ = 0;
    redirects_ = 0;
    reply_ = manager_->get(request);
    // Bounding the buffer keeps about 256 KiB in memory at most while readAvailable drains it into
    // the file.
    reply_->setReadBufferSize(kReadBufferBytes);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &ZipFromUrlToTemp::checkStatedLength);
    connect(reply_, &QNetworkReply::redirected, this, &ZipFromUrlToTemp::followRedirect);
    connect(reply_, &QNetworkReply::readyRead, this, &ZipFromUrlToTemp::readAvailable);
    connect(reply_, &QNetworkReply::finished, this, &ZipFromUrlToTemp::downloadDidFinish);
    // Both timers start with the request. The idle one is restarted on every chunk; the total one
    // never is.
    deadline_.start(milliseconds(timeoutSeconds_));
    totalDeadline_.start(milliseconds(totalTimeLimitSeconds_));
}

bool ZipFromUrlToTemp::isRedirectAllowed(const QUrl &from, const QUrl &to)
{
    const QString scheme = to.scheme().toLower();
    // Credentials in the target are refused for every scheme.
    if (!to.isValid() || !to.userInfo().isEmpty())
        return false;
    if (scheme == u"https")
        return !to.host().isEmpty();
    return scheme == u"http" && from.scheme().compare(u"http", Qt::CaseInsensitive) == 0
           && ProfileServer::isLoopbackHost(from.host()) && to.host().compare(from.host(), Qt::CaseInsensitive) == 0;
}

void ZipFromUrlToTemp::checkStatedLength()
{
    if (!reply_)
        return;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // A stated length over the cap stops the download before any body arrives. Without the header,
    // readAvailable does the counting.
    if (length.isValid() && length.toLongLong() > limits_.maxTotalBytes)
        stop(Stop::TooLarge);
}

void ZipFromUrlToTemp::followRedirect(const QUrl &target)
{
    if (!reply_)
        return;
    // The target may be relative, so it is resolved against the address currently fetched.
    const QUrl to = fetchedUrl_.resolved(target);
    // The first redirect makes the count 1 and passes; a second makes it 2 and stops.
    if (++redirects_ > 1) {
        stop(Stop::Failed, QStringLiteral("The server redirected the download more than once."));
        return;
    }
    if (!isRedirectAllowed(fetchedUrl_, to)) {
        stop(Stop::Failed, QStringLiteral("The server redirected the download to %1, which is not allowed.")
                               .arg(to.toDisplayString(QUrl::RemoveUserInfo)));
        return;
    }
    // Nothing of the redirecting answer belongs in the archive.
    if (::ftruncate(output_, 0) != 0 || ::lseek(output_, 0, SEEK_SET) != 0) {
        stop(Stop::Failed, saveFailure(errno));
        return;
    }
    fetchedUrl_ = to;
    decoder_.reset();
    received_ = 0;
    saved_ = 0;
    // Under UserVerifiedRedirectPolicy, only this signal lets the reply follow the redirect. Each
    // rejecting branch above returns without it, after stop() has aborted the reply.
    Q_EMIT reply_->redirectAllowed();
}

void ZipFromUrlToTemp::stop(Stop reason, const QString &message)
{
    // The first reason wins. A later stop, such as a timer firing after a size stop, changes
    // nothing.
    if (stopped_ != Stop::None)
        return;
    stopped_ = reason;
    stopMessage_ = message;
    // Aborting makes the reply finish, so downloadDidFinish reports the recorded reason.
    if (reply_)
        reply_->abort();
}

void ZipFromUrlToTemp::readAvailable()
{
    // Data arriving after a stop is dropped, since the reply is being aborted.
    if (!reply_ || !reply_->isOpen() || stopped_ != Stop::None)
        return;
    // The idle time-out counts from the last data received.
    if (deadline_.isActive())
        deadline_.start();
    const QByteArray chunk = reply_->readAll();
    if (chunk.isEmpty())
        return;
    // received_ counts bytes as sent, so an encoded answer is capped before decoding as well as
    // after.
    received_ += chunk.size();
    if (received_ > limits_.maxTotalBytes) {
        stop(Stop::TooLarge);
        return;
    }
    // The decoder is chosen on the first chunk, once the Content-Encoding header is known. When no
    // decoder is returned, `unreadable` carries the message.
    if (!decoder_) {
        QString unreadable;
        decoder_ = ContentDecoder::forEncoding(reply_->rawHeader("Content-Encoding"), &unreadable);
        if (!decoder_) {
            stop(Stop::Failed, unreadable);
            return;
        }
    }
    // The callback returns false to stop decoding, and reason and failure record why. An empty
    // failure means the decoder itself failed, so its error() is used.
    Stop reason = Stop::Failed;
    QString failure;
    const bool decoded = decoder_->feed(chunk, [&](QByteArrayView piece) {
        // saved_ counts decoded bytes, which is the size the file reaches.
        saved_ += piece.size();
        if (saved_ > limits_.maxTotalBytes) {
            reason = Stop::TooLarge;
            return false;
        }
        if (!save(piece)) {
            failure = saveFailure(errno);
            return false;
        }
        return true;
    });
    if (!decoded)
        stop(reason, failure.isEmpty() ? decoder_->error() : failure);
}

bool ZipFromUrlToTemp::save(QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    // Writes can be partial. The loop advances past what was written, retries on EINTR, and treats
    // a zero-byte write as EIO so the caller always has an errno to report.
    while (left > 0) {
        const ssize_t written = fileCalls_.write(output_, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Errors of a network file system or a full disk may surface only here.
bool ZipFromUrlToTemp::closeOutput()
{
    // std::exchange marks the descriptor closed before close runs, so a second call never closes
    // it again. With no file open, the result is success.
    const int fd = std::exchange(output_, -1);
    return fd < 0 || fileCalls_.close(fd) == 0;
}

void ZipFromUrlToTemp::discardOutput()
{
    (void)closeOutput();
}

void ZipFromUrlToTemp::downloadDidFinish()
{
    // The timers stop first, so neither can call stop() while the outcome is decided.
    deadline_.stop();
    totalDeadline_.stop();
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    // Drains bytes that arrived with the finish signal before the file is judged.
    readAvailable();
    reply_ = nullptr;
    // deleteLater defers deletion, so the reply's error and attributes can still be read below.
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A recorded stop outranks the reply's own error, which after abort() is only the
    // cancellation.
    switch (stopped_) {
    case Stop::None:
        break;
    case Stop::IdleTimeout:
        downloadDidFail(QStringLiteral("The request timed out."));
        return;
    case Stop::TotalTimeLimit:
        downloadDidFail(QStringLiteral("The download took longer than %1 seconds.").arg(totalTimeLimitSeconds_));
        return;
    case Stop::TooLarge:
        downloadDidFail(QStringLiteral("The download is larger than %1, the most a profile set may hold.")
                            .arg(QLocale::c().formattedDataSize(limits_.maxTotalBytes, 0)));
        return;
    case Stop::Failed:
        downloadDidFail(stopMessage_);
        return;
    }
    // A connection that failed, after a redirect too, keeps the status of
    // the answer before it: the failure is what happened.
    const QNetworkReply::NetworkError error = reply->error();
    // Codes below ContentAccessDenied are connection and proxy failures. Content errors from
    // ContentAccessDenied up fall through, so the status check can name the status.
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
        downloadDidFail(redirects_ == 0
                            ? reply->errorString()
                            : QStringLiteral("The download was redirected to %1, where it failed: %2")
                                  .arg(fetchedUrl_.toDisplayString(QUrl::RemoveUserInfo), reply->errorString()));
        return;
    }
    // An error page is no profile set, whatever its body.
    if (status.isValid() && status.toInt() != 200) {
        // A 404 answer, for instance, fails with a message naming status 404.
        downloadDidFail(QStringLiteral("The server answered with HTTP status %1.").arg(status.toInt()));
        return;
    }
    // Reached with status 200 and a content-level error, or with no status at all.
    if (error != QNetworkReply::NoError || !status.isValid()) {
        downloadDidFail(error != QNetworkReply::NoError ? reply->errorString()
                                                        : QStringLiteral("The server sent no answer."));
        return;
    }
    // A compressed stream cut short would leave a truncated archive, so the decoder must have seen
    // its end.
    if (decoder_ && !decoder_->isComplete()) {
        downloadDidFail(QStringLiteral("The download ended before its compressed data did."));
        return;
    }
    // The close is checked before extraction, because a failed close can leave the file
    // incomplete.
    if (!closeOutput()) {
        downloadDidFail(saveFailure(errno));
        return;
    }

    // The extraction folder sits inside the scratch folder, so clearContents removes it along with
    // everything else.
    const QString folder = path::appendingPathComponent(pathOfFileUrl(tempFolder_),
                                                        KVStringUtil::randomAlphanumericStringWithLength(16));
    QString reason;
    if (::mkdir(fileNameEncode(folder).constData(), 0700) != 0) {
        reason = QStringLiteral("cannot make the folder");
    } else if (ZipArchiveExtractor::extract(pathOfFileUrl(zipFile_), folder, {}, nullptr, &reason, limits_)) {
        // On success the scratch folder stays for the delegate, which is expected to call
        // clearContents.
        report(true, fileUrlForPath(folder), {});
        return;
    }
    // A failed mkdir or extraction frees the scratch folder before the delegate is told.
    clearContents();
    report(false, {}, QStringLiteral("Extracting the downloaded archive failed: %1.").arg(reason));
}

void ZipFromUrlToTemp::downloadDidFail(const QString &message)
{
    clearContents();
    report(false, {}, message);
}

void ZipFromUrlToTemp::report(bool success, const QUrl &folder, const QString &message)
{
    // finished_ is set before the delegate runs, so isFinished() is already true inside its
    // callbacks. The signal follows the delegate.
    finished_ = true;
    if (delegate_) {
        if (success)
            delegate_->didSuccessExtractZipToFolder(folder, this);
        else
            delegate_->didFailWithError(message);
    }
    Q_EMIT finished();
}

void ZipFromUrlToTemp::clearContents()
{
    // The file is closed before its folder is removed; with no scratch folder, only the close
    // happens. tempFolder_ keeps its value, so a second call finds the folder gone and removes
    // nothing.
    discardOutput();
    if (tempFolder_.isEmpty())
        return;
    if (KVFileUtil::folderExists(pathOfFileUrl(tempFolder_)))
        KVFileUtil::removeDirectoryOrFile(tempFolder_);
}

void ZipFromUrlToTemp::abortReply()
{
    deadline_.stop();
    totalDeadline_.stop();
    if (QNetworkReply *reply = reply_) {
        reply_ = nullptr;
        // Disconnecting before abort() keeps the finish signal that abort raises from reaching
        // downloadDidFinish.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

} // namespace quillon
