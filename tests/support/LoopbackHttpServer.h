#pragma once
// A loopback HTTP/1.1 server for wire tests. It listens on 127.0.0.1 on a port of its own
// choosing, records every request raw (method, target, header lines, body) and answers
// canned replies: per path or a default, optionally held until released, or a 302; large
// bodies are made while sending, optionally trickled.
// One thread per connection; every reply closes its connection.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace velmor::test {

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;  // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;  // in order, names as sent
    QByteArray body;

    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    // The first header of that name (case-insensitive), or empty.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct CannedReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json; charset=utf-8");
    QList<QPair<QByteArray, QByteArray>> headers;  // extra header lines
    bool hold = false;  // wait for release() (or the server's end) before answering
    // A large body made while sending: `body`, then `repeat` `repeatCount` times, then `tail`.
    QByteArray repeat;
    qint64 repeatCount = 0;
    QByteArray tail;
    bool announceLength = true;  // false: no Content-Length, the body ends with the connection
    int bytesPerSecond = 0;      // above 0: the body trickles at this pace

    static CannedReply json(const QByteArray &body, int status = 200);
    static CannedReply content(const QByteArray &body, const QByteArray &contentType, int status = 200);
    static CannedReply redirect(const QByteArray &location, int status = 302);
};

class LoopbackHttpServer
{
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // The reply for requests whose path has no reply of its own (default: 200, "{}").
    void setReply(const CannedReply &reply);
    void setReply(const QByteArray &path, const CannedReply &reply);

    // Answers every held request now.
    void release();
    // Requests received so far (complete ones), in arrival order.
    QList<RecordedRequest> requests() const;
    RecordedRequest lastRequest() const;
    // Blocks (without an event loop) until `count` requests have arrived or time is up.
    bool waitForRequests(int count, int timeoutMs = 5000) const;
    // Held connections waiting now.
    int heldCount() const;
    // Body bytes handed to the sockets so far, over all answers.
    qint64 bodyBytesSent() const { return m_bodyBytesSent.load(); }
    void clearRequests();

private:
    void acceptLoop();
    void serve(int fd);
    bool sendBody(int fd, const CannedReply &reply);
    // Waits up to `ms` unless the server stops first; false when it stops.
    bool pause(int ms);
    const CannedReply &replyFor(const QByteArray &path) const;

    int m_listenFd = -1;
    quint16 m_port = 0;
    bool m_stopping = false;
    quint64 m_releaseGeneration = 0;
    int m_held = 0;
    CannedReply m_default;
    std::map<QByteArray, CannedReply> m_replies;
    QList<RecordedRequest> m_requests;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::atomic<qint64> m_bodyBytesSent{0};
    std::vector<std::thread> m_connections;
    std::thread m_acceptThread;
};

} // namespace velmor::test
