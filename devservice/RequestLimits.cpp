/*
 * Enforces request limits in two places: a pre-routing handler that refuses a request from its
 * method and headers before any body is read, and a server subclass whose per-connection loop
 * reads through a stream that caps the size of each request head. refusalOf checks its rules in a
 * fixed order, so the first failing rule decides the status. installRequestLimits turns a refusal
 * into a plain-text answer that also closes the connection.
 * HeadLimitedServer::process_and_close_socket owns the socket: it serves up to the keep-alive
 * count of requests, resets the stream's head counter before each one, and shuts down and closes
 * the socket at the end.
 */
#include "RequestLimits.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <charconv>
#include <limits>
#include <optional>
#include <vector>

namespace velmor::dev {
namespace {

// A status code with the plain-text body sent with it; text points to a string literal.
struct Refusal
{
    int status;
    const char *text;
};

// Parses the first Content-Length value as one whole decimal number. An empty value, a sign,
// trailing text or a value beyond size_t gives nullopt; e.g. "12abc" stops parsing at 'a', so end
// is short of the text's end and the value is refused.
std::optional<std::size_t> contentLength(const httplib::Request &req)
{
    const std::string text = req.get_header_value("Content-Length");
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Multipart bodies may use the full configured limit, while any other content type, a missing one
// included, is also capped at kMaxFormBodyBytes; e.g. with maxBodyBytes of 10 MiB a urlencoded
// form gets 64 KiB. rfind at position 0 tests for a prefix, so parameters after the type, such as
// a boundary, don't matter.
std::size_t bodyLimit(const httplib::Request &req, std::size_t maxBodyBytes)
{
    const bool multipart = req.get_header_value("Content-Type").rfind("multipart/form-data", 0) == 0;
    return multipart ? maxBodyBytes : std::min(maxBodyBytes, kMaxFormBodyBytes);
}

// Where a suffix range ("-500") starts depends on the size of what is served, so it is
// taken only alone; the others must not overlap once sorted.
bool rangesAcceptable(const httplib::Ranges &ranges)
{
    // Zero or one range always passes, a lone suffix range included.
    if (ranges.size() <= 1)
        return true;
    if (ranges.size() > kMaxRanges)
        return false;
    // A negative first marks a suffix range, refused among others; an open end (last < 0, as in
    // "500-") counts as running to the largest value, so it overlaps any span that starts after
    // it.
    std::vector<std::pair<ssize_t, ssize_t>> spans;
    for (const auto &[first, last] : ranges) {
        if (first < 0)
            return false;
        spans.emplace_back(first, last < 0 ? std::numeric_limits<ssize_t>::max() : last);
    }
    // Once sorted by start, each span must begin after the previous one ends; e.g. 0-99 and
    // 100-199 pass, while 0-100 and 100-199 share byte 100 and fail. Checking neighbours is
    // enough, because any overlap between non-adjacent spans implies an overlap between adjacent
    // ones.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first <= spans[i - 1].second)
            return false;
    return true;
}

// Rules run in the order the header lists them; e.g. a PUT with Transfer-Encoding gets 405, not
// 501. GET and HEAD without Content-Length pass, a POST without it gets 411, and a Content-Length
// sent twice is refused even when both values agree.
std::optional<Refusal> refusalOf(const httplib::Request &req, std::size_t maxBodyBytes)
{
    if (req.method != "GET" && req.method != "HEAD" && req.method != "POST")
        return Refusal{405, "method not allowed\n"};
    if (req.has_header("Transfer-Encoding"))
        return Refusal{501, "transfer encodings are not accepted, send Content-Length\n"};
    if (req.has_header("Content-Encoding"))
        return Refusal{415, "content encodings are not accepted\n"};
    if (!rangesAcceptable(req.ranges))
        return Refusal{416, "too many or overlapping ranges\n"};
    const std::size_t lengths = req.get_header_value_count("Content-Length");
    if (lengths == 0)
        return req.method == "POST" ? std::optional(Refusal{411, "Content-Length required\n"}) : std::nullopt;
    const auto length = contentLength(req);
    if (lengths > 1 || !length)
        return Refusal{400, "bad Content-Length\n"};
    // The declared length is compared with the limit before any body byte arrives, so an oversized
    // body is never read.
    if (*length > bodyLimit(req, maxBodyBytes))
        return Refusal{413, "body too large\n"};
    return std::nullopt;
}

// Polls one socket for the given events, turning seconds and microseconds into poll's
// milliseconds; e.g. 5 s and 250000 µs give 5250 ms. Returns poll's result: above zero when ready,
// zero on timeout, negative on error.
int waitFor(socket_t sock, short events, time_t sec, time_t usec)
{
    pollfd p{sock, events, 0};
    return poll(&p, 1, static_cast<int>(sec * 1000 + usec / 1000));
}

// Fills ip and port with the numeric address from getpeername or getsockname; if either call
// fails, both are left as the caller had them.
void addressOf(int (*query)(int, sockaddr *, socklen_t *), socket_t sock, std::string &ip, int &port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char host[NI_MAXHOST] = "", service[NI_MAXSERV] = "";
    if (query(sock, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || getnameinfo(reinterpret_cast<sockaddr *>(&address), length, host, sizeof host, service, sizeof service,
                       NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// A buffered socket stream that counts what it hands out of a request's head (up to the
// empty line) and fails a read that would pass kMaxHeadBytes.
class HeadLimitedStream : public httplib::Stream
{
public:
    HeadLimitedStream(socket_t sock, time_t readSec, time_t readUsec, time_t writeSec, time_t writeUsec)
        : m_sock(sock), m_readSec(readSec), m_readUsec(readUsec), m_writeSec(writeSec), m_writeUsec(writeUsec)
    {
    }

    // Must run before each request on the connection, so the next head is counted from zero and
    // its end is searched afresh; bytes already buffered from the connection are kept.
    void startRequest()
    {
        m_headBytes = 0;
        m_endMatched = 0;
    }

    bool is_readable() const override { return waitFor(m_sock, POLLIN, m_readSec, m_readUsec) > 0; }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, m_writeSec, m_writeUsec) > 0; }

    // Serves from the 4096-byte buffer and refills it with one recv only when it is empty, so one
    // call returns at most what is buffered. A recv result of zero (peer closed) or below is
    // passed through; a poll timeout gives -1, and so does a head that grows past the limit.
    ssize_t read(char *ptr, size_t size) override
    {
        if (m_offset == m_filled) {
            if (!is_readable())
                return -1;
            const ssize_t n = recv(m_sock, m_buffer, sizeof m_buffer, 0);
            if (n <= 0)
                return n;
            m_offset = 0;
            m_filled = static_cast<std::size_t>(n);
        }
        const std::size_t n = std::min(size, m_filled - m_offset);
        // Counting comes before copying, so the bytes that cross the limit are never handed to the
        // library.
        if (!countHead(m_buffer + m_offset, n))
            return -1;
        std::copy_n(m_buffer + m_offset, n, ptr);
        m_offset += n;
        return static_cast<ssize_t>(n);
    }

    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE.
    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        return send(m_sock, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { addressOf(getpeername, m_sock, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { addressOf(getsockname, m_sock, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    static constexpr char kHeadEnd[] = "\r\n\r\n";
    static constexpr std::size_t kHeadEndLength = 4;

    // False once the head grows too long; bytes after the head (the body) are not counted.
    bool countHead(const char *data, std::size_t n)
    {
        // m_endMatched tracks how much of CRLFCRLF was just seen; once it reaches 4 the head is
        // over and later bytes are skipped. On a mismatch it restarts at 1 if the byte is CR,
        // since that may begin a new terminator; e.g. "\r\n\r\r\n\r\n" steps 1,2,3,1,2,3,4.
        for (std::size_t i = 0; i < n && m_endMatched < kHeadEndLength; ++i) {
            // The terminator is counted too, so a head of exactly kMaxHeadBytes bytes, its closing
            // empty line included, passes, and one more byte fails.
            if (++m_headBytes > kMaxHeadBytes)
                return false;
            m_endMatched = data[i] == kHeadEnd[m_endMatched] ? m_endMatched + 1 : data[i] == '\r' ? 1 : 0;
        }
        return true;
    }

    socket_t m_sock;
    time_t m_readSec, m_readUsec, m_writeSec, m_writeUsec;
    char m_buffer[4096];
    // m_offset to m_filled is the unread part of m_buffer; m_headBytes and m_endMatched hold the
    // current request's head count and terminator progress.
    std::size_t m_offset = 0, m_filled = 0;
    std::size_t m_headBytes = 0, m_endMatched = 0;
};

} // namespace

// Returns true only when the socket became readable, which includes a peer that closed; returns
// false on timeout, when the listening socket is no longer valid, or on a poll error.
bool HeadLimitedServer::waitForRequest(socket_t sock) const
{
    // In short steps, so that a stopped server does not wait out idle connections.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    while (svr_sock_ != INVALID_SOCKET && std::chrono::steady_clock::now() < deadline) {
        const int ready = waitFor(sock, POLLIN, 0, 50'000);
        if (ready != 0)
            return ready > 0;
    }
    return false;
}

// Serves requests on one connection until one fails, one leaves the connection marked closed, the
// keep-alive count runs out or no request arrives in time. The last allowed request is passed to
// process_request with its close-connection flag set (left == 1). The socket is shut down and
// closed on every path out of the loop.
bool HeadLimitedServer::process_and_close_socket(socket_t sock)
{
    HeadLimitedStream stream(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_);
    bool ok = true;
    for (std::size_t left = keep_alive_max_count_; ok && left > 0 && waitForRequest(sock); --left) {
        stream.startRequest();
        bool closed = false;
        // A request that leaves closed set ends the loop just like a failed one.
        ok = process_request(stream, left == 1, closed, nullptr) && !closed;
    }
    shutdown(sock, SHUT_RDWR);
    httplib::detail::close_socket(sock);
    return ok;
}

// Registers refusalOf as the pre-routing handler: Unhandled lets an accepted request go on to
// routing, and Handled sends the refusal without calling any route.
void installRequestLimits(httplib::Server &server, std::size_t maxBodyBytes)
{
    server.set_pre_routing_handler([maxBodyBytes](const httplib::Request &req, httplib::Response &res) {
        const auto refusal = refusalOf(req, maxBodyBytes);
        if (!refusal)
            return httplib::Server::HandlerResponse::Unhandled;
        // The library cuts every answer to the ranges asked for, refusals too: a refusal of
        // 2,700 ranges would come out as 2,700 parts. The request object is the library's
        // own mutable one, handed over as const.
        const_cast<httplib::Request &>(req).ranges.clear();
        res.status = refusal->status;
        // The body was not read, so the connection cannot carry another request.
        res.set_header("Connection", "close");
        res.set_content(refusal->text, "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });
}

} // namespace velmor::dev
