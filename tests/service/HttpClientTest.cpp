// The libcurl transport against a loopback server: what goes on the wire, what comes back,
// timeouts, aborts and the shared cookie store.

#include "HttpClient.h"
#include "LoopbackHttpServer.h"
#include "QtTestPrinters.h"
#include "WireParse.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <iostream>
#include <thread>

using namespace velmor;
using namespace velmor::test;
using namespace Qt::StringLiterals;

namespace {

class HttpClientTest : public ::testing::Test
{
protected:
    // Puts back the static read timeout and empties the cookie store. Both are process-wide, so
    // SilentServerRunsIntoTheReadTimeout's 300 ms timeout or a cookie from
    // CallsShareOneCookieStoreInMemory would otherwise carry into the next test.
    void TearDown() override
    {
        HttpClient::setDefaultReadTimeout(15000);
        HttpClient::clearCookies();
    }

    // Builds an absolute URL on this test's loopback server. For example, at("/x") gives baseUrl()
    // followed by "/x". The path is read as Latin-1.
    QString at(const char *path) const { return server.baseUrl() + QString::fromLatin1(path); }

    // Each test gets its own loopback server, which records every request and serves the canned
    // reply set with setReply.
    LoopbackHttpServer server;
};

// Parameterised over texts that contain form syntax (&, =, %, +, newline) or non-ASCII characters,
// including one outside the Basic Multilingual Plane.
class FormTextTest : public HttpClientTest, public ::testing::WithParamInterface<QString>
{
};

// If the content value went out unescaped, "a&flag=1" would split into four fields with a second
// flag. The test needs exactly the three fields back, in order, with the text decoded unchanged.
TEST_P(FormTextTest, TextArrivesIntactAndCannotSplitTheForm)
{
    const QString text = GetParam();
    FormFields form;
    form.add(u"ui_id"_s, u"42"_s);
    form.add(u"content"_s, text);
    form.add(u"flag"_s, u"3"_s);

    HttpClient client;
    const HttpReply reply = client.post(at("/piece.do"), form);

    ASSERT_TRUE(reply.succeeded()) << reply.errorText.toStdString();
    const RecordedRequest request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    const auto fields = parseForm(request.body);
    // A count of three proves no character of the text created an extra pair. The body is printed
    // on failure so the raw encoding can be inspected.
    ASSERT_EQ(fields.size(), 3) << request.body.toStdString();
    EXPECT_EQ(fields[0], qMakePair(u"ui_id"_s, u"42"_s));
    EXPECT_EQ(fields[1], qMakePair(u"content"_s, text));
    EXPECT_EQ(fields[2], qMakePair(u"flag"_s, u"3"_s));
}

INSTANTIATE_TEST_SUITE_P(Texts, FormTextTest,
                         ::testing::Values(u"a&flag=1"_s, u"x=y"_s, u"100% sure"_s, u"中文语博"_s, u"emoji 😀 ok"_s,
                                           u"line\nbreak + plus"_s, u"&&==%%"_s));

// add() leaves out a field whose value is empty, while addAlways() sends it as "c=". The fields
// keep the order in which they were added.
TEST_F(HttpClientTest, EmptyFieldsStayOutUnlessAlwaysSent)
{
    FormFields form;
    form.add(u"a"_s, u"1"_s);
    form.add(u"b"_s, QString());
    form.addAlways(u"c"_s, QString());
    HttpClient client;
    ASSERT_TRUE(client.post(at("/x"), form).succeeded());
    EXPECT_EQ(server.lastRequest().body, "a=1&c=");
}

// An empty form still goes out as a POST with Content-Length 0 and no body.
TEST_F(HttpClientTest, EmptyFormSendsEmptyBody)
{
    HttpClient client;
    ASSERT_TRUE(client.post(at("/item"), FormFields()).succeeded());
    const RecordedRequest request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Length"), "0");
    EXPECT_TRUE(request.body.isEmpty());
}

// Empty text added with addText and a file path that does not exist are both left out, while
// addTextAlways keeps its empty part. File parts carry a content type chosen per file and the
// UTF-8 file name.
TEST_F(HttpClientTest, MultipartCarriesUtf8TextAndFilesWithTheirTypes)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(u"头像.png"_s);
    const QString voice = dir.filePath(u"voice.mp3"_s);
    // The explicit length keeps the bytes after the embedded NUL, which a plain C-string
    // constructor would cut off.
    const QByteArray pictureBytes("\x89PNG\r\n\x1a\n\0binary", 16);
    for (const auto &[path, bytes] : {qMakePair(picture, pictureBytes), qMakePair(voice, QByteArray("ID3 mp3"))}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    MultipartForm form;
    form.addText(u"nickname"_s, u"小明 & co"_s);
    form.addText(u"empty"_s, QString());
    form.addFile(u"image"_s, picture);
    form.addFile(u"missing"_s, dir.filePath(u"nope.jpg"_s));
    form.addFile(u"voice"_s, voice);
    form.addTextAlways(u"discription"_s, QString());

    HttpClient client;
    ASSERT_TRUE(client.post(at("/upload"), form).succeeded());

    const RecordedRequest request = server.lastRequest();
    ASSERT_TRUE(request.header("Content-Type").startsWith("multipart/form-data"));
    const auto parts = parseMultipart(request.header("Content-Type"), request.body);
    // The expected names are the added order minus "empty" (empty text) and "missing" (absent
    // file).
    ASSERT_EQ(partNames(parts), QStringList({u"nickname"_s, u"image"_s, u"voice"_s, u"discription"_s}));
    EXPECT_EQ(QString::fromUtf8(parts[0].data), u"小明 & co"_s);
    EXPECT_EQ(parts[1].contentType, "image/png");
    EXPECT_EQ(parts[1].fileName, u"头像.png"_s);
    EXPECT_EQ(parts[1].data, pictureBytes);
    EXPECT_EQ(parts[2].contentType, "audio/mpeg");
    EXPECT_TRUE(parts[3].data.isEmpty());
}

// HttpGet and HttpClient::get both return status and raw bytes. A 302 comes back as answered but
// not succeeded, and its target is exposed through redirectLocation(). Two requests in total show
// the redirect was never followed.
TEST_F(HttpClientTest, GetGivesStatusAndBytesAndDoesNotFollowRedirects)
{
    // The explicit length keeps the NUL and the bytes after it, so the body comparison checks
    // binary data intact.
    const QByteArray png("\x89PNG\0\x01\x02", 7);
    server.setReply("/pic.png", CannedReply::content(png, "image/png"));
    server.setReply("/moved.png", CannedReply::redirect("/pic.png"));

    const HttpReply ok = HttpGet(at("/pic.png"));
    EXPECT_EQ(ok.statusCode, 200);
    EXPECT_EQ(ok.body, png);

    HttpClient client;
    const HttpReply moved = client.get(at("/moved.png"));
    EXPECT_TRUE(moved.answered());
    EXPECT_FALSE(moved.succeeded());
    EXPECT_EQ(moved.statusCode, 302);
    EXPECT_EQ(client.redirectLocation(), at("/pic.png"));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.lastRequest().method, "GET");
}

