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
// The download runs on the main thread's event loop; only an answer with
// status 200 is extracted, and HTTPS certificates are always checked.
// Every outcome frees the scratch folder: a failure before the delegate is
// told, a success through the delegate's clearContents(); destroying the
// object mid-flight aborts the download and frees it too.
class ZipFromUrlToTemp : public QObject
{
    Q_OBJECT

public:
    static constexpr double kDefaultTimeoutSeconds = 10.0;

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
    void setExtractionLimits(const ZipArchiveExtractor::Limits &limits) { limits_ = limits; }
    bool isRunning() const { return reply_ != nullptr; }
    // The outcome has been reported.
    bool isFinished() const { return finished_; }

Q_SIGNALS:
    // After the delegate was told the outcome.
    void finished();

private:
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
    ZipArchiveExtractor::Limits limits_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    QPointer<QNetworkReply> reply_;
    QFile output_;
    QTimer deadline_;
    bool writeFailed_ = false;
    bool timedOut_ = false;
    bool finished_ = false;
};

} // namespace quillon
