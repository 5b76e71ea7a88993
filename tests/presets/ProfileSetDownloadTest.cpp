#include "presets/ProfileServer.h"
#include "presets/ProfileSetInstaller.h"
#include "presets/ZipArchiveExtractor.h"
#include "presets/ZipFromUrlToTemp.h"
#include "presets/ZipFromUrlToTempDelegate.h"

#include "ProfileSetFixture.h"

#include "util/KVBundle.h"
#include "util/LocalHttpServer.h"
#include "util/TestCertificate.h"

#include <QTcpServer>
#include <QTest>

using namespace quillon;
using namespace quillon::testing;

namespace {

struct Recorder : ZipFromUrlToTempDelegate
{
    int reports = 0;
    std::optional<QString> failure;
    QStringList extracted; // the tree of the extracted folder, read when told
    QString folder;

    void didSuccessExtractZipToFolder(const QUrl &url, ZipFromUrlToTemp *downloader) override
    {
        ++reports;
        folder = url.toLocalFile();
        extracted = tree(folder);
        downloader->clearContents();
    }
    void didFailWithError(const QString &message) override
    {
        ++reports;
        failure = message;
    }
};

class ProfileSetDownloadTest : public DataFoldersTest
{
protected:
    // Downloads and waits for the one report.
    Recorder fetch(const QString &url, double timeout = ZipFromUrlToTemp::kDefaultTimeoutSeconds)
    {
        Recorder recorder;
        ZipFromUrlToTemp downloader{QUrl(url)};
        downloader.setDelegate(&recorder);
        downloader.setTimeout(timeout);
        downloader.download();
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.reports > 0; }, 30000));
        EXPECT_EQ(recorder.reports, 1);
        EXPECT_TRUE(downloader.isFinished());
        return recorder;
    }

    // Scratch folders left behind.
    QStringList scratchFolders() const { return tree(temp + "/" + KVBundle::productId()); }
};

} // namespace

