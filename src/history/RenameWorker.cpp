#include "history/RenameWorker.h"

#include "util/NoReplaceMove.h"
#include "history/UndoManager.h"
#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "util/KVStringUtil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

bool lstatPath(const QString &path, struct stat &info)
{
    return ::lstat(fileNameEncode(path).constData(), &info) == 0;
}

// A case-only change that the file system treats as the same name, as on
// vfat, exFAT or casefolded ext4 folders: both paths reach one item.
bool isCaseOnlyChangeOfSameItem(const QString &from, const QString &to)
{
    if (from == to || QString::compare(from, to, Qt::CaseInsensitive) != 0)
        return false;
    struct stat fromInfo, toInfo;
    return lstatPath(from, fromInfo) && lstatPath(to, toInfo) && fromInfo.st_dev == toInfo.st_dev
        && fromInfo.st_ino == toInfo.st_ino;
}

QString reason(int error, const QString &from, const QString &to)
{
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
        return QStringLiteral("an item with that name already exists");
    case ENOENT: {
        struct stat info;
        if (!lstatPath(from, info))
            return QStringLiteral("the item no longer exists");
        return QStringLiteral("the folder \"%1\" does not exist")
            .arg(fileNameForDisplay(path::deletingLastPathComponent(to)));
    }
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EXDEV:
        return QStringLiteral("the new path is on another volume");
    case EINVAL:
        return QStringLiteral("a folder cannot be moved into itself");
    case EROFS:
        return QStringLiteral("the volume is read-only");
    case EILSEQ:
        return QStringLiteral("the name holds a character that file names cannot hold");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case ESTALE:
        return QStringLiteral("the item changed while it was being renamed");
    case kFolderMoveUnsafe: {
        struct stat info;
        if (lstatPath(from, info) && S_ISDIR(info.st_mode))
            return QStringLiteral("this file system cannot rename the folder safely");
        return QString::fromLocal8Bit(std::strerror(error));
    }
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// The longest name, in bytes, that the folder's file system takes. Names
// never pass NAME_MAX bytes here, whatever a file system reports (vfat
// reports more bytes than its 255 characters can hold).
qsizetype nameLimit(const QString &folder)
{
    const long limit = ::pathconf(fileNameEncode(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                                  _PC_NAME_MAX);
    return limit > 0 ? std::min<qsizetype>(limit, NAME_MAX) : NAME_MAX;
}

// The item's own name and a random suffix beside it; a name too long for
// that loses characters at its end, never part of one.
QString temporaryPathFor(const QString &from)
{
    const QString folder = path::deletingLastPathComponent(from);
    QString name = path::lastPathComponent(from);
    const qsizetype room = nameLimit(folder) - RenameWorker::kTemporarySuffixLength;
    while (!name.isEmpty() && fileNameEncode(name).size() > room) {
        const bool pair = name.size() >= 2 && name.back().isLowSurrogate() && name.at(name.size() - 2).isHighSurrogate();
        name.chop(pair ? 2 : 1);
    }
    return path::appendingPathComponent(
        folder, name + KVStringUtil::randomAlphanumericStringWithLength(RenameWorker::kTemporarySuffixLength));
}

QString failureMessage(const QString &from, const QString &to, const QString &reason)
{
    return QStringLiteral("\"%1\" could not be renamed to \"%2\": %3.")
        .arg(fileNameForDisplay(path::lastPathComponent(from)), fileNameForDisplay(path::lastPathComponent(to)),
             reason);
}

QString failureMessage(int error, const QString &from, const QString &to)
{
    return failureMessage(from, to, reason(error, from, to));
}

} // namespace

RenameWorker::RenameWorker()
    : history_(&UndoManager::sharedManager())
{
}

RenameWorker::RenameWorker(UndoManager &history)
    : history_(&history)
{
}

QString RenameWorker::renameFile(const QString &from, const QString &to, qint64 epoch, bool isFolder,
                                 bool undoMode, bool *historyWriteFailed)
{
    if (historyWriteFailed)
        *historyWriteFailed = false;

    // A text whose bytes would read back as other text would reach another
    // item, or give a name other than the one shown: refused before any move.
    if (!fileNameIsFaithful(from))
        return failureMessage(from, to, QStringLiteral("the item's name is not valid UTF-8"));
    if (!fileNameIsFaithful(to))
        return failureMessage(from, to, QStringLiteral("the new name is not valid UTF-8"));

    const int error = moveItem(from, to);
    if (error == EEXIST && isCaseOnlyChangeOfSameItem(from, to)) {
        const QString message = moveThroughTemporaryName(from, to);
        if (!message.isEmpty())
            return message;
    } else if (error != 0) {
        return failureMessage(error, from, to);
    }

    if (undoMode && !history_->addRecordWithOldFilename(from, to, epoch, isFolder) && historyWriteFailed)
        *historyWriteFailed = true;
    return {};
}

int RenameWorker::moveItem(const QString &from, const QString &to)
{
    return moveNoReplace(fileNameEncode(from), fileNameEncode(to));
}

// The one-step move of a case-only change finds the item itself in the way
// (or, with a plain rename, leaves the name as it was): go through a
// temporary name beside it.
QString RenameWorker::moveThroughTemporaryName(const QString &from, const QString &to)
{
    const QString temporary = temporaryPathFor(from);
    if (const int error = moveItem(from, temporary))
        return failureMessage(error, from, to);
    const int error = moveItem(temporary, to);
    if (error == 0)
        return {};
    if (const int rollBackError = moveItem(temporary, from)) {
        return failureMessage(rollBackError, temporary, from)
            + QStringLiteral(" The item is now at \"%1\".").arg(fileNameForDisplay(temporary));
    }
    return failureMessage(error, from, to);
}

} // namespace quillon
