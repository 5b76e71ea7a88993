/*
 * Extracts a ZIP archive into a folder in two passes over the central directory. The first pass
 * reads and checks every entry (name, kind, encryption, counts, stated sizes, duplicate chosen
 * files) and keeps a copy of each. The second pass reads each entry again, requires it to equal
 * the checked copy, and only then makes folders or writes files. Files are created exclusively and
 * without following links, so nothing already in the folder is overwritten. Sizes are checked
 * again while the data is read, against both the entry's stated size and the total limit.
 */
#include "presets/ZipArchiveExtractor.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "platform/ReadOnlyFile.h"
#include "presets/ZipDeviceIo.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <minizip/unzip.h>
#include <unicode/ucnv.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace quillon {

namespace {

// Bit 0 of the ZIP general-purpose flags marks an encrypted entry, and bit 11 marks a UTF-8 name.
constexpr uLong kEncryptedFlag = 1u << 0;
constexpr uLong kUtf8NameFlag = 1u << 11;
// The high byte of "version made by" is the host system; only these hosts store a Unix mode in the
// high 16 bits of the external attributes.
constexpr uLong kHostUnix = 3;
constexpr uLong kHostDarwin = 19;
// The MS-DOS directory bit in the low byte of the external attributes.
constexpr uLong kMsDosFolderAttribute = 0x10;
constexpr qint64 kChunk = 64 * 1024;

// Entries from the two passes are compared field by field through the defaulted `operator==`.
struct RawEntry
{
    QString name; // as stored, a folder's trailing slash included
    bool folder = false;
    bool link = false;
    bool encrypted = false;
    quint64 size = 0;

    // "sets/regex/" gives {"sets/regex", true}; the raw name keeps its slash for the safety check.
    ZipArchiveExtractor::Entry entry() const
    {
        QString plain = name;
        while (plain.endsWith(u'/'))
            plain.chop(1);
        return {plain, folder};
    }

