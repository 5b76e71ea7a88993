#pragma once

#include <QString>
#include <QUrl>

namespace quillon {

class ZipFromUrlToTemp;

// Told the outcome of a profile-set download, on the main thread.
class ZipFromUrlToTempDelegate
{
public:
    virtual ~ZipFromUrlToTempDelegate() = default;
    // The archive was fetched and extracted into `folder`; the delegate uses
    // it and then calls the downloader's clearContents().
    virtual void didSuccessExtractZipToFolder(const QUrl &folder, ZipFromUrlToTemp *downloader) = 0;
    // The fetch or the extraction failed; the scratch folder is already gone.
    virtual void didFailWithError(const QString &message) = 0;
};

} // namespace quillon
