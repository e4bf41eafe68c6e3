// Hostile requests against velmor-devservice over raw loopback sockets: bodies the HTTP
// library would read or unpack without bound, range floods, paging numbers that overflow,
// over-long fields, login names that shadow each other, sessions that outlive a lock or a
// password change, and e-mail addresses in other users' records. Each is refused or
// harmless, and the service answers normally afterwards.

#include "DevServiceProcess.h"

#include <QFile>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// 1,048,576 bytes. It is the feed size in gzipOfZeros and the unit of the limits, e.g. 200 * kMiB
// = 209,715,200 bytes.
constexpr std::size_t kMiB = 1024 * 1024;

// A loopback TCP connection spoken to byte by byte.
class Connection
{
public:
    // A failed connect is recorded in m_connected rather than thrown, so tests check connected()
    // themselves. SOCK_CLOEXEC closes the descriptor in any program this process later executes.
    explicit Connection(quint16 port)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = connect(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    // Copying is deleted, so exactly one object closes each descriptor.
    ~Connection() { close(m_fd); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool connected() const { return m_connected; }

    // Loops because ::send may accept fewer bytes than asked. MSG_NOSIGNAL turns a write to a peer
    // that has closed into an error return instead of SIGPIPE, which would end the test binary.
    // Returns false on the first error or zero-byte send.
    bool send(const std::string &data)
    {
        std::size_t off = 0;
        while (off < data.size()) {
            const ssize_t n = ::send(m_fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            off += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads what has arrived within `waitMs`; false once the peer closed or failed.
    bool receive(std::string &into, int waitMs)
    {
        // A poll timeout or poll error both return true with nothing appended, so "true" means
        // "not known to be closed". Each call takes at most one recv of 64 KiB, so callers loop.
        // recv returning 0 is an orderly close and yields false.
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0)
            return true;
        char buf[65536];
        const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        into.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    // Everything until the peer closes (generous deadline for a loaded machine).
    std::string receiveAll()
    {
        std::string answer;
        // i only advances on waits that end with the answer still empty, so the service has 300 ×
        // 100 ms = 30 s to start answering. Once any byte has arrived, the loop runs until receive
        // reports the close.
        for (int i = 0; i < 300 && receive(answer, 100);) {
            if (answer.empty())
                ++i;
        }
        return answer;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// Without a CRLF, find gives npos and substr returns the whole answer. An empty answer gives an
// empty line, which no expected status matches.
std::string statusLine(const std::string &answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

// The body is returned as it arrived, without any transfer decoding. Without a blank line the
// result is empty.
std::string bodyOf(const std::string &answer)
{
    const auto end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// Takes a fixed 64 characters after the cookie name; substr clips at the end of the answer. An
// empty result means no Set-Cookie, which tests treat as a failed login.
std::string cookieOf(const std::string &answer)
{
    const std::string key = "Set-Cookie: VELMORSID=";
    const auto at = answer.find(key);
    return at == std::string::npos ? std::string() : answer.substr(at + key.size(), 64);
}

// Peak resident memory of a process, in bytes.
std::size_t peakMemory(qint64 pid)
{
    // VmHWM in /proc/<pid>/status is given in kB, e.g. "VmHWM:   51234 kB" gives 51234 * 1024 =
    // 52,463,616 bytes. An unreadable file or a missing line yields 0.
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toULongLong() * 1024;
    }
    return 0;
}

// gzip of `size` zero bytes: a few kilobytes that unpack to `size`.
std::string gzipOfZeros(std::size_t size)
{
    // windowBits 15 + 16 asks zlib for a gzip wrapper instead of the zlib one, and memLevel 9 is
    // the largest.
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(kMiB, '\0');
    std::string out;
    char buf[65536];
    // The same 1 MiB of zeros is fed ceil(size / kMiB) times. For 256 MiB, the 256th feed (done =
    // 255 MiB) gets Z_FINISH. A size of 0 never enters the loop and returns an empty string.
    for (std::size_t done = 0; done < size; done += zeros.size()) {
        // zlib's next_in is non-const, so the cast is needed; deflate only reads the input.
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.data()));
        z.avail_in = static_cast<uInt>(zeros.size());
        const int flush = done + zeros.size() >= size ? Z_FINISH : Z_NO_FLUSH;
        // Drains output in 64 KiB pieces for as long as deflate fills the whole buffer. A partly
        // filled buffer means this feed is fully flushed.
        do {
            z.next_out = reinterpret_cast<Bytef *>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// One field of a multipart body. A non-empty file name adds a filename and an octet-stream
// Content-Type header.
struct Part
{
    Part(std::string name, std::string value, std::string file = {})
        : name(std::move(name)), value(std::move(value)), file(std::move(file))
    {
    }
    std::string name, value, file;   // a file part when `file` is set
};

const std::string kBoundary = "velmorboundary";

// Each part is framed as "--velmorboundary", then its headers, a blank line, the value and CRLF.
// The closing delimiter gets the extra "--". Values are not scanned for the boundary.
std::string multipartBody(const std::vector<Part> &parts)
{
    std::string body;
    for (const Part &p : parts) {
        body += "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\""
              + (p.file.empty() ? "" : "; filename=\"" + p.file + "\"\r\nContent-Type: application/octet-stream")
              + "\r\n\r\n" + p.value + "\r\n";
    }
    return body + "--" + kBoundary + "--\r\n";
}

// SetUp starts a service process for each test and aborts the test if it is not running. TearDown
// then checks it still serves, so every test also proves the service survived.
class Hardening : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_service = std::make_unique<velmor::test::DevServiceProcess>(QStringList{u"--end-with-parent"_s});
        ASSERT_TRUE(m_service->isRunning());
    }

    void TearDown() override { expectStillAnswering(); }

    // One request on its own connection, closed by the service after the answer.
    std::string exchange(const std::string &request)
    {
        // The send result is ignored, so a service that closes early still has its answer read and
        // returned.
        Connection c(m_service->port());
        EXPECT_TRUE(c.connected());
        c.send(request);
        return c.receiveAll();
    }

    std::string postForm(const std::string &path, const std::string &form, const std::string &session = {})
    {
        // Content-Length is the byte count, so a UTF-8 name like 小明 counts 6 bytes. Form values
        // are sent raw, without percent-encoding.
        std::string head = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                         + std::to_string(form.size()) + "\r\n";
        if (!session.empty())
            head += "Cookie: VELMORSID=" + session + "\r\n";
        return exchange(head + "\r\n" + form);
    }

    // The JSON body of a multipart call, sent as the client sends messages.
    std::string callMultipart(const std::string &path, const std::vector<Part> &parts, const std::string &session)
    {
        const std::string body = multipartBody(parts);
        return bodyOf(exchange("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: VELMORSID="
                               + session + "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary
                               + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    }

    // Returns the session cookie, or an empty string when the login was refused.
    std::string login(const std::string &name, const std::string &password = "velmor123")
    {
        return cookieOf(postForm("/login", "loginname=" + name + "&password=" + password));
    }

    // The JSON body of a form call.
    std::string call(const std::string &path, const std::string &form, const std::string &session = {})
    {
        return bodyOf(postForm(path, form, session));
    }

    // Checks both a static file GET and a form call. For /item, only a non-empty body is required.
    void expectStillAnswering()
    {
        EXPECT_TRUE(m_service->isRunning());
        EXPECT_EQ(statusLine(exchange("GET /userlevel/3.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")),
                  "HTTP/1.1 200 OK");
        EXPECT_NE(call("/item", ""), "") << "the service still answers calls";
    }

    // Streams a body of `total` bytes in `piece`s while watching for an early answer; returns
    // the answer and how much was sent before it came.
    std::pair<std::string, std::size_t> streamUntilAnswered(const std::string &head, const std::string &piece,
                                                            std::size_t total)
    {
        Connection c(m_service->port());
        EXPECT_TRUE(c.connected());
        std::string answer;
        std::size_t sent = 0;
        bool open = c.send(head);
        // A refusal on the head alone comes before any body byte is sent: bytes the service
        // has not read when it closes would reset the connection and lose its answer.
        for (int waitedMs = 0; open && waitedMs < 2000 && answer.find("\r\n\r\n") == std::string::npos; waitedMs += 100)
            open = c.receive(answer, 100);
        // Each round sends one piece, then takes whatever has arrived without waiting. sent counts
        // a piece even when its send failed, so it can exceed the bytes delivered by one piece.
        while (open && sent < total && answer.find("\r\n\r\n") == std::string::npos) {
            open = c.send(piece) && c.receive(answer, 0);
            sent += piece.size();
        }
        // After the body, this waits in 100 ms steps until the head is complete or the peer
        // closes.
        while (open && answer.find("\r\n\r\n") == std::string::npos)
            open = c.receive(answer, 100);
        return {answer, sent};
    }

    std::unique_ptr<velmor::test::DevServiceProcess> m_service;
};

TEST_F(Hardening, ChunkedBodyOf200MiBIsRefusedBeforeItIsRead)
{
    // Hex 10000 is 65536, matching the 0x10000 'a's, so each piece is one complete 65,545-byte
    // chunk. The zero-length last chunk is never sent. Reaching 200 MiB takes 3,200 pieces.
    const std::string piece = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
    const auto [answer, sent] = streamUntilAnswered(
        "POST /message_send_chat.do HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n\r\n",
        piece, 200 * kMiB);
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 501 Not Implemented");
    // sent below the total shows the answer arrived while the body was still streaming.
    EXPECT_LT(sent, 200 * kMiB) << "answered before the body was sent";
    // 100 MiB is half the body, so a service buffering it all would exceed the limit.
    EXPECT_LT(peakMemory(m_service->pid()), 100 * kMiB);
}

// Each parameter is a head that never reaches its line end; the streamed 'a's extend that last
// line.
class EndlessHeads : public Hardening, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(EndlessHeads, AreCutOffWithoutBeingKept)
{
    // No status is required here: only that the service ended the exchange before 300 MiB and kept
    // under 100 MiB.
    const auto [answer, sent] = streamUntilAnswered(GetParam(), std::string(0x10000, 'a'), 300 * kMiB);
    EXPECT_LT(sent, 300 * kMiB) << "the connection ended before the line did";
    EXPECT_LT(peakMemory(m_service->pid()), 100 * kMiB);
}

// One case stretches the request target, the other a header value.
INSTANTIATE_TEST_SUITE_P(Lines, EndlessHeads, ::testing::Values("GET /", "GET / HTTP/1.1\r\nX-Long: "));

TEST_F(Hardening, GzipBodyIsRefusedUnpacked)
{
    // 256 MiB of zeros compresses to a small body, and Content-Length gives the compressed size.
    // Unpacking it would take far more memory than the 100 MiB bound checked below.
    const std::string bomb = gzipOfZeros(256 * kMiB);
    const std::string answer = exchange("POST /login HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\n"
                                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                                        + std::to_string(bomb.size()) + "\r\n\r\n" + bomb);
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 415 Unsupported Media Type");
    EXPECT_LT(peakMemory(m_service->pid()), 100 * kMiB);
}

// PrintTo lets gtest show the label instead of the raw request bytes in failure output.
struct HeadCase
{
    const char *label;
    const char *request;   // up to the empty line
    const char *status;
    friend void PrintTo(const HeadCase &c, std::ostream *os) { *os << c.label; }
};

class RefusedHeads : public Hardening, public ::testing::WithParamInterface<HeadCase>
{
};

TEST_P(RefusedHeads, AreAnsweredWithTheirStatusAndTheConnectionCloses)
{
    // Each request string ends with CRLF, so appending Host and a blank line completes the head.
    const std::string answer = exchange(std::string(GetParam().request) + "Host: x\r\n\r\n");
    EXPECT_EQ(statusLine(answer), GetParam().status);
    // Searches the whole answer, so the header may appear anywhere among the answer's lines.
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
}

// 65537 is one byte over 64 KiB, and 8388609 is one byte over 8 MiB. Nine disjoint ranges are
// refused by count alone. 0-10 and 5-20 share bytes 5-10, and the open range 10- runs to the file
// end, covering 40-50.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedHeads,
    ::testing::Values(
        HeadCase{"post without length", "POST /login HTTP/1.1\r\n", "HTTP/1.1 411 Length Required"},
        HeadCase{"other transfer encoding", "POST /login HTTP/1.1\r\nTransfer-Encoding: gzip\r\nContent-Length: 3\r\n",
                 "HTTP/1.1 501 Not Implemented"},
        HeadCase{"identity content encoding", "POST /login HTTP/1.1\r\nContent-Encoding: identity\r\nContent-Length: 0\r\n",
                 "HTTP/1.1 415 Unsupported Media Type"},
        HeadCase{"two lengths", "POST /login HTTP/1.1\r\nContent-Length: 0\r\nContent-Length: 5\r\n",
                 "HTTP/1.1 400 Bad Request"},
        HeadCase{"length not a number", "POST /login HTTP/1.1\r\nContent-Length: 1e9\r\n", "HTTP/1.1 400 Bad Request"},
        HeadCase{"form body over 64 KiB", "POST /login HTTP/1.1\r\nContent-Length: 65537\r\n",
                 "HTTP/1.1 413 Payload Too Large"},
        HeadCase{"multipart body over the limit",
                 "POST /login HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 8388609\r\n",
                 "HTTP/1.1 413 Payload Too Large"},
        HeadCase{"put", "PUT /login HTTP/1.1\r\nContent-Length: 0\r\n", "HTTP/1.1 405 Method Not Allowed"},
        HeadCase{"nine ranges", "GET /userlevel/1.png HTTP/1.1\r\nRange: bytes=0-0,2-2,4-4,6-6,8-8,10-10,12-12,14-14,16-16\r\n",
                 "HTTP/1.1 416 Range Not Satisfiable"},
        HeadCase{"overlapping ranges", "GET /userlevel/1.png HTTP/1.1\r\nRange: bytes=0-10,5-20\r\n",
                 "HTTP/1.1 416 Range Not Satisfiable"},
        HeadCase{"open range overlapping", "GET /userlevel/1.png HTTP/1.1\r\nRange: bytes=10-,40-50\r\n",
                 "HTTP/1.1 416 Range Not Satisfiable"},
        HeadCase{"suffix range among others", "GET /userlevel/1.png HTTP/1.1\r\nRange: bytes=0-1,-5\r\n",
                 "HTTP/1.1 416 Range Not Satisfiable"}));

TEST_F(Hardening, A2700RangeRequestForAPictureIsRefusedAndFewDisjointRangesAreServed)
{
    const std::string session = login("小明");
    // A 173 KB picture uploaded with a message.
    std::string picture("\x89PNG\r\n\x1a\n", 8);
    picture.resize(173 * 1000, '\0');
    const std::string posted = callMultipart(
        "/message_send.do", {{"ui_id", "2"}, {"content", "图"}, {"flag", "3"}, {"image", picture, "p.png"}}, session);
    const auto at = posted.find("/pic/");
    ASSERT_NE(at, std::string::npos) << posted;
    // The path runs from "/pic/" up to the next double quote in the JSON answer.
    const std::string path = posted.substr(at, posted.find('"', at) - at);

    // As many whole-file ranges as fit in one header line.
    std::string ranges = "bytes=0-";
    // "bytes=0-" plus 2,699 ",0-" gives 2,700 ranges, a header of about 8.1 KB. Serving them would
    // copy the 173,000-byte file 2,700 times, about 467 MB, where the test allows under 4 KiB.
    for (int i = 1; i < 2700; ++i)
        ranges += ",0-";
    const std::string flood = exchange("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nRange: " + ranges + "\r\n\r\n");
    EXPECT_EQ(statusLine(flood), "HTTP/1.1 416 Range Not Satisfiable");
    EXPECT_LT(flood.size(), 4096u);

    // Bytes 0-7 are the PNG signature, so finding it shows the first range was served. The 18
    // payload bytes plus framing must stay under 4 KiB.
    const std::string two = exchange("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nRange: bytes=0-7,100-109\r\n\r\n");
    EXPECT_EQ(statusLine(two), "HTTP/1.1 206 Partial Content");
    EXPECT_NE(two.find("\x89PNG\r\n\x1a\n"), std::string::npos);
    EXPECT_LT(two.size(), 4096u);
}

struct PageCase
{
    const char *path;
    const char *form;
    friend void PrintTo(const PageCase &c, std::ostream *os) { *os << c.path << "?" << c.form; }
};

class HugePages : public Hardening, public ::testing::WithParamInterface<PageCase>
{
};

// 999999999999999999 fits in a signed 64-bit integer (max about 9.22e18), but page * size
// overflows it: 15 × 1e18 ≈ 1.5e19. The expected answer is status 0 with an empty data array.
TEST_P(HugePages, AnswerAnEmptyPage)
{
    const std::string session = login("小明");
    const std::string answer = call(GetParam().path, GetParam().form, session);
    // rfind with position 0 can only match at the start, so this is a starts-with check.
    EXPECT_EQ(answer.rfind("{\"status\":\"0\"", 0), 0u) << answer;
    EXPECT_NE(answer.find("\"data\":[]"), std::string::npos) << answer;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HugePages,
    ::testing::Values(PageCase{"/follow", "ui_id=2&type=1&size=15&page=999999999999999999"},
                      PageCase{"/follow", "ui_id=2&type=1&size=999999999999999999&page=999999999999999999"},
                      PageCase{"/channel", "type=0&size=10&page=999999999999999999"},
                      PageCase{"/occasionally_group", "ui_id=2&size=10&page=999999999999999999"},
                      PageCase{"/occasionally_info", "ui_id=2&uo_id=1&size=999999999999999999&page=999999999999999999"}));

TEST_F(Hardening, OverLongTextIsRefusedAsBadInput)
{
    const std::string session = login("小明");
    // 50,000 × "[NO]" is 200,000 bytes. The 4,096-byte prefix is accepted below, so the limit lies
    // between the two.
    std::string flood;
    for (int i = 0; i < 50000; ++i)
        flood += "[NO]";
    const auto send = [&](const std::string &content) {
        return callMultipart("/message_send_chat.do", {{"ui_id", "2"}, {"content", content}, {"flag", "3"}}, session);
    };
    const std::string refused = send(flood);
    EXPECT_EQ(refused.rfind("{\"status\":\"1\",\"error\":\"-3\"", 0), 0u) << refused.substr(0, 200);
    const std::string longest = send(flood.substr(0, 4096));
    EXPECT_EQ(longest.rfind("{\"status\":\"0\"", 0), 0u) << longest.substr(0, 200);
    const std::string room = call("/load", "type=8&size=15");
    // 4,100 bytes is longer than the accepted 4,096-byte message. Only the refused text, had it
    // been stored, could contain it.
    EXPECT_EQ(room.find(flood.substr(0, 4100)), std::string::npos) << "the refused message was not stored";
}

struct RegistrationCase
{
    const char *label;
    const char *email;
    const char *nickname;
    const char *code;
    friend void PrintTo(const RegistrationCase &c, std::ostream *os) { *os << c.label; }
};

class Registrations : public Hardening, public ::testing::WithParamInterface<RegistrationCase>
{
};

// A first user whose nickname looks like an e-mail, then the case; that user still logs in
// by nickname, and 小明 by nickname and e-mail.
TEST_P(Registrations, NeverLetOneLoginNameNameTwoUsers)
{
    // The e-mail-like nickname lets the cases collide with a nickname as well as with 小明's e-mail.
    const std::string first = call("/reg.do", "email=first@velmor.local&nickname=mail@velmor.local&password=pw1");
    ASSERT_EQ(first.rfind("{\"status\":\"0\"", 0), 0u) << first;
    const std::string answer = call("/reg.do", std::string("email=") + GetParam().email + "&nickname=" + GetParam().nickname + "&password=pw2");
    EXPECT_EQ(answer.rfind(std::string("{\"status\":\"1\",\"error\":\"") + GetParam().code + "\"", 0), 0u) << answer;
    EXPECT_FALSE(login("mail@velmor.local", "pw1").empty());
    EXPECT_FALSE(login("小明").empty());
    EXPECT_FALSE(login("xiaoming@velmor.local").empty());
}

// MAIL@ differs from the first nickname only in case and is refused with 0. XIAOMING@ matches 小明's
// e-mail in upper case and is refused with 1, so both checks ignore ASCII case. The last nickname
// is 22 characters, 66 UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Registrations,
    ::testing::Values(RegistrationCase{"e-mail is a nickname", "MAIL@velmor.local", "乙", "0"},
                      RegistrationCase{"nickname is an e-mail", "b@velmor.local", "XIAOMING@velmor.local", "1"},
                      RegistrationCase{"e-mail is a plain nickname", "小明", "丙", "-3"},
                      RegistrationCase{"no domain dot", "a@velmor", "丁", "-3"},
                      RegistrationCase{"space in e-mail", "a b@velmor.local", "戊", "-3"},
                      RegistrationCase{"over-long nickname", "c@velmor.local",
                                       "一二三四五六七八九十一二三四五六七八九十一二", "-3"}));

TEST_F(Hardening, ANicknameChangeCannotTakeAnotherUsersEmail)
{
    const std::string session = login("小红");
    // Sets user 3's nickname to 小明's e-mail address and expects error 2.
    const std::string answer = call("/userinfo_upd.do", "ui_id=3&nickname=xiaoming@velmor.local", session);
    EXPECT_EQ(answer.rfind("{\"status\":\"1\",\"error\":\"2\"", 0), 0u) << answer;
}

TEST_F(Hardening, ALockEndsTheSessionAndEveryChangingCallIsRefused)
{
    const std::string session = login("小明");
    ASSERT_FALSE(session.empty());
    // A successful call first shows the session works before the lock.
    EXPECT_EQ(call("/user_log.do", "ui_id=2&flag=3", session).rfind("{\"status\":\"0\"", 0), 0u);
    m_service->command({u"lock"_s, u"小明"_s});
    for (const auto &[path, form] : std::initializer_list<std::pair<const char *, const char *>>{
             {"/user_log.do", "ui_id=2&flag=3"},
             {"/attention_add.do", "ui_id=2&ai_id=5"},
             {"/occasionally.do", "ui_id=2&content=x&accept_name=小红"},
             {"/userinfo_upd.do", "ui_id=2&discription=x"},
             {"/channel_log.do", "ui_id=2&ci_id=1"}}) {
        // Each changing call on the locked user's session answers error -2.
        EXPECT_EQ(call(path, form, session).rfind("{\"status\":\"1\",\"error\":\"-2\"", 0), 0u) << path;
    }
    // This path answers error 7 instead of -2 for the same locked session.
    EXPECT_EQ(call("/message_send.do", "ui_id=2&flag=3&content=x", session).rfind("{\"status\":\"1\",\"error\":\"7\"", 0), 0u);
    m_service->command({u"unlock"_s, u"小明"_s});
    // Unlocking does not revive the old session; a new login is needed.
    EXPECT_EQ(call("/user_log.do", "ui_id=2&flag=3", session).rfind("{\"status\":\"1\",\"error\":\"-2\"", 0), 0u)
        << "the session stays ended";
}

TEST_F(Hardening, APasswordChangeEndsTheOtherSessionsOnly)
{
    // Two logins of one user must give distinct session cookies for the test to tell them apart.
    const std::string other = login("阿强"), own = login("阿强");
    ASSERT_FALSE(other.empty());
    ASSERT_NE(other, own);
    const std::string changed = call("/userinfo_password.do", "ui_id=4&oldpassword=velmor123&password=fresh1", own);
    ASSERT_EQ(changed.rfind("{\"status\":\"0\"", 0), 0u) << changed;
    // The session not used for the change now answers -2, while the one that made it keeps
    // working.
    EXPECT_EQ(call("/user_log.do", "ui_id=4&flag=3", other).rfind("{\"status\":\"1\",\"error\":\"-2\"", 0), 0u);
    EXPECT_EQ(call("/user_log.do", "ui_id=4&flag=3", own).rfind("{\"status\":\"0\"", 0), 0u);
}

TEST_F(Hardening, OnlyTheOwnerSeesTheEmail)
{
    const std::string session = login("小明");
    // In the owner's own record, ui_loginname carries the e-mail address.
    EXPECT_NE(call("/userinfo", "ui_id=2", session).find("\"ui_loginname\":\"xiaoming@velmor.local\""), std::string::npos);
    for (const auto &[path, form] : std::initializer_list<std::pair<const char *, const char *>>{
             {"/userinfo", "ui_id=3&ri_id=3"}, {"/follow", "ui_id=2&type=1"}, {"/load", "type=8"}, {"/channel", "type=1"}}) {
        const std::string answer = call(path, form, session);
        // The field must still be present in other users' records, only without an address from
        // the seeded domain.
        EXPECT_NE(answer.find("\"ui_loginname\""), std::string::npos) << path;
        EXPECT_EQ(answer.find("@velmor.local"), std::string::npos) << path << ": " << answer.substr(0, 300);
    }
    // Without a cookie, even user 2's own record shows no e-mail.
    EXPECT_EQ(call("/userinfo", "ui_id=2").find("@velmor.local"), std::string::npos) << "no session, no e-mail";
}

TEST_F(Hardening, UiSignIsAnObjectInEveryAnswer)
{
    const std::string session = login("小明");
    // Covers registration, login and user info answers. The registration uses a new address so
    // that it succeeds.
    for (const std::string &answer : {call("/reg.do", "email=sign@velmor.local&nickname=签名&password=pw"),
                                      call("/login", "loginname=小明&password=velmor123"),
                                      call("/userinfo", "ui_id=2", session)}) {
        // The object form must appear and the string form must not, for each answer.
        EXPECT_NE(answer.find("\"ui_sign\":{"), std::string::npos) << answer.substr(0, 400);
        EXPECT_EQ(answer.find("\"ui_sign\":\""), std::string::npos);
    }
}

} // namespace
