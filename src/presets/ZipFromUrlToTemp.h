#pragma once

#include "presets/ZipArchiveExtractor.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

#include <sys/types.h>

class QNetworkAccessManager;

namespace quillon {

class ContentDecoder;
class ZipFromUrlToTempDelegate;

// Fetches one ZIP archive into a new scratch folder and extracts it into a
// folder of 16 random letters and digits beside it, then tells its delegate.
// The download runs on the main thread's event loop and goes to a file in
// the scratch folder as it arrives, a gzip or deflate encoding undone on
// the way; only an answer with status 200 is extracted, and HTTPS
// certificates are always checked. An answer larger than the extractor's
// size cap (counted after decoding), one that takes longer than the total
// time limit, a write or close of the file that fails, or a redirect other
// than one to https (or, from a plain http address on this machine, to the
// same host) fails the download at once.
// Every outcome frees the scratch folder: a failure before the delegate is
// told, a success through the delegate's clearContents(); destroying the
// object mid-flight aborts the download and frees it too.
class ZipFromUrlToTemp : public QObject
{
    Q_OBJECT

public:
    static constexpr double kDefaultTimeoutSeconds = 10.0;
    static constexpr double kDefaultTotalTimeLimitSeconds = 60.0;

    // How the answer reaches its file: write(2) and close(2) unless a test
    // passes calls that fail. Each sets errno when it fails.
    struct FileCalls
    {
        std::function<ssize_t(int fd, const void *data, size_t size)> write;
        std::function<int(int fd)> close;
    };

    explicit ZipFromUrlToTemp(const QUrl &webUrl, QObject *parent = nullptr);
    ~ZipFromUrlToTemp() override;

    // Makes the scratch folder and starts the download.
    void download();
    // Saves the answer for `url` into `file` (which becomes zipFile) and
    // extracts it; a redirect is judged against `url`.
    void downloadFileFromUrl(const QUrl &url, const QUrl &file);
    // Deletes the scratch folder with everything in it (the guarded delete).
    void clearContents();

    QUrl webUrl() const { return webUrl_; }
    void setWebUrl(const QUrl &url) { webUrl_ = url; }
    QUrl tempFolder() const { return tempFolder_; }
    void setTempFolder(const QUrl &folder) { tempFolder_ = folder; }
    QUrl zipFile() const { return zipFile_; }
    void setZipFile(const QUrl &file) { zipFile_ = file; }
    ZipFromUrlToTempDelegate *delegate() const { return delegate_; }
    void setDelegate(ZipFromUrlToTempDelegate *delegate) { delegate_ = delegate; }

    // Seconds without an answer or further data before the download fails.
    void setTimeout(double seconds) { timeoutSeconds_ = seconds; }
    // Seconds the whole download may take, however steadily data comes.
    void setTotalTimeLimit(double seconds) { totalTimeLimitSeconds_ = seconds; }
    // maxTotalBytes also bounds the download itself.
    void setExtractionLimits(const ZipArchiveExtractor::Limits &limits) { limits_ = limits; }
    void setFileCalls(FileCalls calls) { fileCalls_ = std::move(calls); }
    // Whether a download fetching `from` may follow a redirect to `to`.
    static bool isRedirectAllowed(const QUrl &from, const QUrl &to);
    bool isRunning() const { return reply_ != nullptr; }
    // The outcome has been reported.
    bool isFinished() const { return finished_; }

Q_SIGNALS:
    // After the delegate was told the outcome.
    void finished();

private:
    enum class Stop { None, IdleTimeout, TotalTimeLimit, TooLarge, Failed };

    void checkStatedLength();
    void followRedirect(const QUrl &target);
    void stop(Stop reason, const QString &message = {});
    void readAvailable();
    bool save(QByteArrayView bytes);
    bool closeOutput();
    void discardOutput();
    void downloadDidFinish();
    void downloadDidFail(const QString &message);
    void report(bool success, const QUrl &folder, const QString &message);
    void abortReply();

    QUrl webUrl_;
    QUrl tempFolder_;
    QUrl zipFile_;
    ZipFromUrlToTempDelegate *delegate_ = nullptr;
    double timeoutSeconds_ = kDefaultTimeoutSeconds;
    double totalTimeLimitSeconds_ = kDefaultTotalTimeLimitSeconds;
    ZipArchiveExtractor::Limits limits_;
    FileCalls fileCalls_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    QPointer<QNetworkReply> reply_;
    QUrl fetchedUrl_; // the address being fetched: the one asked for, then the redirect's
    int output_ = -1;
    std::unique_ptr<ContentDecoder> decoder_;
    QTimer deadline_;
    QTimer totalDeadline_;
    qint64 received_ = 0; // as sent
    qint64 saved_ = 0;    // as decoded
    int redirects_ = 0;
    Stop stopped_ = Stop::None;
    QString stopMessage_;
    bool finished_ = false;
};

} // namespace quillon
