#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quillon {

struct ZipExtractionLimits
{
    // Entries in the archive, of any kind.
    qint64 maxEntries = 10000;
    // Sum of the uncompressed sizes of all entries, as the archive states
    // them and as they are read.
    qint64 maxTotalBytes = 100ll * 1024 * 1024;
};

// Extracts a ZIP archive into a folder after checking every entry: nothing is
// written when one entry is unsafe or the archive is over its limits, and no
// entry can land outside the folder, not even when the file changes between
// the check and the writing (each entry written is checked again and must
// be the one first checked). Used for preset packs (a filter picks
// the top-level presets) and for profile sets (the whole tree).
class ZipArchiveExtractor
{
public:
    using Limits = ZipExtractionLimits;

    // One entry as the archive names it: relative, '/' between components,
    // without the trailing slash of a folder entry.
    struct Entry
    {
        QString name;
        bool folder = false;
    };
    // Chooses the entries to write; the others are checked and skipped.
    using Filter = std::function<bool(const Entry &)>;

    ZipArchiveExtractor() = delete;

    // False, with the reason in `error`, when the archive cannot be read, is
    // damaged (bad data, wrong checksum), is encrypted, exceeds the limits,
    // or holds an entry that is absolute, has an empty, "." or ".." component,
    // a backslash or a NUL, or is a link, or names one file twice. Without a
    // filter every entry is written, folders included (the folders a file
    // needs are made too). The folder must exist and should be new and empty.
    // On success `extracted` holds the names of the files written; on failure
    // the folder may hold part of them and is the caller's to delete.
    static bool extract(const QString &archivePath, const QString &folder, const Filter &filter,
                        QStringList *extracted, QString *error, const Limits &limits = Limits{});

    // Why an entry name is refused, or the empty text when it is usable.
    static QString entryNameProblem(const QString &name);
    // The entry's name: UTF-8 when the archive says so (flag bit 11) or when
    // the bytes are valid UTF-8, otherwise code page 437.
    static QString decodeEntryName(const QByteArray &raw, bool utf8Flag, bool *ok = nullptr);
};

} // namespace quillon
