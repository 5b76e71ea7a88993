/*
 * Sends one multipart/form-data POST and waits for it on a private event loop. syncPostUrl picks a
 * boundary with boundaryAvoiding, builds the body with multipartBody, posts it through a manager
 * that lives only for the call, and aborts the reply from a single-shot timer at the deadline. A
 * KVNetworkResult holds a status and body when the server answered and an error text when the
 * request failed; it holds both when the error came with an HTTP status that isStatusError does
 * not cover.
 */
#include "util/KVNetwork.h"

#include "util/KVStringUtil.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace quillon {

namespace {

// Quote, CR and LF become their percent escapes, so a name such as a"b is written as a%22b inside
// the quoted parameter.
QByteArray quotedParameter(const QString &value)
{
    QByteArray out = value.toUtf8();
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return out;
}

// Errors Qt derives from an HTTP status: the server did answer.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // For these errors a valid status still gives a result without errorString, so isSuccess then
    // depends on the status code alone.
    const int code = int(error);
    return (code >= 201 && code <= 299) || code == QNetworkReply::ProtocolInvalidOperationError
           || (code >= 401 && code <= 499);
}

} // namespace

QString KVNetwork::boundaryAvoiding(const QList<QByteArray> &contents, const std::function<QString()> &randomPart)
{
    // Candidates are drawn until no content contains one; a caller-supplied randomPart is used in
    // place of the 16 random characters.
    for (;;) {
        const QString random = randomPart ? randomPart() : KVStringUtil::randomAlphanumericStringWithLength(16);
        const QString boundary = QStringLiteral("----WebKitFormBoundary") + random;
        const QByteArray bytes = boundary.toUtf8();
        bool clash = false;
        for (const QByteArray &content : contents)
            clash = clash || content.contains(bytes);
        if (!clash)
            return boundary;
    }
}

QByteArray KVNetwork::multipartBody(const QString &boundary, const QVariantMap &fields,
                                    const std::optional<QByteArray> &fileData, const QString &filename)
{
    // Each part opens with "--" and the boundary, and the body ends with it followed by "--". For
    // boundary B and field a=1 the body is "--B\r\n", the disposition line, a blank line, "1\r\n",
    // then "--B--\r\n".
    const QByteArray dashBoundary = "--" + boundary.toUtf8();
    QByteArray body;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        body += dashBoundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + quotedParameter(it.key()) + "\"\r\n\r\n";
        body += it.value().toString().toUtf8() + "\r\n";
    }
    if (fileData) {
        body += dashBoundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + quotedParameter(filename) + "\"\r\n";
        body += "Content-Type:application/octet-stream\r\n\r\n";
        body += *fileData;
        body += "\r\n";
    }
    body += dashBoundary + "--\r\n";
    return body;
}

KVNetworkResult KVNetwork::syncPostUrl(const QString &url, const std::optional<QByteArray> &fileData,
                                       const QString &filename, const QVariantMap &additionalHeaders,
                                       double timeoutSeconds)
{
    KVNetworkResult result;
    // A URL without a scheme, such as a bare path, is refused before any request is made.
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || target.scheme().isEmpty()) {
        result.errorString = QStringLiteral("unsupported URL");
        return result;
    }

    // These are the field values and the file bytes, the contents the boundary must not occur in.
    QList<QByteArray> contents;
    for (auto it = additionalHeaders.cbegin(); it != additionalHeaders.cend(); ++it)
        contents << it.value().toString().toUtf8();
    if (fileData)
        contents << *fileData;
    const QString boundary = boundaryAvoiding(contents);

    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("multipart/form-data; boundary=%1").arg(boundary));

    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QNetworkReply *reply = manager.post(request, multipartBody(boundary, additionalHeaders, fileData, filename));
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // Seconds become milliseconds, clamped at zero: 2.5 gives 2500 ms, and a negative time gives
    // 0, so the abort comes as soon as the loop runs.
    deadline.start(qMax(0, int(timeoutSeconds * 1000)));
    // The loop is entered only while the reply is pending. Either finished or the deadline's
    // abort, which also finishes the reply, ends it.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    // After a time-out no status or body is kept, even if headers had arrived.
    if (timedOut) {
        result.errorString = QStringLiteral("The request timed out.");
    } else {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            result.response = KVNetworkResult::Response{status.toInt(), reply->rawHeaderPairs()};
            result.data = reply->readAll();
        }
        if (reply->error() != QNetworkReply::NoError && !(status.isValid() && isStatusError(reply->error())))
            result.errorString = reply->errorString();
    }
    delete reply;
    return result;
}

} // namespace quillon