TEST(ProfileServer, TheBaseAddressIsHttpsOrLoopbackHttpWithNothingElse)
{
    const std::pair<const char *, const char *> cases[] = {
        {"https://profiles.example.org", "https://profiles.example.org"},
        {"  https://profiles.example.org/api/  ", "https://profiles.example.org/api"},
        {"https://profiles.example.org:8443", "https://profiles.example.org:8443"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost", "http://localhost"},
        {"http://[::1]:9", "http://[::1]:9"},
        {"", nullptr},
        {"http://profiles.example.org", nullptr},
        {"http://10.0.0.1", nullptr},
        {"ftp://profiles.example.org", nullptr},
        {"https://user:secret@profiles.example.org", nullptr},
        {"https://profiles.example.org/?q=1", nullptr},
        {"https://profiles.example.org/#top", nullptr},
        {"profiles.example.org", nullptr},
        {"https://", nullptr},
    };
    for (const auto &[address, expected] : cases) {
        const std::optional<QUrl> url = ProfileServer::baseUrlFrom(QString::fromUtf8(address));
        if (!expected) {
            EXPECT_FALSE(url) << address;
            continue;
        }
        ASSERT_TRUE(url) << address;
        EXPECT_EQ(url->toString(), QString::fromUtf8(expected)) << address;
    }
    EXPECT_EQ(ProfileServer::urlForPath(*ProfileServer::baseUrlFrom("https://h.example/api/"), "/quillon/share/regex")
                  .toString(),
              "https://h.example/api/quillon/share/regex");
}

TEST_F(ProfileSetDownloadTest, ExtractsTheWholeTreeAndRefusesAnEntryThatLeavesItsFolder)
{
    const QString folder = root.path() + "/x/y";
    QDir().mkpath(folder);
    const QString archive = root.path() + "/set.zip";
    ASSERT_TRUE(writeZip(archive, {{"KVInfo.plist", versionPlist(2)},
                                   {"Empty/", {}, true, S_IFDIR | 0755},
                                   {"Deep/er/Dates.qur", "d"},
                                   {".hidden", "h"}}));
    QStringList written;
    QString error;
    ASSERT_TRUE(ZipArchiveExtractor::extract(archive, folder, {}, &written, &error)) << error.toStdString();
    EXPECT_EQ(tree(folder), QStringList({".hidden", "Deep", "Deep/er", "Deep/er/Dates.qur", "Empty", "KVInfo.plist"}));
    EXPECT_EQ(readFile(folder + "/Deep/er/Dates.qur"), "d");

    const QList<ZipEntrySpec> hostile[] = {
        {{"ok.qur", "x"}, {"../escaped.qur", "x"}},
        {{"Sub/../../escaped.qur", "x"}},
        {{"/tmp/escaped.qur", "x"}},
        {{"Sub\\..\\..\\escaped.qur", "x"}},
        {{"link", "../..", true, S_IFLNK | 0777}},
        {{"a.qur", "1"}, {"a.qur", "2"}},
    };
    for (const QList<ZipEntrySpec> &entries : hostile) {
        const QString fresh = root.path() + "/x/fresh";
        QDir(fresh).removeRecursively();
        QDir().mkpath(fresh);
        ASSERT_TRUE(writeZip(archive, entries));
        EXPECT_FALSE(ZipArchiveExtractor::extract(archive, fresh, {}, nullptr, &error)) << entries.last().name.data();
        EXPECT_EQ(tree(fresh), QStringList()) << entries.last().name.data();
    }
    EXPECT_EQ(tree(root.path() + "/x"), QStringList({"fresh", "y", "y/.hidden", "y/Deep", "y/Deep/er",
                                                     "y/Deep/er/Dates.qur", "y/Empty", "y/KVInfo.plist"}));
    EXPECT_FALSE(QFile::exists(root.path() + "/escaped.qur"));
}

TEST_F(ProfileSetDownloadTest, OnlyAnAnswer200WithAUsableArchiveIsExtractedAndTheScratchFolderAlwaysGoes)
{
    struct Case
    {
        const char *label;
        int status;
        QByteArray body;
        const char *failure; // part of the message; null for a success
    };
    const Case cases[] = {
        {"set", 200, profileSetBytes(3), nullptr},
        {"not found", 404, "<html>Not Found</html>", "status 404"},
        {"server error", 500, profileSetBytes(3), "status 500"},
        {"no archive", 200, "<html>hello</html>", "Extracting the downloaded archive failed"},
        {"zip slip", 200, zipBytes({{"KVInfo.plist", versionPlist(9)}, {"../../outside/evil.qur", "x"}}),
         "Extracting the downloaded archive failed"},
    };
    for (const Case &c : cases) {
        LocalHttpServer server(c.status, c.body);
        const Recorder recorder = fetch(server.url("/downloads/quillon/profiles/regex/qu_regex_profiles_7.zip"));
        if (c.failure) {
            ASSERT_TRUE(recorder.failure) << c.label;
            EXPECT_TRUE(recorder.failure->contains(c.failure)) << c.label << ": " << recorder.failure->toStdString();
        } else {
            EXPECT_FALSE(recorder.failure) << c.label;
            EXPECT_EQ(recorder.folder.size() - recorder.folder.lastIndexOf('/') - 1, 16) << c.label;
            EXPECT_EQ(recorder.extracted, QStringList({"KVInfo.plist", "Renaming", "Renaming/Dates.qur"}));
        }
        ASSERT_EQ(server.requests().size(), 1) << c.label;
        EXPECT_TRUE(server.requests()[0].startsWith(
            "GET /downloads/quillon/profiles/regex/qu_regex_profiles_7.zip HTTP/1.1\r\n"));
        EXPECT_EQ(scratchFolders(), QStringList()) << c.label;
        EXPECT_EQ(tree(outside), QStringList()) << c.label;
    }
}

TEST_F(ProfileSetDownloadTest, RefusedTimedOutAndAbandonedDownloadsFreeTheirScratchFolder)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const Recorder refused = fetch(QStringLiteral("http://127.0.0.1:%1/set.zip").arg(closedPort));
    ASSERT_TRUE(refused.failure);
    EXPECT_FALSE(refused.failure->isEmpty());
    EXPECT_EQ(scratchFolders(), QStringList());

    {
        LocalHttpServer silent(200, {}, true);
        const Recorder late = fetch(silent.url("/set.zip"), 0.3);
        ASSERT_TRUE(late.failure);
        EXPECT_EQ(*late.failure, "The request timed out.");
        EXPECT_EQ(scratchFolders(), QStringList());
    }

    LocalHttpServer silent(200, {}, true);
    Recorder recorder;
    auto downloader = std::make_unique<ZipFromUrlToTemp>(QUrl(silent.url("/set.zip")));
    downloader->setDelegate(&recorder);
    downloader->download();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !silent.requests().isEmpty(); }, 30000));
    EXPECT_EQ(scratchFolders().size(), 2); // the folder and the archive being written
    downloader.reset();
    EXPECT_EQ(recorder.reports, 0);
    EXPECT_EQ(scratchFolders(), QStringList());

    const Recorder unusable = fetch(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(unusable.failure, QString("Failed initializing request"));
    EXPECT_EQ(scratchFolders(), QStringList());
}

