#include "presets/ProfileServer.h"
#include "presets/ProfileSetInstaller.h"
#include "presets/ZipArchiveExtractor.h"
#include "presets/ZipFromUrlToTemp.h"
#include "presets/ZipFromUrlToTempDelegate.h"

#include "ProfileSetFixture.h"
#include "support/Deflated.h"

#include "platform/FileNameCodec.h"
#include "support/FileBytes.h"
#include "support/RemoveTreeBytes.h"
#include "util/KVBundle.h"
#include "util/LocalHttpServer.h"
#include "util/TestCertificate.h"

#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <zlib.h>

#include <functional>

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
    Recorder fetch(const QString &url, const std::function<void(ZipFromUrlToTemp &)> &setUp = {})
    {
        Recorder recorder;
        ZipFromUrlToTemp downloader{QUrl(url)};
        downloader.setDelegate(&recorder);
        if (setUp)
            setUp(downloader);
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

// An archive rewritten in place while it is extracted: checked with one
// name, about to be written with another of the same length.
TEST_F(ProfileSetDownloadTest, AnArchiveChangedDuringExtractionWritesNothingUnchecked)
{
    const QString archive = root.path() + "/set.zip";
    const QString folder = root.path() + "/x/fresh";
    QDir().mkpath(folder);
    ASSERT_TRUE(writeZip(archive, {{"KVInfo.plist", versionPlist(2)}, {"ab/evil.qur", "x"}}));
    int calls = 0;
    const ZipArchiveExtractor::Filter swapOnFirstLook = [&](const ZipArchiveExtractor::Entry &) {
        if (++calls == 2)
            patchFile(archive, "ab/evil.qur", "../evil.qur");
        return true;
    };
    QString error;
    EXPECT_FALSE(ZipArchiveExtractor::extract(archive, folder, swapOnFirstLook, nullptr, &error));
    EXPECT_GT(calls, 2);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(root.path() + "/x/evil.qur"));
    for (const QString &entry : tree(root.path()))
        EXPECT_TRUE(!entry.contains("evil") || entry.startsWith("x/fresh/")) << entry.toStdString();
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
        const Recorder late = fetch(silent.url("/set.zip"), [](ZipFromUrlToTemp &d) { d.setTimeout(0.3); });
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

namespace {

// An answer of 200 stating `length` (none when negative) that then writes
// `piece` after every pause until the client goes, counting in `sent`.
LocalHttpServer::Answer stream(qint64 length, QByteArray piece, int pauseMs = 0, std::atomic<qint64> *sent = nullptr)
{
    return [=](QTcpSocket &socket, const std::atomic<bool> &stop) {
        socket.write(LocalHttpServer::head(200, length));
        while (!stop && socket.state() == QAbstractSocket::ConnectedState) {
            socket.write(piece);
            if (sent)
                *sent += piece.size();
            do {
                socket.waitForBytesWritten(20);
            } while (!stop && socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState);
            if (piece.isEmpty())
                socket.waitForReadyRead(20);
            QThread::msleep(pauseMs);
        }
    };
}

} // namespace

TEST_F(ProfileSetDownloadTest, AnAnswerOverTheSizeCapOrTheTimeLimitFailsAndLeavesNothing)
{
    const QByteArray set = profileSetBytes(3);
    struct Case
    {
        const char *label;
        LocalHttpServer::Answer answer;
        qint64 cap;
        double totalSeconds;
        const char *failure; // null for a success
    };
    const Case cases[] = {
        {"exactly the cap", stream(set.size(), set), set.size(), 20, nullptr},
        {"stated length over the cap", stream(256 * 1024 + 1, "x"), 256 * 1024, 20, "larger than 256 KiB"},
        {"endless without a length", stream(-1, QByteArray(64 * 1024, 'x')), 256 * 1024, 20, "larger than 256 KiB"},
        {"endless a byte at a time", stream(-1, "x", 20), 256 * 1024, 0.5, "took longer than 0.5 seconds"},
    };
    for (const Case &c : cases) {
        LocalHttpServer server(c.answer);
        const Recorder recorder = fetch(server.url("/set.zip"), [&c](ZipFromUrlToTemp &downloader) {
            downloader.setExtractionLimits({10000, c.cap});
            downloader.setTotalTimeLimit(c.totalSeconds);
        });
        if (c.failure) {
            ASSERT_TRUE(recorder.failure) << c.label;
            EXPECT_TRUE(recorder.failure->contains(c.failure)) << c.label << ": " << recorder.failure->toStdString();
        } else {
            EXPECT_FALSE(recorder.failure) << c.label << ": " << recorder.failure.value_or("").toStdString();
            EXPECT_EQ(recorder.extracted, QStringList({"KVInfo.plist", "Renaming", "Renaming/Dates.qur"})) << c.label;
        }
        EXPECT_EQ(scratchFolders(), QStringList()) << c.label;
    }
}

// The first write that fails stops the download and says why, with no
// further write; a close that fails (where a network file system or a full
// disk may first report) fails it too.
TEST_F(ProfileSetDownloadTest, AFailedWriteOrCloseStopsTheDownloadAtOnceAndSaysWhy)
{
    struct Case
    {
        const char *label;
        bool endless;     // an endless answer, else a set
        int failingWrite; // the write call that fails (0: none); the one before it writes half
        bool closeFails;
        const char *failure;
    };
    const Case cases[] = {
        {"the first write", true, 1, false, "The download could not be saved: No space left on device."},
        {"a write after a short one", true, 2, false, "The download could not be saved: No space left on device."},
        {"the close", false, 0, true, "The download could not be saved: Input/output error."},
    };
    for (const Case &c : cases) {
        std::atomic<qint64> sent{0};
        const QByteArray set = profileSetBytes(3);
        LocalHttpServer server(c.endless ? stream(-1, QByteArray(64 * 1024, 'x'), 0, &sent)
                                         : LocalHttpServer::Answer([&](QTcpSocket &socket, const std::atomic<bool> &) {
                                               socket.write(LocalHttpServer::head(200, set.size()) + set);
                                           }));
        int writes = 0;
        int closes = 0;
        const auto write = [&](int fd, const void *data, size_t size) -> ssize_t {
            if (++writes == c.failingWrite) {
                errno = ENOSPC;
                return -1;
            }
            return ::write(fd, data, writes + 1 == c.failingWrite ? std::max<size_t>(1, size / 2) : size);
        };
        const auto close = [&](int fd) {
            ++closes;
            const int closed = ::close(fd);
            if (!c.closeFails)
                return closed;
            errno = EIO;
            return -1;
        };
        const Recorder recorder = fetch(server.url("/set.zip"), [&](ZipFromUrlToTemp &downloader) {
            downloader.setFileCalls({write, close});
        });
        ASSERT_TRUE(recorder.failure) << c.label;
        EXPECT_EQ(recorder.failure->toStdString(), c.failure) << c.label;
        if (c.failingWrite) {
            EXPECT_EQ(writes, c.failingWrite) << c.label;
        }
        EXPECT_EQ(closes, 1) << c.label;
        // Stopped long before the 100 MiB cap; what the sockets buffer is all.
        EXPECT_LT(sent.load(), 48 << 20) << c.label;
        EXPECT_EQ(scratchFolders(), QStringList()) << c.label;
    }
}

TEST_F(ProfileSetDownloadTest, ARedirectIsFollowedOnceAndOnlyToHttpsOrTheSameLoopbackHost)
{
    const std::optional<TestCertificate> trusted = TestCertificate::make();
    ASSERT_TRUE(trusted) << "openssl could not make a certificate";
    const ScopedTrustedCertificate trust(trusted->certificate);
    struct Case
    {
        const char *label;
        bool fromHttps;
        const char *location; // %1: the port of the server with the set
        bool setOverHttps;
        bool twice; // through a second redirect on 127.0.0.1
        bool followed;
    };
    const Case cases[] = {
        {"same loopback host", false, "http://127.0.0.1:%1/set.zip", false, false, true},
        {"to https", false, "https://127.0.0.1:%1/set.zip", true, false, true},
        {"https to https", true, "https://127.0.0.1:%1/set.zip", true, false, true},
        {"another loopback name", false, "http://localhost:%1/set.zip", false, false, false},
        {"a remote http host", false, "http://profiles.example.org/set.zip", false, false, false},
        {"https down to http", true, "http://127.0.0.1:%1/set.zip", false, false, false},
        {"twice", false, "http://127.0.0.1:%1/set.zip", false, true, false},
    };
    const auto tls = [&](bool on) { return on ? std::optional(trusted->serverConfiguration()) : std::nullopt; };
    for (const Case &c : cases) {
        LocalHttpServer set(200, profileSetBytes(1), false, 1, tls(c.setOverHttps));
        QString location = QString::fromLatin1(c.location);
        location.replace(u"%1"_qs, QString::number(set.port()));
        std::optional<LocalHttpServer> middle;
        if (c.twice)
            middle.emplace(LocalHttpServer::redirectTo(location));
        LocalHttpServer first(LocalHttpServer::redirectTo(middle ? middle->url("/again.zip") : location), 1,
                              tls(c.fromHttps));
        const Recorder recorder = fetch(first.url("/set.zip"));
        ASSERT_EQ(first.requests().size(), 1) << c.label;
        if (c.followed) {
            EXPECT_FALSE(recorder.failure) << c.label << ": " << recorder.failure.value_or("").toStdString();
            EXPECT_EQ(recorder.extracted, QStringList({"KVInfo.plist", "Renaming", "Renaming/Dates.qur"})) << c.label;
            EXPECT_EQ(set.requests().size(), 1) << c.label;
        } else {
            ASSERT_TRUE(recorder.failure) << c.label;
            EXPECT_TRUE(recorder.failure->contains("redirected")) << c.label << ": " << recorder.failure->toStdString();
            EXPECT_EQ(set.requests().size(), 0) << c.label;
        }
        EXPECT_EQ(scratchFolders(), QStringList()) << c.label;
    }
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
    const QByteArray noVersion = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>other</key>"
                                 "<integer>3</integer></dict></plist>";
    struct Case
    {
        const char *label;
        std::optional<qint64> installed;     // none: "Common" has no KVInfo.plist
        std::optional<QByteArray> offered;   // the set's KVInfo.plist; none: it has none
        ProfileSetInstaller::Outcome outcome;
        const char *failure = nullptr;       // part of the failure message
    };
    using O = ProfileSetInstaller::Outcome;
    const Case cases[] = {
        {"newer", 1, versionPlist(2), O::Installed},
        {"same", 2, versionPlist(2), O::Skipped},
        {"older", 3, versionPlist(2), O::Skipped},
        {"newer than none", std::nullopt, versionPlist(1), O::Installed},
        {"newer than negative", -1, versionPlist(0), O::Installed},
        // A set whose version cannot be read is a broken download, never
        // "already the latest" and never installed.
        {"set without KVInfo.plist over versioned", 0, std::nullopt, O::Failed, "there is no KVInfo.plist"},
        {"set without KVInfo.plist over unversioned", std::nullopt, std::nullopt, O::Failed, "no KVInfo.plist"},
        {"unreadable KVInfo.plist", -1, QByteArray("not a property list"), O::Failed, "KVInfo.plist cannot be read"},
        {"no directoryVersion", std::nullopt, noVersion, O::Failed, "KVInfo.plist holds no directoryVersion"},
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
            writeFile(set + "/KVInfo.plist", *c.offered);
        const QStringList before = tree(common);

        QString failure;
        EXPECT_EQ(ProfileSetInstaller::install(set, ProfileKind::RegEx, &failure), c.outcome) << c.label;
        if (c.outcome == O::Installed)
            EXPECT_EQ(tree(common), tree(set)) << c.label;
        else
            EXPECT_EQ(tree(common), before) << c.label;
        if (c.failure) {
            EXPECT_TRUE(failure.contains(c.failure)) << c.label << ": " << failure.toStdString();
        }
        EXPECT_EQ(tree(user), QStringList({"Mine.qur"})) << c.label;
        EXPECT_EQ(readFile(user + "/Mine.qur"), "mine") << c.label;
    }
}

namespace {

// An answer of 200 in Content-Encoding `encoding` ("gzip" or "deflate")
// whose body inflates to zeros until the client goes.
LocalHttpServer::Answer endlessCompressed(const QByteArray &encoding)
{
    return [=](QTcpSocket &socket, const std::atomic<bool> &stop) {
        z_stream z{};
        if (deflateInit2(&z, 9, Z_DEFLATED, encoding == "gzip" ? 31 : 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            return;
        socket.write(LocalHttpServer::head(200, -1, "Content-Encoding: " + encoding + "\r\n"));
        QByteArray zeros(1 << 20, '\0');
        QByteArray out(64 * 1024, Qt::Uninitialized);
        while (!stop && socket.state() == QAbstractSocket::ConnectedState) {
            z.next_in = reinterpret_cast<Bytef *>(zeros.data());
            z.avail_in = uInt(zeros.size());
            do {
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = uInt(out.size());
                deflate(&z, Z_SYNC_FLUSH);
                socket.write(out.constData(), out.size() - z.avail_out);
            } while (z.avail_out == 0);
            do {
                socket.waitForBytesWritten(20);
            } while (!stop && socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState);
        }
        deflateEnd(&z);
    };
}

// The bytes of `plain` in Content-Encoding `encoding`.
QByteArray compressed(const QByteArray &plain, const QByteArray &encoding)
{
    return deflated(plain, encoding == "gzip" ? 31 : 15);
}

} // namespace

// What the server says it sent is undone before the cap is applied, so an
// answer that inflates without end stops at the cap, not at a time-out.
TEST_F(ProfileSetDownloadTest, ACompressedAnswerIsInflatedAndHeldToTheCap)
{
    const QByteArray set = profileSetBytes(3);
    struct Case
    {
        const char *label;
        LocalHttpServer::Answer answer;
        const char *failure; // part of the message; null for a success
    };
    const auto fixed = [](const QByteArray &body, const QByteArray &encoding) {
        return [=](QTcpSocket &socket, const std::atomic<bool> &) {
            socket.write(LocalHttpServer::head(200, body.size(), "Content-Encoding: " + encoding + "\r\n") + body);
        };
    };
    const Case cases[] = {
        {"endless gzip", endlessCompressed("gzip"), "The download is larger than 100 MiB, the most a profile set may hold."},
        {"endless deflate", endlessCompressed("deflate"), "The download is larger than 100 MiB, the most a profile set may hold."},
        {"a set in gzip", fixed(compressed(set, "gzip"), "gzip"), nullptr},
        {"a set in deflate", fixed(compressed(set, "deflate"), "deflate"), nullptr},
        {"a set in raw deflate", fixed(compressed(set, "deflate").mid(2).chopped(4), "deflate"), nullptr},
        {"damaged", fixed("not gzip at all", "gzip"), "The compressed download is damaged"},
        {"cut short", fixed(compressed(set, "gzip").chopped(8), "gzip"), "ended before its compressed data did"},
        {"an encoding it cannot undo", fixed(set, "br"),
         "The server sent the download in the encoding \"br\", which cannot be read."},
    };
    for (const Case &c : cases) {
        LocalHttpServer server(c.answer);
        const Recorder recorder = fetch(server.url("/set.zip"), [](ZipFromUrlToTemp &d) { d.setTimeout(20); });
        if (c.failure) {
            ASSERT_TRUE(recorder.failure) << c.label;
            EXPECT_TRUE(recorder.failure->contains(c.failure)) << c.label << ": " << recorder.failure->toStdString();
        } else {
            EXPECT_FALSE(recorder.failure) << c.label << ": " << recorder.failure.value_or("").toStdString();
            EXPECT_EQ(recorder.extracted, QStringList({"KVInfo.plist", "Renaming", "Renaming/Dates.qur"})) << c.label;
        }
        EXPECT_EQ(scratchFolders(), QStringList()) << c.label;
    }
}

namespace {

// A TCP server on 127.0.0.1 that answers each connection in plain text at
// once, whatever the client says first (a TLS hello gets no handshake).
class PlainTextServer
{
public:
    PlainTextServer()
    {
        std::promise<quint16> port;
        std::future<quint16> ready = port.get_future();
        thread_ = std::thread([this, port = std::move(port)]() mutable {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            port.set_value(server.serverPort());
            while (!stop_) {
                if (!server.waitForNewConnection(50))
                    continue;
                while (QTcpSocket *socket = server.nextPendingConnection()) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
                    socket->waitForBytesWritten(2000);
                    socket->disconnectFromHost();
                    if (socket->state() != QAbstractSocket::UnconnectedState)
                        socket->waitForDisconnected(2000);
                    delete socket;
                }
            }
        });
        port_ = ready.get();
    }
    ~PlainTextServer()
    {
        stop_ = true;
        thread_.join();
    }
    quint16 port() const { return port_; }

private:
    std::thread thread_;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
};

} // namespace

// A followed redirect whose target cannot be reached is reported as that
// failure, not as the redirect's own status.
TEST_F(ProfileSetDownloadTest, ARedirectTargetThatFailsIsReportedAsItsFailure)
{
    const std::optional<TestCertificate> stranger = TestCertificate::make();
    ASSERT_TRUE(stranger) << "openssl could not make a certificate";
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    PlainTextServer plain;
    LocalHttpServer untrusted(200, profileSetBytes(1), false, 1, stranger->serverConfiguration());
    struct Case
    {
        const char *label;
        quint16 port;
        const char *reason;
    };
    const Case cases[] = {
        {"untrusted certificate", untrusted.port(), "SSL handshake failed"},
        {"plain text on the https port", plain.port(), "SSL handshake failed"},
        {"nothing listening", closedPort, "refused"},
    };
    for (const Case &c : cases) {
        const QString target = QStringLiteral("https://127.0.0.1:%1/set.zip").arg(c.port);
        LocalHttpServer first(LocalHttpServer::redirectTo(target));
        const Recorder recorder = fetch(first.url("/set.zip"));
        ASSERT_TRUE(recorder.failure) << c.label;
        EXPECT_TRUE(recorder.failure->contains(target)) << c.label << ": " << recorder.failure->toStdString();
        EXPECT_TRUE(recorder.failure->contains(c.reason, Qt::CaseInsensitive))
            << c.label << ": " << recorder.failure->toStdString();
        EXPECT_FALSE(recorder.failure->contains("302")) << c.label << ": " << recorder.failure->toStdString();
        EXPECT_EQ(scratchFolders(), QStringList()) << c.label;
    }
}

// The redirect rule looks at the address being fetched, whatever address
// the downloader was made with.
TEST_F(ProfileSetDownloadTest, ARedirectIsJudgedByTheAddressBeingFetched)
{
    const std::optional<TestCertificate> trusted = TestCertificate::make();
    ASSERT_TRUE(trusted) << "openssl could not make a certificate";
    const ScopedTrustedCertificate trust(trusted->certificate);
    struct Case
    {
        const char *label;
        const char *madeWith;
        bool fetchOverHttps;
        bool followed;
    };
    const Case cases[] = {
        // From https down to http on loopback: refused, though the address
        // the downloader was made with is plain http on that host.
        {"https fetched, http made", "http://127.0.0.1/set.zip", true, false},
        // Plain http on loopback to the same host: followed, though the
        // address the downloader was made with is https.
        {"http fetched, https made", "https://profiles.example.org/set.zip", false, true},
    };
    for (const Case &c : cases) {
        LocalHttpServer set(200, profileSetBytes(1));
        LocalHttpServer first(LocalHttpServer::redirectTo(set.url("/set.zip")), 1,
                              c.fetchOverHttps ? std::optional(trusted->serverConfiguration()) : std::nullopt);
        Recorder recorder;
        ZipFromUrlToTemp downloader{QUrl(QString::fromLatin1(c.madeWith))};
        downloader.setDelegate(&recorder);
        downloader.setTempFolder(KVFileUtil::createTempFolder());
        downloader.downloadFileFromUrl(QUrl(first.url("/set.zip")),
                                       QUrl::fromLocalFile(downloader.tempFolder().toLocalFile() + "/set.zip"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.reports > 0; }, 30000)) << c.label;
        ASSERT_EQ(first.requests().size(), 1) << c.label;
        if (c.followed) {
            EXPECT_FALSE(recorder.failure) << c.label << ": " << recorder.failure.value_or("").toStdString();
            EXPECT_EQ(recorder.extracted, QStringList({"KVInfo.plist", "Renaming", "Renaming/Dates.qur"})) << c.label;
            EXPECT_EQ(set.requests().size(), 1) << c.label;
        } else {
            ASSERT_TRUE(recorder.failure) << c.label;
            EXPECT_TRUE(recorder.failure->contains("redirected")) << c.label << ": " << recorder.failure->toStdString();
            EXPECT_EQ(set.requests().size(), 0) << c.label;
        }
        EXPECT_EQ(scratchFolders(), QStringList()) << c.label;
    }
}

// A scratch folder and a data folder whose names are not UTF-8, each beside
// the valid twin that shows alike: the set is saved, extracted and installed
// by their bytes, and the twins stay as they were.
TEST_F(ProfileSetDownloadTest, ASetIsFetchedAndInstalledThroughFoldersWhoseNamesAreNotUtf8)
{
    const QByteArray base = fileNameEncode(root.path());
    const QByteArray twin = "\xef\xbf\xbd";
    for (const QByteArray &folder : {QByteArray("/tmp\xfe"), QByteArray("/dat\xfe")}) {
        ASSERT_EQ(::mkdir((base + folder).constData(), 0700), 0);
        ASSERT_EQ(::mkdir((base + folder.chopped(1) + twin).constData(), 0700), 0);
        writeBytes(base + folder.chopped(1) + twin + "/keep", "twin's");
    }
    KVFileUtil::setTempDirectoryForTesting(fileNameDecode(base + "/tmp\xfe"));
    KVFileUtil::setDataDirectoryForTesting(fileNameDecode(base + "/dat\xfe"));

    struct Installer : ZipFromUrlToTempDelegate
    {
        std::optional<ProfileSetInstaller::Outcome> outcome;
        QString failure;
        void didSuccessExtractZipToFolder(const QUrl &url, ZipFromUrlToTemp *downloader) override
        {
            outcome = ProfileSetInstaller::install(pathOfFileUrl(url), ProfileKind::RegEx, &failure);
            downloader->clearContents();
        }
        void didFailWithError(const QString &message) override { failure = message; }
    } installer;
    LocalHttpServer server(200, profileSetBytes(3, "new profile"));
    ZipFromUrlToTemp downloader{QUrl(server.url("/downloads/quillon/profiles/regex/qu_regex_profiles_3.zip"))};
    downloader.setDelegate(&installer);
    downloader.download();
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloader.isFinished(); }, 30000));
    EXPECT_EQ(installer.outcome, ProfileSetInstaller::Outcome::Installed) << installer.failure.toStdString();
    EXPECT_EQ(readBytes(base + "/dat\xfe/Profiles/RegEx/Common/Renaming/Dates.qur"), "new profile");
    EXPECT_EQ(treeBytes(base + "/tmp\xfe/" + fileNameEncode(KVBundle::productId())), QList<QByteArray>{});
    for (const char *folder : {"/tmp", "/dat"})
        EXPECT_EQ(treeBytes(base + folder + twin), QList<QByteArray>{"keep"}) << folder;
    removeTreeContentsByBytes(root.path());
}
