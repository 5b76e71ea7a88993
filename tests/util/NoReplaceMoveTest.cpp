#include "util/NoReplaceMove.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;

namespace {

// How the stand-in file system behaves; none of them has hard links.
enum class Behaviour {
    PlaceholderSwapped,      // another process puts its own item at the name, then the rename fails
    RefusesRenameOverFolder, // as a FUSE vfat mount: no rename onto an existing folder
    FileAppears,             // the same, and a file takes the name before the second rename
    FullFolderAppears,       // ... a folder with contents
    EmptyFolderAppears,      // ... an empty folder
};

enum class Holds { Source, TheirFile, TheirFullFolder, TheirEmptyFolder };

struct FallbackCase
{
    const char *name;
    bool sourceIsFolder;
    Behaviour behaviour;
    int error;
    Holds destination;
};

constexpr FallbackCase kFallback[] = {
    {"filePlaceholderSwapped", false, Behaviour::PlaceholderSwapped, EIO, Holds::TheirFile},
    {"folderPlaceholderSwapped", true, Behaviour::PlaceholderSwapped, EEXIST, Holds::TheirEmptyFolder},
    {"folderOnVfat", true, Behaviour::RefusesRenameOverFolder, 0, Holds::Source},
    {"folderOnVfatThenFile", true, Behaviour::FileAppears, ENOTDIR, Holds::TheirFile},
    {"folderOnVfatThenFullFolder", true, Behaviour::FullFolderAppears, ENOTEMPTY, Holds::TheirFullFolder},
    // The worst the plain rename can do: replace an empty folder.
    {"folderOnVfatThenEmptyFolder", true, Behaviour::EmptyFolderAppears, 0, Holds::Source},
};

class NoReplaceFallbackTest : public ::testing::TestWithParam<FallbackCase>
{
protected:
    QString at(const char *name) const { return dir.path() + "/" + name; }
    static void write(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Puts "their" item at the name, whatever is there now.
    void occupy(Holds what)
    {
        const QString dst = at("dst");
        if (QFileInfo(dst).isDir())
            QDir(dst).removeRecursively();
        else
            QFile::remove(dst);
        if (what == Holds::TheirFile) {
            write(dst, "theirs");
        } else {
            ASSERT_TRUE(QDir().mkdir(dst));
            if (what == Holds::TheirFullFolder)
                write(dst + "/their-inner", "theirs");
        }
    }

    QTemporaryDir dir;
};

} // namespace

TEST_P(NoReplaceFallbackTest, ReplacesNothingButItsOwnPlaceholder)
{
    const FallbackCase &c = GetParam();
    ASSERT_TRUE(dir.isValid());
    if (c.sourceIsFolder) {
        ASSERT_TRUE(QDir().mkdir(at("src")));
        write(at("src/inner"), "source");
    } else {
        write(at("src"), "source");
    }

    int renames = 0;
    NoReplaceMoveCalls calls = NoReplaceMoveCalls::system();
    const auto realRename = calls.rename;
    calls.link = [](int, const char *, int, const char *) { return EPERM; };
    calls.rename = [&](int fromDir, const char *from, int toDir, const char *to) {
        ++renames;
        if (c.behaviour == Behaviour::PlaceholderSwapped) {
            occupy(c.sourceIsFolder ? Holds::TheirEmptyFolder : Holds::TheirFile);
            return EIO;
        }
        struct stat st;
        if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            return EACCES;
        if (renames == 2 && c.behaviour != Behaviour::RefusesRenameOverFolder) {
            occupy(c.behaviour == Behaviour::FileAppears       ? Holds::TheirFile
                   : c.behaviour == Behaviour::FullFolderAppears ? Holds::TheirFullFolder
                                                                 : Holds::TheirEmptyFolder);
        }
        return realRename(fromDir, from, toDir, to);
    };

    const int error = moveNoReplaceWithoutFlag(QFile::encodeName(at("src")), QFile::encodeName(at("dst")), calls);
    EXPECT_EQ(error, c.error) << std::strerror(error);

    const QString moved = c.sourceIsFolder ? at("dst/inner") : at("dst");
    switch (c.destination) {
    case Holds::Source:
        EXPECT_EQ(read(moved), "source");
        EXPECT_FALSE(QFileInfo::exists(at("src")));
        break;
    case Holds::TheirFile:
        EXPECT_EQ(read(at("dst")), "theirs");
        break;
    case Holds::TheirFullFolder:
        EXPECT_EQ(read(at("dst/their-inner")), "theirs");
        break;
    case Holds::TheirEmptyFolder:
        EXPECT_TRUE(QFileInfo(at("dst")).isDir());
        EXPECT_TRUE(QDir(at("dst")).isEmpty());
        break;
    }
    if (c.error) {
        EXPECT_EQ(read(c.sourceIsFolder ? at("src/inner") : at("src")), "source");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              c.error ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoReplaceFallbackTest, ::testing::ValuesIn(kFallback),
                         [](const ::testing::TestParamInfo<FallbackCase> &info) {
                             return std::string(info.param.name);
                         });
