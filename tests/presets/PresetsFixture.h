#pragma once

// Shared by the preset tests: a data folder and a temporary folder inside one
// temporary root (with an "outside" folder beside them that nothing may
// touch), preset files, and ZIP archives written entry by entry with
// minizip, hostile ones included.

#include "engine/RuleRegistry.h"
#include "platform/FileNameCodec.h"
#include "presets/Preset.h"
#include "presets/PresetStore.h"
#include "util/KVFileUtil.h"

#include "support/DataFolders.h"
#include "support/FolderOrder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <sys/stat.h>

namespace quillon::testing {


// The bytes of a preset file with one named Add Text rule.
inline QByteArray presetBytes(const QString &ruleName, const QString &comments = {},
                              const QVariant &version = QVariant::fromValue<qint64>(1))
{
    RenamingRulePtr rule = RuleRegistry::shared().create(QStringLiteral("RenamingRuleAddText"));
    rule->setName(ruleName);
    const PresetPtr preset = Preset::initWithRules({rule}, comments);
    preset->setPresetVersion(version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qup"));
    EXPECT_TRUE(preset->saveToFile(path));
    return readFile(path);
}

// The name of the only rule of a preset file, or "?" when it yields no preset.
inline QString ruleNameIn(const QString &path)
{
    const PresetPtr preset = Preset::initFromFile(path);
    return preset && preset->rules().size() == 1 ? preset->rules().first()->name() : QStringLiteral("?");
}

struct ZipEntrySpec
{
    QByteArray name;                 // raw bytes as stored
    QByteArray data;
    bool utf8Flag = true;
    quint32 unixMode = S_IFREG | 0644; // 0: an MS-DOS entry without Unix mode
};

inline bool writeZip(const QString &path, const QList<ZipEntrySpec> &entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipEntrySpec &e : entries) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2020;
        info.tmz_date.tm_mday = 1;
        info.external_fa = uLong(e.unixMode) << 16;
        const int versionMadeBy = e.unixMode ? (3 << 8) | 20 : 20;
        ok = ok
             && zipOpenNewFileInZip4_64(zip, e.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                        nullptr, 0, versionMadeBy, e.utf8Flag ? 1u << 11 : 0u, 0)
                    == ZIP_OK
             && zipWriteInFileInZip(zip, e.data.constData(), unsigned(e.data.size())) == ZIP_OK
             && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Replaces every occurrence of a byte run in a file by one of equal length.
inline void patchFile(const QString &path, const QByteArray &from, const QByteArray &to)
{
    ASSERT_EQ(from.size(), to.size());
    QByteArray bytes = readFile(path);
    ASSERT_TRUE(bytes.contains(from));
    bytes.replace(from, to);
    writeFile(path, bytes);
}

// What an archive's central directory says of one entry.
struct ZipEntryInfo
{
    QString name;
    QByteArray rawName;
    uLong flag = 0;
    uLong versionMadeBy = 0;
    quint32 unixMode = 0;
    tm_unz date{};
    QByteArray data;
};

inline QList<ZipEntryInfo> readZip(const QString &path)
{
    QList<ZipEntryInfo> out;
    unzFile zip = unzOpen64(fileNameEncode(path).constData());
    if (!zip)
        return out;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[1024] = {};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        ZipEntryInfo e;
        e.name = QString::fromUtf8(name);
        e.rawName = name;
        e.flag = info.flag;
        e.versionMadeBy = info.version;
        e.unixMode = quint32(info.external_fa >> 16);
        e.date = info.tmu_date;
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            char buffer[4096];
            int n;
            while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
                e.data.append(buffer, n);
            unzCloseCurrentFile(zip);
        }
        out.append(e);
    }
    unzClose(zip);
    return out;
}

class PresetsFolderTest : public DataFoldersTest
{
protected:
    void SetUp() override
    {
        DataFoldersTest::SetUp();
        presets = data + "/Presets";
    }

    QString preset(const QString &name) const { return presets + "/" + name + ".qup"; }
    void writePreset(const QString &name, const QString &ruleName)
    {
        writeFile(preset(name), presetBytes(ruleName));
    }
    // Scratch folders (and their contents) left under the temporary folder.
    QStringList scratchLeftovers() const
    {
        QStringList out;
        for (const QString &entry : tree(temp)) {
            if (entry.count(u'/') >= 1)
                out << entry;
        }
        return out;
    }

    QString presets;
};

} // namespace quillon::testing
