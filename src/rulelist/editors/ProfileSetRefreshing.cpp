/*
 * Refreshes a kind's installed profile set. A click builds this build's set address from the
 * profile server and starts a ZipFromUrlToTemp download. As that download's delegate, this object
 * installs the extracted folder and shows the outcome in an alert. Downloads are tracked by
 * guarded pointers in downloads_, and the latest is also held in zipFromUrlToTemp_. Finished
 * downloads other than the latest are deleted, and whatever remains is deleted in the destructor.
 */
#include "rulelist/editors/ProfileSetRefreshing.h"

#include "platform/FileNameCodec.h"
#include "presets/ProfileServer.h"
#include "presets/ProfileSetInstaller.h"
#include "presets/ZipFromUrlToTemp.h"
#include "util/KVBundle.h"
#include "util/widgets/KVAlert.h"

namespace quillon {

ProfileSetRefreshing::ProfileSetRefreshing(ProfileKind kind, QObject *owner) : kind_(kind), owner_(owner) {}

ProfileSetRefreshing::~ProfileSetRefreshing()
{
    // Downloads still running end here, silently; each frees its folder.
    for (const QPointer<ZipFromUrlToTemp> &downloader : std::as_const(downloads_))
        delete downloader.data();
}

std::optional<QUrl> ProfileSetRefreshing::profileSetUrl() const
{
    const std::optional<QUrl> base = ProfileServer::baseUrl();
    if (!base)
        return std::nullopt;
    // The product build is filled into the kind's download pattern with QString::arg. The
    // resulting path is then resolved against the server base.
    return ProfileServer::urlForPath(*base, ProfileKindInfo::of(kind_).downloadPattern.arg(KVBundle::productBuild()));
}

void ProfileSetRefreshing::refreshProfilesBtnClicked()
{
    const std::optional<QUrl> url = profileSetUrl();
    // With no profile server set, the user is told so and nothing is downloaded.
    if (!url) {
        KVAlert::showError(ProfileServer::notSetMessage(),
                           ProfileServer::notSetDetails(ProfileKindInfo::of(kind_).kindWord));
        return;
    }
    // The downloader is registered before download() starts, so the delegate and the finished
    // connection are in place before it can report.
    setZipFromUrlToTemp(new ZipFromUrlToTemp(*url));
    zipFromUrlToTemp_->download();
}

void ProfileSetRefreshing::setZipFromUrlToTemp(ZipFromUrlToTemp *downloader)
{
    // The one replaced is dropped once it has reported, not before.
    if (zipFromUrlToTemp_ && zipFromUrlToTemp_->isFinished()) {
        downloads_.removeAll(zipFromUrlToTemp_);
        zipFromUrlToTemp_->deleteLater();
    }
    zipFromUrlToTemp_ = downloader;
    if (!downloader)
        return;
    // The downloader has no QObject parent, so its lifetime rests on downloads_ and the destructor
    // alone.
    downloader->setParent(nullptr);
    downloader->setDelegate(this);
    downloads_.append(downloader);
    // Using owner_ as the context drops this connection when the owner is destroyed.
    QObject::connect(downloader, &ZipFromUrlToTemp::finished, owner_,
                     [this, downloader] { downloaderFinished(downloader); });
}

int ProfileSetRefreshing::downloadsInFlight() const
{
    int running = 0;
    for (const QPointer<ZipFromUrlToTemp> &downloader : downloads_)
        running += downloader && !downloader->isFinished();
    return running;
}

void ProfileSetRefreshing::downloaderFinished(ZipFromUrlToTemp *downloader)
{
    downloads_.removeAll(downloader);
    // Entries whose downloader has already been deleted are pruned here as well.
    downloads_.removeAll(nullptr);
    if (downloader != zipFromUrlToTemp_)
        downloader->deleteLater();
    else
        downloads_.append(downloader); // kept until replaced; freed with the view
}

void ProfileSetRefreshing::didSuccessExtractZipToFolder(const QUrl &folder, ZipFromUrlToTemp *downloader)
{
    QString failure;
    // The install reads the extracted folder from its file path. Any failure text is written into
    // failure.
    const ProfileSetInstaller::Outcome outcome = ProfileSetInstaller::install(pathOfFileUrl(folder), kind_, &failure);
    if (outcome == ProfileSetInstaller::Outcome::Failed)
        KVAlert::showError(ProfileSetInstaller::title(outcome, kind_), failure);
    else
        KVAlert::showInfo(ProfileSetInstaller::title(outcome, kind_), ProfileSetInstaller::details(outcome, kind_));
    // The downloader's extracted contents are cleared once the install has run, whatever the
    // outcome.
    downloader->clearContents();
}

void ProfileSetRefreshing::didFailWithError(const QString &message)
{
    KVAlert::showError(ProfileSetInstaller::title(ProfileSetInstaller::Outcome::Failed, kind_), message);
}

} // namespace quillon