    bool operator==(const RawEntry &) const = default;
};

struct UnzCloser
{
    // Used as the `unique_ptr` deleter, so the archive is closed on every return from `extract`.
    void operator()(void *zip) const { unzClose(zip); }
};

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool readEntry(unzFile zip, RawEntry &entry, QString *error)
{
    unz_file_info64 info{};
    // Names are at most 0xFFFF bytes.
    static thread_local QByteArray buffer(0xFFFF + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, buffer.data(), uLong(buffer.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
        return fail(error, QStringLiteral("damaged central directory"));
    // Keeps a NUL inside the name, which the check refuses.
    const QByteArray raw(buffer.constData(), qMin<qsizetype>(qsizetype(info.size_filename), buffer.size() - 1));
    bool ok = false;
    entry.name = ZipArchiveExtractor::decodeEntryName(raw, info.flag & kUtf8NameFlag, &ok);
    if (!ok)
        return fail(error, QStringLiteral("an entry name that is not UTF-8 although marked so"));
    // For example, version 0x031E gives host 3, a Unix host.
    const uLong host = info.version >> 8;
    const bool unixMode = host == kHostUnix || host == kHostDarwin;
    const mode_t mode = mode_t(info.external_fa >> 16);
    entry.link = unixMode && (mode & S_IFMT) == S_IFLNK;
    // Any one sign makes a folder: a trailing slash, a Unix directory mode, or the MS-DOS folder
    // bit.
    entry.folder = entry.name.endsWith(u'/') || (unixMode && (mode & S_IFMT) == S_IFDIR)
                   || (info.external_fa & kMsDosFolderAttribute);
    entry.encrypted = info.flag & kEncryptedFlag;
    entry.size = info.uncompressed_size;
    return true;
}

// Refuses a name that could leave the folder, a link and an encrypted entry.
bool entryIsSafe(const RawEntry &raw, QString *error)
{
    if (const QString problem = ZipArchiveExtractor::entryNameProblem(raw.name); !problem.isEmpty())
        return fail(error, problem);
    if (raw.link)
        return fail(error, QStringLiteral("a link entry %1").arg(raw.name));
    if (raw.encrypted)
        return fail(error, QStringLiteral("an encrypted entry %1").arg(raw.name));
    return true;
}

// Makes the folder `relative` (and the folders above it) inside `root`. The
// tree below `root` is ours alone and holds no links, since none is extracted.
bool makeFolders(const QString &root, const QString &relative, QString *error)
{
    QString path = root;
    // Empty parts are skipped, though names reaching here were already refused for empty
    // components.
    const QStringList components = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString &component : components) {
        path = path::appendingPathComponent(path, component);
        const QByteArray native = fileNameEncode(path);
        if (::mkdir(native.constData(), 0755) == 0)
            continue;
        struct stat st;
        // An existing item is accepted only when `lstat` shows a real folder; a file, a link or
        // any other error fails.
        if (errno != EEXIST || ::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return fail(error, QStringLiteral("cannot make the folder %1").arg(relative));
    }
    return true;
}

bool extractFile(unzFile zip, const RawEntry &raw, const QString &folder, qint64 &total,
                 const ZipArchiveExtractor::Limits &limits, QString *error)
{
    const QString name = raw.entry().name;
    // A name with no slash needs no folder, since the file goes straight into the folder.
    if (const qsizetype slash = name.lastIndexOf(u'/'); slash > 0 && !makeFolders(folder, name.left(slash), error))
        return false;
    const QByteArray native = fileNameEncode(path::appendingPathComponent(folder, name));
    // `O_EXCL` fails on any existing item, and `O_NOFOLLOW` fails on a link, so a file is never
    // written through something already there.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    QFile out;
    // With `AutoCloseHandle`, `out` owns the descriptor once opened; only when `QFile` fails to
    // take it is it closed here.
    if (fd < 0 || !out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        const int why = fd < 0 ? errno : EIO;
        if (fd >= 0)
            ::close(fd);
        return fail(error, QStringLiteral("cannot write %1: %2").arg(name, qt_error_string(why)));
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return fail(error, QStringLiteral("cannot read %1").arg(name));
    QByteArray buffer(kChunk, Qt::Uninitialized);
    quint64 read = 0;
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()));
        if (n < 0) {
            ok = fail(error, QStringLiteral("damaged data in %1").arg(name));
            break;
        }
        if (n == 0)
            break;
        read += quint64(n);
        total += n;
        // Both limits are checked before the chunk is written, so data past the stated size or
        // past the total limit is never written.
        if (read > raw.size || total > limits.maxTotalBytes) {
            ok = fail(error, QStringLiteral("%1 is larger than stated or than allowed").arg(name));
            break;
        }
        if (out.write(buffer.constData(), n) != n) {
            ok = fail(error, QStringLiteral("cannot write %1: %2").arg(name, out.errorString()));
            break;
        }
    }
    // The current entry is closed even after an error; its checksum result counts only when
    // nothing failed before.
    const int closed = unzCloseCurrentFile(zip);
    if (ok && closed != UNZ_OK)
        ok = fail(error, QStringLiteral("damaged data in %1 (checksum)").arg(name));
    // Data that ends early is refused as well as data that runs long.
    if (ok && read != raw.size)
        ok = fail(error, QStringLiteral("%1 is shorter than stated").arg(name));
    if (ok && !out.flush())
        ok = fail(error, QStringLiteral("cannot write %1: %2").arg(name, out.errorString()));
    return ok;
}

} // namespace

