/*
 * String-only path arithmetic over QStringView, with '/' as the only separator and no filesystem
 * access. trimmedLength drops trailing slashes, lastComponentRange finds the last component inside
 * that trimmed span, and extensionDot finds the extension's dot inside the component. Each public
 * function slices the input using those indices, and empty input gives an empty result.
 */
#include "platform/PathUtil.h"

namespace quillon::path {

namespace {

// QStringView::lastIndexOf(QChar) goes through the general substring search;
// these names are short, a plain loop is much faster.
qsizetype lastIndexOfChar(QStringView s, char16_t c)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s[i] == c)
            return i;
    }
    return -1;
}

// Length of the path once trailing slashes are dropped (a lone "/" stays).
qsizetype trimmedLength(QStringView path)
{
    qsizetype n = path.size();
    // n > 1 keeps a lone root, so "///" trims to "/" while "a//" trims to "a".
    while (n > 1 && path[n - 1] == u'/')
        --n;
    return n;
}

// Range [start, end) of the last component in the trimmed path.
void lastComponentRange(QStringView path, qsizetype &start, qsizetype &end)
{
    end = trimmedLength(path);
    // A path that trims to "/" gives the range [0, 1), so its last component is "/" itself.
    if (end == 1 && path[0] == u'/') {
        start = 0;
        return;
    }
    const qsizetype slash = lastIndexOfChar(path.first(end), u'/');
    // For "/a/b/", end is 4 and the slash sits at 2, so the range is [3, 4), which is "b".
    start = slash < 0 ? 0 : slash + 1;
}

// Index of the dot that starts the extension inside [start, end), or -1.
qsizetype extensionDot(QStringView path, qsizetype start, qsizetype end)
{
    const QStringView name = path.sliced(start, end - start);
    const qsizetype dot = lastIndexOfChar(name, u'.');
    // dot <= 0 covers both no dot (-1) and a leading dot (".profile"), and the second test covers
    // "a."; for "a.tar.gz" dot is 5, giving "gz".
    if (dot <= 0 || dot == name.size() - 1)
        return -1;
    if (name == u"/")
        return -1;
    return start + dot;
}

} // namespace

QString lastPathComponent(QStringView path)
{
    if (path.isEmpty())
        return QString();
    qsizetype start, end;
    lastComponentRange(path, start, end);
    return path.sliced(start, end - start).toString();
}

QString deletingLastPathComponent(QStringView path)
{
    if (path.isEmpty())
        return QString();
    qsizetype start, end;
    lastComponentRange(path, start, end);
    if (end == 1 && path[0] == u'/')
        return QStringLiteral("/");
    // A single relative component has no parent, so "a" gives "".
    if (start == 0)
        return QStringLiteral("");
    // Slashes before the component are trimmed, but never the root: "/a//b" gives "/a" and "/b"
    // gives "/".
    qsizetype folderEnd = start;
    while (folderEnd > 1 && path[folderEnd - 1] == u'/')
        --folderEnd;
    return path.first(folderEnd).toString();
}

QString appendingPathComponent(QStringView path, QStringView component)
{
    qsizetype from = 0;
    // Leading slashes of the component are skipped so that "/a" + "/b" gives "/a/b" and not
    // "/a//b".
    while (from < component.size() && component[from] == u'/')
        ++from;
    component = component.sliced(from);
    if (path.isEmpty())
        return component.toString();
    const qsizetype keep = trimmedLength(path);
    QString out;
    out.reserve(keep + 1 + component.size());
    out.append(path.first(keep));
    // A path that trims to "/" already ends in a slash, so "/" + "b" gives "/b".
    if (!out.endsWith(u'/'))
        out.append(u'/');
    out.append(component);
    return out;
}

QString pathExtension(QStringView path)
{
    if (path.isEmpty())
        return QStringLiteral("");
    qsizetype start, end;
    lastComponentRange(path, start, end);
    const qsizetype dot = extensionDot(path, start, end);
    if (dot < 0)
        return QStringLiteral("");
    // The slice runs up to the trimmed end: "x/a.txt/" has end 7 and dot 3, which gives "txt".
    return path.sliced(dot + 1, end - dot - 1).toString();
}

qsizetype extensionDotIndex(QStringView path)
{
    // Unlike pathExtension, a trailing slash gives -1 instead of looking at the component before
    // it.
    if (path.isEmpty() || path.endsWith(u'/'))
        return -1;
    qsizetype start, end;
    lastComponentRange(path, start, end);
    return extensionDot(path, start, end);
}

QString deletingPathExtension(QStringView path)
{
    if (path.isEmpty())
        return path.toString();
    qsizetype start, end;
    lastComponentRange(path, start, end);
    const qsizetype dot = extensionDot(path, start, end);
    if (dot < 0)
        return path.toString();
    // Cutting at the dot also drops any trailing slashes, so "a.txt/" gives "a".
    return path.first(dot).toString();
}

} // namespace quillon::path
