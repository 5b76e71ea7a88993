/*
 * Checks the multipart POST that KVNetwork sends, using a LocalHttpServer that records every raw
 * request it receives. The form-posting tests send through syncPostUrl, then read the recorded
 * request and rebuild the exact body expected, with boundaryOf pulling out the per-request
 * boundary. Answers are read through KVNetworkResult: a response with a status code, the data, and
 * an error string that is set only when no HTTP answer arrived. Two static helpers, multipartBody
 * and boundaryAvoiding, are also called directly so that escaping and boundary choice can be
 * tested with fixed input.
 */
#include "util/KVNetwork.h"

#include "LocalHttpServer.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace quillon;

namespace {

// The build number is an int, yet it is sent as the text "100". QVariantMap keeps its keys sorted,
// so the parts go out as build, email, version.
const QVariantMap kFields{{"email", "a@b.example"}, {"version", "1.0.0"}, {"build", 100}};

// Returns an empty array when the Content-Type is not multipart/form-data with a boundary, so a
// wrong header fails the regex check later instead of crashing.
QByteArray boundaryOf(const QByteArray &raw)
{
    const QByteArray type = LocalHttpServer::header(raw, "Content-Type");
    const QByteArray prefix = "multipart/form-data; boundary=";
    return type.startsWith(prefix) ? type.mid(prefix.size()) : QByteArray();
}

} // namespace

TEST(KVNetworkTest, PostsTheExactFormAndReadsA200)
{
    LocalHttpServer server(200, "thanks");
    // The explicit length of 20 keeps the embedded NUL, which would otherwise end the literal
    // early. The CR LF and "--" bytes must pass through the body unchanged.
    const QByteArray file("bplist00\0\x01\r\n--binary", 20);
    const KVNetworkResult result = KVNetwork().syncPostUrl(server.url("/quillon/share/regex"), file, "My Rule.qur",
                                                           kFields, 10);
    ASSERT_TRUE(result.response.has_value());
    EXPECT_EQ(result.response->statusCode, 200);
    EXPECT_FALSE(result.errorString.has_value());
    EXPECT_EQ(result.data, QByteArray("thanks"));
    EXPECT_TRUE(result.isSuccess());
    EXPECT_TRUE(result.response->headers.contains(qMakePair(QByteArray("X-Test"), QByteArray("yes"))));

    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray raw = server.requests().first();
    // The request line must use the path given to server.url, and the request must carry no Cookie
    // header.
    EXPECT_TRUE(raw.startsWith("POST /quillon/share/regex HTTP/1.1\r\n")) << raw.left(60).constData();
    EXPECT_TRUE(LocalHttpServer::header(raw, "Cookie").isEmpty());
    const QByteArray boundary = boundaryOf(raw);
    EXPECT_TRUE(QRegularExpression("^----WebKitFormBoundary[A-Za-z0-9]{16}$").match(QString::fromLatin1(boundary)).hasMatch())
        << boundary.constData();
    const QByteArray b = "--" + boundary;
    // Field parts come first in key order, then the file part, then the closing boundary with a
    // trailing "--".
    const QByteArray expected =
        b + "\r\nContent-Disposition: form-data; name=\"build\"\r\n\r\n100\r\n"
        + b + "\r\nContent-Disposition: form-data; name=\"email\"\r\n\r\na@b.example\r\n"
        + b + "\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n1.0.0\r\n"
        + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"My Rule.qur\"\r\n"
              "Content-Type:application/octet-stream\r\n\r\n" + file + "\r\n"
        + b + "--\r\n";
    EXPECT_EQ(LocalHttpServer::body(raw), expected);
}

TEST(KVNetworkTest, EmptyFormIsTheClosingLineAndEachRequestHasItsOwnBoundary)
{
    // Each call creates a new KVNetwork, so the differing boundaries below show that each request
    // draws a fresh boundary, not each object.
    LocalHttpServer server(200, "", false, 2);
    // With no file and no fields, the filename is never sent, and the body is just the closing
    // line.
    EXPECT_TRUE(KVNetwork().syncPostUrl(server.url("/a"), std::nullopt, "ignored", {}, 10).isSuccess());
    const KVNetworkResult second = KVNetwork().syncPostUrl(server.url("/a"), std::nullopt, "ignored", {}, 10);
    // The empty reply still yields data equal to an empty array.
    EXPECT_EQ(second.data, QByteArray(""));
    ASSERT_EQ(server.requests().size(), 2);
    const QByteArray first = boundaryOf(server.requests()[0]);
    EXPECT_EQ(LocalHttpServer::body(server.requests()[0]), "--" + first + "--\r\n");
    EXPECT_NE(first, boundaryOf(server.requests()[1]));
}

