#pragma once

#include "presets/ProfileKind.h"
#include "presets/ZipFromUrlToTemp.h"
#include "presets/ZipFromUrlToTempDelegate.h"

#include <QList>
#include <QPointer>
#include <QUrl>

class QObject;

namespace quillon {

// The refresh of an editor row's installed profile set: downloads the set
// made for this build from the profile server, installs it into "Common"
// when newer and tells the user the outcome. The latest download is
// zipFromUrlToTemp(); one started earlier keeps running until it reports.
class ProfileSetRefreshing : public ZipFromUrlToTempDelegate
{
public:
    // `owner` (the editor view) owns the downloads: they end with it.
    ProfileSetRefreshing(ProfileKind kind, QObject *owner);
    ~ProfileSetRefreshing() override;

    // The address of this build's set, when a profile server is set.
    std::optional<QUrl> profileSetUrl() const;

    void refreshProfilesBtnClicked();
    ZipFromUrlToTemp *zipFromUrlToTemp() const { return zipFromUrlToTemp_; }
    void setZipFromUrlToTemp(ZipFromUrlToTemp *downloader);
    // Downloads started and not yet reported.
    int downloadsInFlight() const;

    // ZipFromUrlToTempDelegate
    void didSuccessExtractZipToFolder(const QUrl &folder, ZipFromUrlToTemp *downloader) override;
    void didFailWithError(const QString &message) override;

private:
    void downloaderFinished(ZipFromUrlToTemp *downloader);

    ProfileKind kind_;
    QObject *owner_;
    QPointer<ZipFromUrlToTemp> zipFromUrlToTemp_;
    QList<QPointer<ZipFromUrlToTemp>> downloads_;
};

} // namespace quillon