QString ZipArchiveExtractor::decodeEntryName(const QByteArray &raw, bool utf8Flag, bool *ok)
{
    if (ok)
        *ok = true;
    // Stateless decoding lets `hasError` judge just these bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(raw);
    // Valid UTF-8 is taken even without the flag, so plain ASCII names always come back through
    // here.
    if (!utf8.hasError())
        return asUtf8;
    // A name flagged as UTF-8 whose bytes are not valid UTF-8 is refused rather than read as code
    // page 437.
    if (utf8Flag) {
        if (ok)
            *ok = false;
        return asUtf8;
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter *cp437 = ucnv_open("ibm-437", &status);
    if (U_FAILURE(status)) {
        if (ok)
            *ok = false;
        return asUtf8;
    }
    // Code page 437 maps each byte to one BMP character, so one UTF-16 unit per input byte is
    // enough room.
    QString out(raw.size(), Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(cp437, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                                         raw.constData(), int32_t(raw.size()), &status);
    ucnv_close(cp437);
    if (U_FAILURE(status)) {
        if (ok)
            *ok = false;
        return asUtf8;
    }
    out.truncate(length);
    return out;
}

QString ZipArchiveExtractor::entryNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("an empty entry name");
    if (name.contains(QChar(u'\0')))
        return QStringLiteral("a NUL in an entry name");
    if (name.contains(u'\\'))
        return QStringLiteral("a backslash in %1").arg(name);
    if (name.startsWith(u'/'))
        return QStringLiteral("an absolute entry %1").arg(name);
    // "a/b/" splits to "a", "b" and "", and the last one is dropped; "a//b" still has an empty
    // component, and "a/../b" has a dot component.
    QStringList components = name.split(u'/');
    // A folder entry ends with one slash.
    if (components.size() > 1 && components.last().isEmpty())
        components.removeLast();
    for (const QString &component : std::as_const(components)) {
        if (component.isEmpty())
            return QStringLiteral("an empty component in %1").arg(name);
        if (component == u"." || component == u"..")
            return QStringLiteral("a dot component in %1").arg(name);
    }
    return {};
}

bool ZipArchiveExtractor::extract(const QString &archivePath, const QString &folder, const Filter &filter,
                                  QStringList *extracted, QString *error, const Limits &limits)
{
    if (extracted)
        extracted->clear();
    if (!fileNameIsFaithful(archivePath) || !fileNameIsFaithful(folder))
        return fail(error, QStringLiteral("its name is not valid UTF-8"));
    QFile file;
    // errno is cleared so that a failure which sets no errno is reported as EINVAL.
    errno = 0;
    if (!openRegularFileForReading(file, archivePath))
        return fail(error, QStringLiteral("cannot open: %1").arg(qt_error_string(errno ? errno : EINVAL)));
    zlib_filefunc64_def io = ZipDeviceIo::functions();
    const std::unique_ptr<void, UnzCloser> zip(unzOpen2_64(&file, &io));
    if (!zip)
        return fail(error, QStringLiteral("not a ZIP archive"));
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK)
        return fail(error, QStringLiteral("not a ZIP archive"));
    // The count the archive states is checked first; the loop below counts entries again as they
    // are read.
    if (global.number_entry > quint64(limits.maxEntries))
        return fail(error, QStringLiteral("more than %1 entries").arg(limits.maxEntries));
    // With no filter every entry is chosen.
    const auto chosen = [&filter](const RawEntry &raw) { return !filter || filter(raw.entry()); };

    // Every entry is checked before anything is written.
    QList<RawEntry> checked;
    QSet<QString> files;
    quint64 stated = 0;
    int rc = unzGoToFirstFile(zip.get());
    for (; rc == UNZ_OK; rc = unzGoToNextFile(zip.get())) {
        if (checked.size() >= limits.maxEntries)
            return fail(error, QStringLiteral("more than %1 entries").arg(limits.maxEntries));
        RawEntry raw;
        if (!readEntry(zip.get(), raw, error) || !entryIsSafe(raw, error))
            return false;
        // Each size is checked on its own before it is added, so both terms are at most the limit
        // and the sum cannot wrap.
        if (raw.size > quint64(limits.maxTotalBytes) || (stated += raw.size) > quint64(limits.maxTotalBytes))
            return fail(error, QStringLiteral("more than %1 bytes uncompressed").arg(limits.maxTotalBytes));
        // Duplicates are refused only among chosen files; folder entries and skipped files may
        // repeat.
        if (!raw.folder && chosen(raw)) {
            const QString name = raw.entry().name;
            if (files.contains(name))
                return fail(error, QStringLiteral("%1 twice").arg(name));
            files.insert(name);
        }
        checked.append(raw);
    }
    // Any stop other than the end of the list means the directory could not be walked.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return fail(error, QStringLiteral("damaged central directory"));

    // The archive is read anew here: each entry must be the one checked, so
    // that a file changed in the meantime cannot slip an unchecked name in.
    qint64 total = 0;
    qsizetype index = 0;
    for (rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK; rc = unzGoToNextFile(zip.get()), ++index) {
        RawEntry raw;
        if (!readEntry(zip.get(), raw, error) || !entryIsSafe(raw, error))
            return false;
        // An entry past the first pass's count, or one that differs from its checked copy, stops
        // the extraction before it is written.
        if (index >= checked.size() || raw != checked[index])
            return fail(error, QStringLiteral("the archive changed while it was read"));
        if (!chosen(raw))
            continue;
        if (raw.folder) {
            // A chosen folder entry is made even when it is empty.
            if (!makeFolders(folder, raw.entry().name, error))
                return false;
            continue;
        }
        if (!extractFile(zip.get(), raw, folder, total, limits, error))
            return false;
        if (extracted)
            extracted->append(raw.entry().name);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return fail(error, QStringLiteral("damaged central directory"));
    // A second pass with fewer entries than the first is refused too.
    if (index != checked.size())
        return fail(error, QStringLiteral("the archive changed while it was read"));
    return true;
}

} // namespace quillon
