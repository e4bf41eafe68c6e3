#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace velmor::test {
namespace {

// A client that never sends the blank line is dropped once the buffer passes 64 KiB. The check
// comes before each recv, so the buffer can end up to 16 KiB past the limit.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    // Codes not listed get a generic phrase, so the status line still has its three parts.
    switch (status) {
    case 200: return QByteArrayLiteral("OK");
    case 301: return QByteArrayLiteral("Moved Permanently");
    case 302: return QByteArrayLiteral("Found");
    case 404: return QByteArrayLiteral("Not Found");
    case 500: return QByteArrayLiteral("Internal Server Error");
    default: return QByteArrayLiteral("Status");
    }
}

bool sendAll(int fd, QByteArrayView data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        // send may take fewer bytes than asked, hence the loop. MSG_NOSIGNAL makes a peer that
        // went away return an error instead of raising SIGPIPE, which would end the test process.
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Reads until `buffer` holds at least `size` bytes; false when the peer went away.
bool readAtLeast(int fd, QByteArray &buffer, qsizetype size)
{
    char chunk[16384];
    while (buffer.size() < size) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
    }
    return true;
}

// Reads the head of a request (up to the blank line); the rest of `buffer` is body.
bool readHead(int fd, QByteArray &buffer, qsizetype &headEnd)
{
    char chunk[16384];
    // Each pass searches the whole buffer. On success headEnd is the index of the blank line's
    // first CR.
    while ((headEnd = buffer.indexOf("\r\n\r\n")) < 0) {
        if (buffer.size() > kMaxHeaderBytes)
            return false;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
    }
    return true;
}

// Decodes a chunked body that starts at `from`; false when it is incomplete or bad.
bool readChunked(int fd, QByteArray &buffer, qsizetype from, QByteArray &body)
{
    qsizetype pos = from;
    for (;;) {
        qsizetype lineEnd;
        while ((lineEnd = buffer.indexOf("\r\n", pos)) < 0) {
            if (!readAtLeast(fd, buffer, buffer.size() + 1))
                return false;
        }
        bool ok = false;
        // The size line is hexadecimal, and anything after a semicolon is dropped: 1a;x=y gives
        // 26.
        const qsizetype size = buffer.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return false;
        pos = lineEnd + 2;
        // Waits for the chunk data and its trailing CRLF. For the zero-size last chunk this is the
        // CRLF that ends the message.
        if (!readAtLeast(fd, buffer, pos + size + 2))
            return false;
        if (size == 0)
            return true;
        body.append(buffer.mid(pos, size));
        pos += size + 2;
    }
}

qint64 bodySize(const CannedReply &reply)
{
    // Content-Length counts all three parts: a 10-byte body, a 4-byte repeat sent 1000 times and a
    // 2-byte tail give 4012.
    return reply.body.size() + reply.repeat.size() * reply.repeatCount + reply.tail.size();
}

