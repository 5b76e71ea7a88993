/*
 * Keeps one listed item: its path, its last component, its results and its state. A plain local
 * path is stored without a URL, and resourceUrl() builds the URL only when asked. fromPath uses
 * this only when isPlainLocalPath shows the path converts to a URL and back unchanged; any other
 * path gets its URL at once. indexOfFile tries the item's list index hint before it searches the
 * whole list.
 */
#include "engine/File.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"

namespace quillon {

namespace {

// Trailing slashes are removed, but a lone "/" stays: "/a/b//" becomes "/a/b".
QString pathOfUrl(const QUrl &url)
{
    QString path = pathOfFileUrl(url);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// A path that fileUrlForPath() keeps as it is, so that the URL can be made
// again from the path: absolute, no empty, "." or ".." component, no
// trailing slash, no surrogate but paired ones and escapes of bytes.
bool isPlainLocalPath(const QString &path)
{
    // A length under 2 rules out "" and "/"; a relative path or a trailing slash is also refused.
    if (path.size() < 2 || path.front() != u'/' || path.back() == u'/')
        return false;
    const char16_t *p = reinterpret_cast<const char16_t *>(path.constData());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        // A high surrogate followed by a low one is skipped as a pair. Any other surrogate is
        // allowed only as a byte escape.
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
                ++i;
            else if (!fileNameIsEscape(c))
                return false;
            continue;
        }
        if (c != u'/')
            continue;
        // The component after this slash.
        qsizetype end = i + 1;
        while (end < n && p[end] != u'/')
            ++end;
        const qsizetype length = end - i - 1;
        if (length == 0 || (length == 1 && p[i + 1] == u'.') || (length == 2 && p[i + 1] == u'.' && p[i + 2] == u'.'))
            return false;
    }
    return true;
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
    return fromPath(path, path::lastPathComponent(path), isFolder);
}

std::shared_ptr<File> File::fromPath(const QString &path, const QString &lastComponent, bool isFolder)
{
    // A path that would not convert back unchanged gets its URL now, and the constructor takes the
    // path from that URL.
    if (!isPlainLocalPath(path))
        return std::make_shared<File>(fileUrlForPath(path), isFolder);
    // An empty URL with a non-empty path is what resourceUrlIsLocalPath() checks for.
    auto file = std::make_shared<File>(QUrl(), isFolder);
    file->resourceUrlPath_ = path;
    // The caller's last component is used as given and is not checked against the path.
    file->resourceLastComponent_ = lastComponent;
    return file;
}

QUrl File::resourceUrl() const
{
    // Built on each call, since no URL is stored for a plain local path.
    if (resourceUrlIsLocalPath())
        return fileUrlForPath(resourceUrlPath_);
    return resourceUrl_;
}

void File::setResourceUrl(const QUrl &url)
{
    resourceUrl_ = url;
    // Stores the URL even for a local file, so resourceUrlIsLocalPath() is false from then on
    // unless the URL is empty.
    resourceUrlPath_ = pathOfUrl(url);
    resourceLastComponent_ = path::lastPathComponent(resourceUrlPath_);
}

qsizetype indexOfFile(const FileList &files, const File *file)
{
    // A null file has hint −1, so the search looks for a null entry.
    const qsizetype hint = file ? file->listIndexHint() : -1;
    // The hint is used only when it is in range and that slot holds this very item; a stale hint
    // falls through to the full search.
    if (hint >= 0 && hint < files.size() && files[hint].get() == file)
        return hint;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files[i].get() == file)
            return i;
    }
    return -1;
}

} // namespace quillon
