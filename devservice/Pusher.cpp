/*
 * Sends push frames to a STOMP broker from one worker thread, which the constructor starts only
 * when a host is configured. publish appends frames to m_queue under m_mutex and wakes the worker.
 * loop takes one frame at a time, encodes it as a SEND frame and writes it on a socket kept open
 * between frames, reconnecting when needed. m_busy marks a frame that has been taken but not yet
 * finished, so flush waits for an empty queue and an idle worker. The socket is touched only by
 * the worker, and by the destructor after the join.
 */
#include "Pusher.h"

#include "StompDecoder.h"
#include "StompFrame.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>

namespace velmor::dev {
namespace {

constexpr int kConnectTimeoutMs = 3000;

int openSocket(const std::string &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    // The port is passed as a decimal service string; a failed lookup returns -1, as does failing
    // to connect to every address.
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0)
        return -1;
    int fd = -1;
    // Tries each resolved address in turn and stops at the first one that connects.
    for (addrinfo *a = res; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(res);
    return fd;
}

QByteArray bytes(const std::string &s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Waits for the broker's answer to CONNECT.
std::optional<velmor::StompFrame> readFrame(int fd)
{
    // Each call uses its own decoder and returns the first complete frame it decodes.
    velmor::StompDecoder decoder;
    char buf[512];
    while (true) {
        if (auto frame = decoder.next())
            return frame;
        pollfd p{fd, POLLIN, 0};
        // The 3000 ms limit applies to each wait for data, not to the whole answer; a timeout or
        // an error gives nullopt.
        if (poll(&p, 1, kConnectTimeoutMs) <= 0)
            return std::nullopt;
        const ssize_t n = read(fd, buf, sizeof buf);
        // A read of zero means the broker closed the connection.
        if (n <= 0)
            return std::nullopt;
        decoder.feed(QByteArrayView(buf, n));
    }
}

} // namespace

Pusher::Pusher(BrokerConfig config)
    : m_config(std::move(config))
{
    // With an empty host no thread is started, and publish discards frames.
    if (!m_config.host.empty())
        m_thread = std::thread([this] { loop(); });
}

Pusher::~Pusher()
{
    {
        std::lock_guard lock(m_mutex);
        // m_stop is set under the mutex so that the worker's wait predicate cannot miss it.
        m_stop = true;
    }
    m_wake.notify_all();
    // The join comes before disconnect, so the worker is no longer using the socket when it is
    // closed.
    if (m_thread.joinable())
        m_thread.join();
    disconnect();
}

void Pusher::publish(PushFrame frame)
{
    // With no worker to drain the queue, frames are dropped here instead of being queued.
    if (m_config.host.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(frame));
    }
    m_wake.notify_one();
}

bool Pusher::flush(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Returns false if the time runs out first; the predicate is checked under the lock.
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_queue.empty() && !m_busy; });
}

void Pusher::loop()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        // The loop exits only when the queue is also empty, so frames queued before destruction
        // are still sent or dropped.
        if (m_queue.empty() && m_stop)
            return;
        PushFrame frame = std::move(m_queue.front());
        m_queue.pop_front();
        // m_busy is set before unlocking, so flush cannot see the empty queue and return while
        // this frame is still being sent.
        m_busy = true;
        // The lock is released during network work so that publish is not blocked by the broker.
        lock.unlock();

        QList<std::pair<QByteArray, QByteArray>> headers;
        for (const auto &[name, value] : frame.headers)
            headers.append({bytes(name), bytes(value)});
        const QByteArray encoded = velmor::StompFrame::send(bytes(frame.destination), bytes(frame.body), headers).encode();
        const std::string data(encoded.constData(), static_cast<std::size_t>(encoded.size()));
        // One retry on a fresh connection: the broker may have restarted since the last send.
        bool sent = false;
        // At most two attempts; after a failure the socket is closed, so the second attempt opens
        // a fresh connection.
        for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
            sent = ensureConnected() && sendAll(data);
            if (!sent)
                disconnect();
        }
        if (!sent)
            std::fprintf(stderr, "push dropped: broker %s:%d not reachable\n", m_config.host.c_str(), m_config.port);

        lock.lock();
        m_busy = false;
        // flush's predicate also checks m_busy, which is now false.
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

bool Pusher::ensureConnected()
{
    if (m_socket >= 0) {
        // A broker that went away shows as a readable socket with nothing (or an ERROR) in it.
        pollfd p{m_socket, POLLIN, 0};
        // A zero timeout with nothing readable means the connection is taken as alive; readable
        // data or a hangup leads to a reconnect.
        if (poll(&p, 1, 0) == 0)
            return true;
        disconnect();
    }
    m_socket = openSocket(m_config.host, m_config.port);
    if (m_socket < 0)
        return false;
    // The broker must answer the CONNECT with CONNECTED within the timeout; otherwise the socket
    // is closed and the send fails.
    const QByteArray connect = velmor::StompFrame::connect(bytes(m_config.login), bytes(m_config.passcode)).encode();
    if (!sendAll(std::string(connect.constData(), static_cast<std::size_t>(connect.size())))) {
        disconnect();
        return false;
    }
    const auto answer = readFrame(m_socket);
    if (!answer || answer->command != "CONNECTED") {
        disconnect();
        return false;
    }
    return true;
}

bool Pusher::sendAll(const std::string &data)
{
    std::size_t off = 0;
    while (off < data.size()) {
        // MSG_NOSIGNAL makes a closed peer show up as an error return instead of a SIGPIPE.
        const ssize_t n = send(m_socket, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        off += static_cast<std::size_t>(n);
    }
    return true;
}

void Pusher::disconnect()
{
    if (m_socket >= 0) {
        close(m_socket);
        // -1 marks that there is no connection, which ensureConnected tests.
        m_socket = -1;
    }
}

PushFrame userCountFrame(long long uiId, int countType, long long count)
{
    // The body is the count as decimal text; the headers carry the event type and the count type.
    return {Pusher::topicUser(uiId),
            {{"velmor.type", "user_count"}, {"velmor.user_count_type", std::to_string(countType)}},
            std::to_string(count)};
}

PushFrame userEventFrame(long long uiId, const std::string &type, const std::string &json)
{
    return {Pusher::topicUser(uiId), {{"velmor.type", type}}, json};
}

PushFrame chatRoomFrame(const std::string &json)
{
    return {Pusher::topicPublic(), {{"velmor.type", "chat_room"}}, json};
}

} // namespace velmor::dev