// A 500 is answered but not succeeded, and its body is kept rather than dropped, so callers can
// show the server's text.
TEST_F(HttpClientTest, ErrorStatusKeepsTheServersText)
{
    server.setReply(CannedReply::json("server exploded", 500));
    HttpClient client;
    const HttpReply reply = client.post(at("/x"), FormFields());
    EXPECT_TRUE(reply.answered());
    EXPECT_FALSE(reply.succeeded());
    EXPECT_EQ(reply.statusCode, 500);
    EXPECT_EQ(reply.body, "server exploded");
}

// The port comes from a server destroyed at the end of the inner block, so nothing listens on it.
// Refusal maps to Failed, not TimedOut or Aborted.
TEST_F(HttpClientTest, RefusedConnectionFails)
{
    quint16 closedPort;
    {
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    const HttpReply reply = HttpGet(u"http://127.0.0.1:%1/x"_s.arg(closedPort));
    EXPECT_EQ(reply.outcome, HttpReply::Outcome::Failed);
    EXPECT_TRUE(reply.body.isEmpty());
}

// With hold set, the server takes the request but sends nothing until release(). The shortened
// timeout is set before the client is made, and the 290 ms lower bound leaves 10 ms for timer
// slack.
TEST_F(HttpClientTest, SilentServerRunsIntoTheReadTimeout)
{
    CannedReply held = CannedReply::json("{}");
    held.hold = true;
    server.setReply(held);
    HttpClient::setDefaultReadTimeout(300);
    HttpClient client;
    QElapsedTimer clock;
    clock.start();
    const HttpReply reply = client.post(at("/x"), FormFields());
    const qint64 elapsed = clock.elapsed();
    std::cout << "timed out after " << elapsed << " ms (read timeout 300 ms)\n";
    EXPECT_EQ(reply.outcome, HttpReply::Outcome::TimedOut);
    EXPECT_GE(elapsed, 290);
    // Far below the default 15 s: the shortened timeout was the one applied.
    EXPECT_LT(elapsed, 10000);
    // Lets the held reply finish before the fixture destroys the server.
    server.release();
}

// The worker registers its client under an id and posts. The main thread aborts through the
// registry once the server has the request. The call must return Aborted with no body, and the id
// must be gone after the worker unregisters it.
TEST_F(HttpClientTest, AbortThroughTheRegistryReturnsAtOnce)
{
    CannedReply held = CannedReply::json("{\"status\":0}");
    held.hold = true;
    server.setReply(held);
    const QString id = u"0123456789abcdef0123456789abcdef"_s;

    // The promise carries both the reply and a timer started the moment post() returned, so the
    // main thread can measure from its abort to that return.
    std::promise<std::pair<HttpReply, QElapsedTimer>> done;
    std::thread worker([&] {
        HttpClient client;
        NetRequests().RegisterNetRequest(id, &client);
        HttpReply reply = client.post(at("/login"), FormFields());
        QElapsedTimer returned;
        returned.start();
        NetRequests().UnregisterNetRequest(id);
        done.set_value({reply, returned});
    });
    // Waiting for the request on the server makes the abort hit a call in flight, not one that has
    // not yet connected.
    ASSERT_TRUE(server.waitForRequests(1));
    QElapsedTimer abortedAt;
    abortedAt.start();
    NetRequests().AbortNetRequest(id);
    auto future = done.get_future();
    // The five-second bound keeps a broken abort from hanging the test.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    auto [reply, returned] = future.get();
    worker.join();

    const qint64 returnedAfterMs = abortedAt.msecsTo(returned);
    std::cout << "the call returned " << returnedAfterMs << " ms after the abort\n";
    // The abort, not the 15 s read timeout, ended the call.
    EXPECT_LT(returnedAfterMs, 7500);
    EXPECT_EQ(reply.outcome, HttpReply::Outcome::Aborted);
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_FALSE(NetRequests().IsRegistered(id));
    server.release();
}

// Disconnect() before the call makes post() return Aborted at once, and the server records no
// request at all.
TEST_F(HttpClientTest, ClientDisconnectedBeforeItsCallNeverSendsIt)
{
    HttpClient client;
    client.Disconnect();
    const HttpReply reply = client.post(at("/x"), FormFields());
    EXPECT_EQ(reply.outcome, HttpReply::Outcome::Aborted);
    EXPECT_TRUE(server.requests().isEmpty());
}

// A cookie set in one client's answer is sent by a fresh client on another thread, as name=value
// only, without Path or HttpOnly. After clearCookies() no Cookie header goes out.
TEST_F(HttpClientTest, CallsShareOneCookieStoreInMemory)
{
    CannedReply login = CannedReply::json("{}");
    login.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("JSESSIONID=s3cr3t; Path=/; HttpOnly")));
    server.setReply("/login", login);

    ASSERT_TRUE(HttpClient().post(at("/login"), FormFields()).succeeded());
    // A later call on another thread, as the next worker would make it.
    std::thread([&] { HttpClient().post(at("/userinfo"), FormFields()); }).join();
    EXPECT_EQ(server.lastRequest().header("Cookie"), "JSESSIONID=s3cr3t");

    HttpClient::clearCookies();
    HttpClient().post(at("/userinfo"), FormFields());
    EXPECT_FALSE(server.lastRequest().hasHeader("Cookie"));
}

// addHeader takes a raw "Name: value" line. The 3000-character body is large enough that libcurl
// may add an Expect: 100-continue header; the test requires that none is sent.
TEST_F(HttpClientTest, ExtraHeadersGoOutAndNoExpectHeader)
{
    HttpClient client;
    client.addHeader("Accept-Charset: UTF-8");
    FormFields form;
    form.add(u"content"_s, QString(3000, u'x'));
    ASSERT_TRUE(client.post(at("/x"), form).succeeded());
    EXPECT_EQ(server.lastRequest().header("Accept-Charset"), "UTF-8");
    EXPECT_FALSE(server.lastRequest().hasHeader("Expect"));
}

} // namespace
