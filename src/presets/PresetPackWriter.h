#pragma once

#include <QString>
#include <QStringList>

namespace quillon {

// Writes a preset pack: a ZIP archive holding each given file at its top
// level under its file name, with UTF-8 names, Unix permissions and the
// files' modification dates.
class PresetPackWriter
{
public:
    PresetPackWriter() = delete;

    // The archive replaces a file at the path only once it is complete;
    // false, with nothing changed there, when any file cannot be read or the
    // archive cannot be written.
    static bool writePack(const QStringList &files, const QString &packPath);
};

} // namespace quillon
