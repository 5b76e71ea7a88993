#pragma once

#include <QString>
#include <QStringList>

namespace quillon {

// Reads a preset pack: checks every entry of the archive before anything is
// written, then extracts the top-level "*.qup" files (hidden ones and
// folders passed over) into a folder that the caller made for it.
class PresetPackReader
{
public:
    struct Limits
    {
        // Entries in the archive, of any kind.
        qint64 maxEntries = 10000;
        // Sum of the uncompressed sizes of all entries, as the archive
        // states them and as they are read.
        qint64 maxTotalBytes = 100ll * 1024 * 1024;
    };

    PresetPackReader() = delete;

    // False, with the reason in `error`, when the archive cannot be read, is
    // damaged (bad data, wrong checksum), is encrypted, exceeds the limits,
    // or holds an entry that is absolute, has an empty, "." or ".." component,
    // a backslash or a NUL, or is a link. On success `extracted` holds the
    // names written into the folder; on failure the folder may hold part of
    // them and is the caller's to delete.
    static bool extractPresets(const QString &packPath, const QString &folder, QStringList *extracted,
                               QString *error, const Limits &limits);
    static bool extractPresets(const QString &packPath, const QString &folder, QStringList *extracted = nullptr,
                               QString *error = nullptr);

    // Why an entry name is refused, or the empty text when it is usable.
    static QString entryNameProblem(const QString &name);
    // The entry's name: UTF-8 when the archive says so (flag bit 11) or when
    // the bytes are valid UTF-8, otherwise code page 437.
    static QString decodeEntryName(const QByteArray &raw, bool utf8Flag, bool *ok = nullptr);
};

} // namespace quillon
