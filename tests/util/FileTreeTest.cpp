/*
 * Checks openFolderBeneath against a fixed layout under a temporary root. Real folders open, while
 * a symbolic link, a file on the way, a missing name, a dot, a dot-dot or an absolute path is
 * refused with a negated errno. Each case runs twice, once through openat2 and once with the
 * per-component walk forced on. TearDown switches the walk back off so later tests see the
 * default.
 */
#include "util/FileTree.h"
#include "util/UniqueFd.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;

namespace {

struct BeneathCase
{
    const char *name;
    const char *relative;
    int error;            // 0: opens
    const char *expected; // the folder it opens, relative to the root
};

// Even a link that stays inside the root, such as inside pointing to a, gives ELOOP; only dot and
// dot-dot components and absolute paths give EXDEV.
constexpr BeneathCase kBeneath[] = {
    {"nested", "a/b", 0, "a/b"},
    {"empty", "", 0, ""},
    {"doubledSlash", "a//b", 0, "a/b"},
    {"linkToInside", "inside/b", ELOOP, nullptr},
    {"linkAtTheEnd", "a/out", ELOOP, nullptr},
    {"linkThenMore", "a/out/x", ELOOP, nullptr},
    {"fileOnTheWay", "a/file/x", ENOTDIR, nullptr},
    {"missing", "a/none", ENOENT, nullptr},
    {"dotDot", "a/../a", EXDEV, nullptr},
    {"dot", "./a", EXDEV, nullptr},
    {"absolute", "/tmp", EXDEV, nullptr},
};

class OpenBeneathTest : public ::testing::TestWithParam<std::tuple<BeneathCase, bool>>
{
protected:
    void TearDown() override { filetree::setPerComponentWalkForTesting(false); }
};

} // namespace

TEST_P(OpenBeneathTest, OpensRealFoldersOnlyAndNeverLeavesTheRoot)
{
    const auto &[c, perComponent] = GetParam();
    filetree::setPerComponentWalkForTesting(perComponent);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + "/root";
    ASSERT_TRUE(QDir().mkpath(root + "/a/b"));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/outside/x"));
    QFile file(root + "/a/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_EQ(::symlink("a", QFile::encodeName(root + "/inside").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path() + "/outside").constData(),
                        QFile::encodeName(root + "/a/out").constData()), 0);

    const UniqueFd rootFd(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(rootFd.isValid());
    const int fd = filetree::openFolderBeneath(rootFd.get(), QString::fromUtf8(c.relative));
    if (c.error) {
        // Failure comes back as a negated errno, so -fd is the errno shown in the message.
        EXPECT_EQ(fd, -c.error) << std::strerror(-fd);
        return;
    }
    ASSERT_GE(fd, 0) << std::strerror(-fd);
    const UniqueFd opened(fd);
    struct stat got, want;
    ASSERT_EQ(::fstat(opened.get(), &got), 0);
    ASSERT_EQ(::stat(QFile::encodeName(root + "/" + c.expected).constData(), &want), 0);
    // Equal inode and device prove the descriptor is the expected folder itself, not another one
    // reached by a different path.
    EXPECT_EQ(got.st_ino, want.st_ino);
    EXPECT_EQ(got.st_dev, want.st_dev);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenBeneathTest,
                         ::testing::Combine(::testing::ValuesIn(kBeneath), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<OpenBeneathTest::ParamType> &info) {
                             return std::string(std::get<0>(info.param).name)
                                 + (std::get<1>(info.param) ? "_perComponent" : "_openat2");
                         });
