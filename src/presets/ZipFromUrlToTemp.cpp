#include "presets/ZipFromUrlToTemp.h"

#include "platform/PathUtil.h"
#include "presets/ZipFromUrlToTempDelegate.h"
#include "util/KVFileUtil.h"
#include "util/KVStringUtil.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <sys/stat.h>

namespace quillon {

namespace {

const QString kFailedInitializing = QStringLiteral("Failed initializing request");

} // namespace

ZipFromUrlToTemp::ZipFromUrlToTemp(const QUrl &webUrl, QObject *parent) : QObject(parent), webUrl_(webUrl)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        if (reply_)
            reply_->abort();
    });
}

ZipFromUrlToTemp::~ZipFromUrlToTemp()
{
    abortReply();
    clearContents();
}

void ZipFromUrlToTemp::download()
{
    tempFolder_ = KVFileUtil::createTempFolder();
    if (tempFolder_.isEmpty()) {
        report(false, {}, kFailedInitializing);
        return;
    }
    QString name = path::lastPathComponent(webUrl_.path());
    if (name.isEmpty() || name == u"/")
        name = QStringLiteral("download.zip");
    zipFile_ = QUrl::fromLocalFile(path::appendingPathComponent(tempFolder_.toLocalFile(), name));
    downloadFileFromUrl(webUrl_, zipFile_);
}

void ZipFromUrlToTemp::downloadFileFromUrl(const QUrl &url, const QUrl &file)
{
    const QString scheme = url.scheme().toLower();
    output_.close();
    output_.setFileName(file.toLocalFile());
    if (!url.isValid() || (scheme != u"https" && scheme != u"http") || !file.isLocalFile()
        || !output_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        clearContents();
        report(false, {}, kFailedInitializing);
        return;
    }
    if (!manager_)
        manager_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    // Redirects are followed only where they keep the protocol as safe.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    writeFailed_ = false;
    timedOut_ = false;
    reply_ = manager_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &ZipFromUrlToTemp::readAvailable);
    connect(reply_, &QNetworkReply::finished, this, &ZipFromUrlToTemp::downloadDidFinish);
    deadline_.start(qMax(0, int(timeoutSeconds_ * 1000)));
}

void ZipFromUrlToTemp::readAvailable()
{
    if (!reply_ || !reply_->isOpen())
        return;
    // The time-out counts from the last data received.
    if (deadline_.isActive())
        deadline_.start();
    const QByteArray chunk = reply_->readAll();
    if (!writeFailed_ && output_.write(chunk) != chunk.size())
        writeFailed_ = true;
}

void ZipFromUrlToTemp::downloadDidFinish()
{
    deadline_.stop();
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    readAvailable();
    reply_ = nullptr;
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut_) {
        downloadDidFail(QStringLiteral("The request timed out."));
        return;
    }
    // An error page is no profile set, whatever its body.
    if (status.isValid() && status.toInt() != 200) {
        downloadDidFail(QStringLiteral("The server answered with HTTP status %1.").arg(status.toInt()));
        return;
    }
    if (reply->error() != QNetworkReply::NoError || !status.isValid()) {
        downloadDidFail(reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                 : QStringLiteral("The server sent no answer."));
        return;
    }
    if (writeFailed_ || !output_.flush()) {
        downloadDidFail(QStringLiteral("The download could not be saved: %1").arg(output_.errorString()));
        return;
    }
    output_.close();

    const QString folder = path::appendingPathComponent(tempFolder_.toLocalFile(),
                                                        KVStringUtil::randomAlphanumericStringWithLength(16));
    QString reason;
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
        reason = QStringLiteral("cannot make the folder");
    } else if (ZipArchiveExtractor::extract(zipFile_.toLocalFile(), folder, {}, nullptr, &reason, limits_)) {
        report(true, QUrl::fromLocalFile(folder), {});
        return;
    }
    clearContents();
    report(false, {}, QStringLiteral("Extracting the downloaded archive failed: %1.").arg(reason));
}

void ZipFromUrlToTemp::downloadDidFail(const QString &message)
{
    output_.close();
    clearContents();
    report(false, {}, message);
}

void ZipFromUrlToTemp::report(bool success, const QUrl &folder, const QString &message)
{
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
    output_.close();
    if (tempFolder_.isEmpty())
        return;
    if (KVFileUtil::folderExists(tempFolder_.toLocalFile()))
        KVFileUtil::removeDirectoryOrFile(tempFolder_);
}

void ZipFromUrlToTemp::abortReply()
{
    deadline_.stop();
    if (QNetworkReply *reply = reply_) {
        reply_ = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

} // namespace quillon
