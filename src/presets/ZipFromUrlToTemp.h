#pragma once

#include "presets/ZipArchiveExtractor.h"

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace quillon {

class ZipFromUrlToTempDelegate;

// Fetches one ZIP archive into a new scratch folder and extracts it into a
// folder of 16 random letters and digits beside it, then tells its delegate.
// The download runs on the main thread's event loop and goes to a file in
// the scratch folder as it arrives; only an answer with status 200 is
// extracted, and HTTPS certificates are always checked. An answer larger
// than the extractor's size cap, one that takes longer than the total time
// limit, or a redirect other than one to https (or, from a plain http
// address on this machine, to the same host) fails the download.
// Every outcome frees the scratch folder: a failure before the delegate is
// told, a success through the delegate's clearContents(); destroying the
// object mid-flight aborts the download and frees it too.
class ZipFromUrlToTemp : public QObject
{
    Q_OBJECT

public:
    static constexpr double kDefaultTimeoutSeconds = 10.0;
    static constexpr double kDefaultTotalTimeLimitSeconds = 60.0;

    explicit ZipFromUrlToTemp(const QUrl &webUrl, QObject *parent = nullptr);
    ~ZipFromUrlToTemp() override;

    // Makes the scratch folder and starts the download.
    void download();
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
    // Whether a download of `from` may follow a redirect to `to`.
    static bool isRedirectAllowed(const QUrl &from, const QUrl &to);
    bool isRunning() const { return reply_ != nullptr; }
    // The outcome has been reported.
    bool isFinished() const { return finished_; }

Q_SIGNALS:
    // After the delegate was told the outcome.
    void finished();

private:
    enum class Stop { None, IdleTimeout, TotalTimeLimit, TooLarge, Redirect };

    void checkStatedLength();
    void followRedirect(const QUrl &target);
    void stop(Stop reason, const QString &message = {});
    void readAvailable();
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
    std::unique_ptr<QNetworkAccessManager> manager_;
    QPointer<QNetworkReply> reply_;
    QFile output_;
    QTimer deadline_;
    QTimer totalDeadline_;
    qint64 received_ = 0;
    int redirects_ = 0;
    bool writeFailed_ = false;
    Stop stopped_ = Stop::None;
    QString stopMessage_;
    bool finished_ = false;
};

} // namespace quillon