TEST_F(ProfileSetDownloadTest, HttpsNeedsACertificateTheProcessTrusts)
{
    const std::optional<TestCertificate> trusted = TestCertificate::make();
    const std::optional<TestCertificate> stranger = TestCertificate::make();
    ASSERT_TRUE(trusted && stranger) << "openssl could not make a certificate";
    const ScopedTrustedCertificate trust(trusted->certificate);
    {
        LocalHttpServer server(200, profileSetBytes(1), false, 1, trusted->serverConfiguration());
        const Recorder recorder = fetch(server.url("/set.zip"));
        EXPECT_FALSE(recorder.failure) << recorder.failure.value_or("").toStdString();
        EXPECT_EQ(recorder.extracted, QStringList({"KVInfo.plist", "Renaming", "Renaming/Dates.qur"}));
    }
    LocalHttpServer server(200, profileSetBytes(1), false, 1, stranger->serverConfiguration());
    const Recorder recorder = fetch(server.url("/set.zip"));
    ASSERT_TRUE(recorder.failure);
    EXPECT_FALSE(recorder.failure->isEmpty());
    EXPECT_EQ(scratchFolders(), QStringList());
}

TEST_F(ProfileSetDownloadTest, ASetReplacesCommonOnlyWhenNewerAndNeverTouchesUser)
{
    struct Case
    {
        const char *label;
        std::optional<qint64> installed; // none: "Common" has no KVInfo.plist
        std::optional<qint64> offered;   // none: the set has no KVInfo.plist
        ProfileSetInstaller::Outcome outcome;
    };
    using O = ProfileSetInstaller::Outcome;
    const Case cases[] = {
        {"newer", 1, 2, O::Installed},     {"same", 2, 2, O::Skipped},
        {"older", 3, 2, O::Skipped},       {"unversioned set over versioned", 0, std::nullopt, O::Skipped},
        {"unversioned common", std::nullopt, std::nullopt, O::Installed},
        {"negative common", -1, std::nullopt, O::Installed},
    };
    const QString common = data + "/Profiles/RegEx/Common";
    const QString user = data + "/Profiles/RegEx/User";
    for (const Case &c : cases) {
        QDir(data + "/Profiles").removeRecursively();
        writeFile(common + "/Old.qur", "old");
        writeFile(user + "/Mine.qur", "mine");
        if (c.installed)
            writeVersion(common, *c.installed);
        const QString set = root.path() + "/set";
        QDir(set).removeRecursively();
        writeFile(set + "/Renaming/Dates.qur", "new");
        if (c.offered)
            writeVersion(set, *c.offered);
        const QStringList before = tree(common);

        EXPECT_EQ(ProfileSetInstaller::install(set, ProfileKind::RegEx), c.outcome) << c.label;
        if (c.outcome == O::Installed)
            EXPECT_EQ(tree(common), tree(set)) << c.label;
        else
            EXPECT_EQ(tree(common), before) << c.label;
        EXPECT_EQ(tree(user), QStringList({"Mine.qur"})) << c.label;
        EXPECT_EQ(readFile(user + "/Mine.qur"), "mine") << c.label;
    }
}
