#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace quillon {

// What came back from a request; each part is present only when there was one.
struct KVNetworkResult
{
    struct Response
    {
        int statusCode = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    std::optional<Response> response;   // the server answered
    std::optional<QString> errorString; // the request failed (refused, timed out, bad URL, TLS, ...)
    std::optional<QByteArray> data;     // the response body

    // Only an answer with status 200 is a success; no answer is a failure.
    bool isSuccess() const { return response && response->statusCode == 200 && !errorString; }
};

// One multipart form POST, waited for on the calling thread (never the main
// thread: it blocks up to the time-out). Create one object per request.
class KVNetwork
{
public:
    // Posts the fields (one text part each, in key order) and, when file data
    // is given, a part "file" with the file name. No cookies are sent or kept;
    // HTTPS certificates are checked.
    KVNetworkResult syncPostUrl(const QString &url, const std::optional<QByteArray> &fileData,
                                const QString &filename, const QVariantMap &additionalHeaders,
                                double timeoutSeconds);

    // "----WebKitFormBoundary" and 16 random letters and digits, made anew
    // until it occurs in none of the contents.
    static QString boundaryAvoiding(const QList<QByteArray> &contents,
                                    const std::function<QString()> &randomPart = {});
    // The form body. A double quote, CR or LF in a field name or the file name
    // is percent-encoded so it cannot end the header line.
    static QByteArray multipartBody(const QString &boundary, const QVariantMap &fields,
                                    const std::optional<QByteArray> &fileData, const QString &filename);
};

} // namespace quillon