// The status line and headers.
QByteArray renderHead(const CannedReply &reply)
{
    QByteArray out;
    out.append("HTTP/1.1 ").append(QByteArray::number(reply.status)).append(' ').append(reasonPhrase(reply.status));
    out.append("\r\nContent-Type: ").append(reply.contentType.constData(), reply.contentType.size());
    out.append("\r\n");
    // Without the length, the client learns where the body ends only when the connection closes.
    if (reply.announceLength)
        out.append("Content-Length: ").append(QByteArray::number(bodySize(reply))).append("\r\n");
    for (const auto &[name, value] : reply.headers)
        out.append(name.constData(), name.size()).append(": ").append(value.constData(), value.size()).append("\r\n");
    // Each connection carries one request, as serve handles just one.
    out.append("Connection: close\r\n\r\n");
    return out;
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // Name match ignores case. The first match wins, and an empty array is returned when the
    // header is absent.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

CannedReply CannedReply::content(const QByteArray &body, const QByteArray &contentType, int status)
{
    CannedReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

CannedReply CannedReply::json(const QByteArray &body, int status)
{
    // Unlike content, this leaves contentType at the CannedReply default.
    CannedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

CannedReply CannedReply::redirect(const QByteArray &location, int status)
{
    CannedReply reply;
    reply.status = status;
    reply.contentType = QByteArrayLiteral("text/html");
    reply.headers.append({QByteArrayLiteral("Location"), location});
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer()
{
    // Requests are answered with an empty JSON object until a test sets another reply.
    m_default = CannedReply::json(QByteArrayLiteral("{}"));
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname reads the chosen one back. Any failing
    // step throws.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 64) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("loopback server: cannot listen");
    m_port = ntohs(address.sin_port);
    // Started last, once m_port is set and the socket is listening.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        std::lock_guard guard(m_lock);
        // Set under the lock, so held connections and pause see it inside their wait predicates.
        m_stopping = true;
    }
    m_changed.notify_all();
    ::shutdown(m_listenFd, SHUT_RDWR);
    // The accept thread is joined first, so m_connections stops growing before its threads are
    // joined.
    m_acceptThread.join();
    ::close(m_listenFd);
    for (std::thread &connection : m_connections)
        connection.join();
}

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void LoopbackHttpServer::setReply(const CannedReply &reply)
{
    std::lock_guard guard(m_lock);
    // Only requests whose reply is chosen after this call see it, because serve copies the reply
    // under the same lock.
    m_default = reply;
}

void LoopbackHttpServer::setReply(const QByteArray &path, const CannedReply &reply)
{
    std::lock_guard guard(m_lock);
    m_replies[path] = reply;
}

void LoopbackHttpServer::release()
{
    {
        std::lock_guard guard(m_lock);
        // Bumping the generation frees every connection held right now. A connection that starts
        // holding later waits for the next release.
        ++m_releaseGeneration;
    }
    m_changed.notify_all();
}

QList<RecordedRequest> LoopbackHttpServer::requests() const
{
    // A list of its own, not a shared copy: a caller that iterates it would otherwise detach
    // (copy the elements) outside the lock while the server thread appends.
    std::lock_guard guard(m_lock);
    // Counted since the last clearRequests, like waitForRequests below.
    return QList<RecordedRequest>(m_requests.cbegin(), m_requests.cend());
}

RecordedRequest LoopbackHttpServer::lastRequest() const
{
    std::lock_guard guard(m_lock);
    return m_requests.isEmpty() ? RecordedRequest() : m_requests.last();
}

bool LoopbackHttpServer::waitForRequests(int count, int timeoutMs) const
{
    std::unique_lock guard(m_lock);
    // Returns false at the timeout. serve notifies after each request it records.
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

int LoopbackHttpServer::heldCount() const
{
    std::lock_guard guard(m_lock);
    return m_held;
}

void LoopbackHttpServer::clearRequests()
{
    std::lock_guard guard(m_lock);
    m_requests.clear();
}

const CannedReply &LoopbackHttpServer::replyFor(const QByteArray &path) const
{
    // The caller holds m_lock. Paths match exactly, and anything else gets m_default.
    const auto it = m_replies.find(path);
    return it == m_replies.end() ? m_default : it->second;
}

void LoopbackHttpServer::acceptLoop()
{
    for (;;) {
        // accept4 runs without the lock. After shutdown in the destructor it returns an error, and
        // the loop then sees m_stopping.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard guard(m_lock);
        if (m_stopping) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        // Each connection thread is kept until the destructor joins it.
        if (fd >= 0)
            m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackHttpServer::serve(int fd)
{
    QByteArray buffer;
    qsizetype headEnd = 0;
    if (!readHead(fd, buffer, headEnd)) {
        ::close(fd);
        return;
    }
    RecordedRequest request;
    // Split on LF and trimmed, which drops the CR. Lines with no colon after the first character
    // are ignored.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const qsizetype bodyStart = headEnd + 4;
    // Clients that send Expect wait for this interim answer before sending the body.
    if (request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        sendAll(fd, QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
    bool complete = true;
    if (request.header("Transfer-Encoding").compare("chunked", Qt::CaseInsensitive) == 0) {
        complete = readChunked(fd, buffer, bodyStart, request.body);
    } else {
        // A missing or unreadable Content-Length gives 0, so no body is read.
        const qsizetype length = request.header("Content-Length").toLongLong();
        complete = readAtLeast(fd, buffer, bodyStart + length);
        request.body = buffer.mid(bodyStart, length);
    }
    if (!complete) {
        ::close(fd);
        return;
    }

    // The answer is copied under the lock, so that no data stays shared between this
    // thread and the test's.
    CannedReply reply;
    {
        std::unique_lock guard(m_lock);
        // The path is taken before the request is moved into the list.
        const QByteArray path = request.path();
        m_requests.append(std::move(request));
        m_changed.notify_all();
        reply = replyFor(path);
        reply.body.detach();
        reply.repeat.detach();
        reply.tail.detach();
        // Held connections wait, with m_lock released, until release or stop; m_held counts them
        // for heldCount.
        if (reply.hold) {
            const quint64 generation = m_releaseGeneration;
            ++m_held;
            m_changed.wait(guard, [&] { return m_stopping || m_releaseGeneration != generation; });
            --m_held;
        }
    }
    // Without the head the body is skipped. SHUT_WR sends the end of the stream before the
    // descriptor closes.
    if (sendAll(fd, renderHead(reply)))
        sendBody(fd, reply);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

bool LoopbackHttpServer::pause(int ms)
{
    std::unique_lock guard(m_lock);
    // False only when the server is stopping; true after the full wait.
    return !m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_stopping; });
}

// Sends the body piece by piece (one repeat at a time, or one pace's worth a second);
// stops when the peer goes away or the server stops.
bool LoopbackHttpServer::sendBody(int fd, const CannedReply &reply)
{
    const auto send = [&](QByteArrayView piece) {
        for (qsizetype at = 0; at < piece.size();) {
            // With pacing, each slice is followed by a one-second pause: 2500 bytes at 1000 per
            // second go as 1000, 1000 and 500, with three pauses.
            const qsizetype step = reply.bytesPerSecond > 0 ? std::min<qsizetype>(reply.bytesPerSecond, piece.size() - at)
                                                            : piece.size() - at;
            if (!sendAll(fd, piece.sliced(at, step)))
                return false;
            m_bodyBytesSent += step;
            at += step;
            if (reply.bytesPerSecond > 0 && !pause(1000))
                return false;
        }
        return true;
    };
    if (!send(reply.body))
        return false;
    // Small repeats go out in batches of about 64 KiB, not one system call each.
    const qint64 perBatch = reply.bytesPerSecond > 0 ? 1 : std::max<qint64>(1, 65536 / std::max<qsizetype>(1, reply.repeat.size()));
    // Built once. The last, shorter batch is a prefix of it: 1000 repeats of 100 bytes go as 655,
    // then 345.
    const QByteArray batch = reply.repeat.repeated(std::min(perBatch, std::max<qint64>(reply.repeatCount, 1)));
    for (qint64 left = reply.repeatCount; left > 0;) {
        const qint64 times = std::min(left, perBatch);
        if (!send(QByteArrayView(batch).first(reply.repeat.size() * times)))
            return false;
        left -= times;
    }
    return send(reply.tail);
}

} // namespace velmor::test
