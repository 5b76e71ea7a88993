#include "engine/File.h"

#include "platform/PathUtil.h"

namespace quillon {

namespace {

QString pathOfUrl(const QUrl &url)
{
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

File::File(const QUrl &resourceUrl, bool isFolder)
    : resourceUrl_(resourceUrl), resourceUrlPath_(pathOfUrl(resourceUrl)),
      resourceLastComponent_(path::lastPathComponent(resourceUrlPath_)), isFolder_(isFolder)
{
}

std::shared_ptr<File> File::initResourceWithUrl(const QUrl &resourceUrl, bool isFolder)
{
    return std::make_shared<File>(resourceUrl, isFolder);
}

std::shared_ptr<File> File::fromPath(const QString &path, bool isFolder)
{
    return std::make_shared<File>(QUrl::fromLocalFile(path), isFolder);
}

void File::setResourceUrl(const QUrl &url)
{
    resourceUrl_ = url;
    resourceUrlPath_ = pathOfUrl(url);
    resourceLastComponent_ = path::lastPathComponent(resourceUrlPath_);
}

qsizetype indexOfFile(const FileList &files, const File *file)
{
    const qsizetype hint = file ? file->listIndexHint() : -1;
    if (hint >= 0 && hint < files.size() && files[hint].get() == file)
        return hint;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files[i].get() == file)
            return i;
    }
    return -1;
}

} // namespace quillon