TEST(KVNetworkTest, A500IsAnAnswerButNoSuccess)
{
    LocalHttpServer server(500, "broken");
    const KVNetworkResult result = KVNetwork().syncPostUrl(server.url("/x"), QByteArray("d"), "f.qus", kFields, 10);
    ASSERT_TRUE(result.response.has_value());
    EXPECT_EQ(result.response->statusCode, 500);
    EXPECT_EQ(result.data, QByteArray("broken"));
    EXPECT_FALSE(result.errorString.has_value());
    EXPECT_FALSE(result.isSuccess());
}

TEST(KVNetworkTest, RefusedAndSilentServersGiveAnErrorOnly)
{
    quint16 closedPort = 0;
    {
        // Binding to port 0 lets the OS pick a free port. The probe closes at the end of this
        // scope, so connecting to that port is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const KVNetworkResult refused = KVNetwork().syncPostUrl(QString("http://127.0.0.1:%1/x").arg(closedPort),
                                                            std::nullopt, "", kFields, 10);
    EXPECT_FALSE(refused.response.has_value());
    EXPECT_FALSE(refused.data.has_value());
    ASSERT_TRUE(refused.errorString.has_value());
    EXPECT_FALSE(refused.errorString->isEmpty());
    EXPECT_FALSE(refused.isSuccess());

    LocalHttpServer silent(200, "", true);
    const quillon::testing::HangGuard guard;   // the error text shows the time-out
    // The time-out is 0.3 here, against 10 in the other tests, so the silent server trips it
    // quickly.
    const KVNetworkResult late = KVNetwork().syncPostUrl(silent.url("/x"), QByteArray("d"), "f", kFields, 0.3);
    EXPECT_FALSE(late.response.has_value());
    EXPECT_FALSE(late.data.has_value());
    EXPECT_EQ(late.errorString, QString("The request timed out."));

    // A string that cannot be used as a URL gives an error string and no response.
    const KVNetworkResult bad = KVNetwork().syncPostUrl("not a url", std::nullopt, "", {}, 1);
    EXPECT_TRUE(bad.errorString.has_value());
    EXPECT_FALSE(bad.response.has_value());
}

TEST(KVNetworkTest, QuotesAndLineBreaksCannotForgePartHeaders)
{
    // Quotes and CR LF in a field name would end the name parameter and start a forged header. In
    // the field value, the test expects them kept as they are.
    const QVariantMap fields{{"na\"me\r\nX-Injected: 1", "value \"with\"\r\nlines"}};
    const QByteArray body = KVNetwork::multipartBody("B", fields, QByteArray("data"), "evil\".qur\r\nContent-Type: text/html");
    // The name and filename get %22 for a quote and %0D%0A for CR LF. The value and file data stay
    // raw.
    EXPECT_EQ(body,
              "--B\r\nContent-Disposition: form-data; name=\"na%22me%0D%0AX-Injected: 1\"\r\n\r\n"
              "value \"with\"\r\nlines\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"evil%22.qur%0D%0AContent-Type: text/html\"\r\n"
              "Content-Type:application/octet-stream\r\n\r\ndata\r\n"
              "--B--\r\n");

    // A value that holds the boundary gets a new one.
    QStringList offered{"AAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBB"};
    // The first candidate occurs in the value as "----WebKitFormBoundary" plus its 16 letters, so
    // it is rejected and the next one taken from the list is used.
    const QString boundary = KVNetwork::boundaryAvoiding({"x\r\n------WebKitFormBoundaryAAAAAAAAAAAAAAAA"},
                                                         [&] { return offered.takeFirst(); });
    EXPECT_EQ(boundary, "----WebKitFormBoundaryBBBBBBBBBBBBBBBB");
}
