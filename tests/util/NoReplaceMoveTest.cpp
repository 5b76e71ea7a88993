#include "util/NoReplaceMove.h"

#include "support/VfatMoves.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;

namespace {

// How the stand-in file system behaves.
enum class Behaviour {
    PlaceholderSwapped,      // no hard links; another process puts its own item at the name, then the rename fails
    Vfat,                    // as a FUSE vfat mount (support/VfatMoves.h)
    DeniesRename,            // no hard links; every rename is refused for want of permission
    HardLinks,               // hard links work
    SourceSwappedBeforeLink, // ... and another file takes the old name just before the link
    SourceSwappedAfterLink,  // ... or just after it
    SourceSwappedAtCheck,    // ... or once the link is made, as the old name is checked
    SourceReplacedAtCheck,   // ... or another file is moved over the old name then
    PlaceholderOpenFails,    // the placeholder folder is made but cannot be opened
};

enum class Holds { Nothing, Source, TheirFile, TheirEmptyFolder };

struct FallbackCase
{
    const char *name;
    bool sourceIsFolder;
    Behaviour behaviour;
    int error;
    Holds destination;
    Holds oldName;
};

constexpr FallbackCase kFallback[] = {
    {"filePlaceholderSwapped", false, Behaviour::PlaceholderSwapped, EIO, Holds::TheirFile, Holds::Source},
    {"folderPlaceholderSwapped", true, Behaviour::PlaceholderSwapped, EEXIST, Holds::TheirEmptyFolder, Holds::Source},
    {"fileOnVfat", false, Behaviour::Vfat, 0, Holds::Source, Holds::Nothing},
    // The folder stays whole where it is; a plain rename would empty it.
    {"folderOnVfat", true, Behaviour::Vfat, kFolderMoveUnsafe, Holds::Nothing, Holds::Source},
    {"folderDenied", true, Behaviour::DeniesRename, EACCES, Holds::Nothing, Holds::Source},
    {"fileLinked", false, Behaviour::HardLinks, 0, Holds::Source, Holds::Nothing},
    {"fileSwappedBeforeLink", false, Behaviour::SourceSwappedBeforeLink, ESTALE, Holds::Nothing, Holds::TheirFile},
    {"fileSwappedAfterLink", false, Behaviour::SourceSwappedAfterLink, ESTALE, Holds::Nothing, Holds::TheirFile},
    // The file keeps its new name where it has no other one left.
    {"fileSwappedAtCheck", false, Behaviour::SourceSwappedAtCheck, ESTALE, Holds::Nothing, Holds::TheirFile},
    {"fileReplacedAtCheck", false, Behaviour::SourceReplacedAtCheck, ESTALE, Holds::Source, Holds::TheirFile},
    {"folderPlaceholderOpenFails", true, Behaviour::PlaceholderOpenFails, EMFILE, Holds::Nothing, Holds::Source},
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
        if (what == Holds::TheirFile)
            write(dst, "theirs");
        else
            ASSERT_TRUE(QDir().mkdir(dst));
    }
    // Another process moves the source aside and puts its own file at its name.
    void swapSource()
    {
        ASSERT_TRUE(QFile::rename(at("src"), at("aside")));
        write(at("src"), "theirs");
    }
    // ... or moves its own file over the source's name.
    void replaceSource()
    {
        write(at("theirs"), "theirs");
        ASSERT_EQ(::rename(QFile::encodeName(at("theirs")).constData(), QFile::encodeName(at("src")).constData()), 0);
    }
    void expectHolds(const char *name, Holds what, bool sourceIsFolder)
    {
        SCOPED_TRACE(name);
        const QString path = at(name);
        switch (what) {
        case Holds::Nothing:
            EXPECT_FALSE(QFileInfo::exists(path));
            break;
        case Holds::Source:
            EXPECT_EQ(read(sourceIsFolder ? path + "/inner" : path), "source");
            break;
        case Holds::TheirFile:
            EXPECT_EQ(read(path), "theirs");
            break;
        case Holds::TheirEmptyFolder:
            EXPECT_TRUE(QFileInfo(path).isDir());
            EXPECT_TRUE(QDir(path).isEmpty());
            break;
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

    NoReplaceMoveCalls calls = c.behaviour == Behaviour::Vfat ? quillon::testing::vfatMoveCalls() : NoReplaceMoveCalls::system();
    const auto realLink = calls.link;
    const auto realOpen = calls.open;
    const auto realStat = calls.stat;
    // What another process does at the first look at the old name once the
    // link is made.
    std::function<void()> atCheckOfOldName;
    switch (c.behaviour) {
    case Behaviour::PlaceholderSwapped:
        calls.rename = [&](int, const char *, int, const char *) {
            occupy(c.sourceIsFolder ? Holds::TheirEmptyFolder : Holds::TheirFile);
            return EIO;
        };
        break;
    case Behaviour::DeniesRename:
        calls.rename = [](int, const char *, int, const char *) { return EACCES; };
        break;
    case Behaviour::SourceSwappedBeforeLink:
        calls.link = [&](int fromDir, const char *from, int toDir, const char *to) {
            swapSource();
            return realLink(fromDir, from, toDir, to);
        };
        break;
    case Behaviour::SourceSwappedAfterLink:
        calls.link = [&](int fromDir, const char *from, int toDir, const char *to) {
            const int error = realLink(fromDir, from, toDir, to);
            swapSource();
            return error;
        };
        break;
    case Behaviour::SourceSwappedAtCheck:
        atCheckOfOldName = [&] { swapSource(); };
        break;
    case Behaviour::SourceReplacedAtCheck:
        atCheckOfOldName = [&] { replaceSource(); };
        break;
    case Behaviour::PlaceholderOpenFails:
        calls.open = [&](int dir, const char *name, int flags, mode_t mode) {
            return flags & O_DIRECTORY ? -EMFILE : realOpen(dir, name, flags, mode);
        };
        break;
    case Behaviour::Vfat:
    case Behaviour::HardLinks:
        break;
    }
    if (c.behaviour == Behaviour::PlaceholderSwapped || c.behaviour == Behaviour::DeniesRename)
        calls.link = [](int, const char *, int, const char *) { return EPERM; };
    bool linked = false;
    if (atCheckOfOldName) {
        calls.link = [&](int fromDir, const char *from, int toDir, const char *to) {
            const int error = realLink(fromDir, from, toDir, to);
            linked = error == 0;
            return error;
        };
        calls.stat = [&](int dir, const char *name, struct stat &st) {
            if (linked && atCheckOfOldName && QByteArray(name) == QFile::encodeName(at("src")))
                std::exchange(atCheckOfOldName, nullptr)();
            return realStat(dir, name, st);
        };
    }

    const int error = moveNoReplaceWithoutFlag(QFile::encodeName(at("src")), QFile::encodeName(at("dst")), calls);
    EXPECT_EQ(error, c.error) << std::strerror(error);

    expectHolds("dst", c.destination, c.sourceIsFolder);
    expectHolds("src", c.oldName, c.sourceIsFolder);
    const bool swapped = c.behaviour == Behaviour::SourceSwappedBeforeLink
        || c.behaviour == Behaviour::SourceSwappedAfterLink || c.behaviour == Behaviour::SourceSwappedAtCheck;
    if (swapped)
        expectHolds("aside", Holds::Source, false);
    const int expectedEntries =
        (c.destination != Holds::Nothing) + (c.oldName != Holds::Nothing) + (swapped ? 1 : 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              expectedEntries);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoReplaceFallbackTest, ::testing::ValuesIn(kFallback),
                         [](const ::testing::TestParamInfo<FallbackCase> &info) {
                             return std::string(info.param.name);
                         });
