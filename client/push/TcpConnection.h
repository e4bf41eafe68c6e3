#pragma once
// One non-blocking TCP connection on a POSIX socket, driven by socket notifiers in the event
// loop of the thread it lives in. The push layer's own instead of QTcpSocket: Qt Network and
// the Kerberos and libproxy libraries it loads cost the client's start-up more than the few
// calls the STOMP client makes of it.
//
// Signals come only from the event loop, never from inside a call, except that abort() of an
// open connection reports `disconnected` at once (as QTcpSocket does).

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <sys/socket.h>

#include <utility>
#include <vector>

namespace velmor {

class TKwoTimer;

// One address that getaddrinfo gave for a host and port.
struct SocketAddress
{
    sockaddr_storage address{};
    socklen_t length = 0;
};

// A host's addresses, or why it has none.
struct HostLookup
{
    std::vector<SocketAddress> addresses;
    QString error;
};

class TcpConnection : public QObject
{
    Q_OBJECT

public:
    enum class State { Unconnected, Resolving, Connecting, Connected };

    explicit TcpConnection(QObject *parent = nullptr);
    ~TcpConnection() override;

    // Drops any connection or attempt and connects to `host` (a name or a numeric address),
    // trying each of its addresses in turn. A name is looked up on a worker thread.
    void connectToHost(const QString &host, quint16 port);
    // Closes at once; nothing of an attempt in progress is reported afterwards.
    void abort();
    State state() const { return m_state; }

    // Queues `bytes` for sending and returns their count, or -1 when not connected.
    qint64 write(const QByteArray &bytes);
    // Everything received so far.
    QByteArray readAll() { return std::exchange(m_received, {}); }

Q_SIGNALS:
    void connected();
    // Only after `connected`: the peer closed, the connection broke, or abort().
    void disconnected();
    // An attempt that never got connected; the state is Unconnected again.
    void failed(const QString &reason);
    void readyRead();
    void bytesWritten(qint64 bytes);

private:
    void lookUp(const QByteArray &host, quint16 port);
    // Goes on from the event loop, also with no address to try: handlers of `failed` and
    // `connected` may then delete this object.
    void startConnecting(HostLookup lookup);
    void connectNextAddress();
    void onWritable();
    void onReadable();
    void flush();
    void finishConnecting();
    void open(int socket);
    void closeSocket();
    void fail(const QString &reason);
    void drop();

    State m_state = State::Unconnected;
    int m_socket = -1;
    QSocketNotifier m_readNotifier;
    QSocketNotifier m_writeNotifier;
    QTimer m_connectSoon;
    TKwoTimer *m_lookup = nullptr;  // the hand-back of the name lookup in progress
    std::vector<SocketAddress> m_addresses;
    size_t m_nextAddress = 0;
    QString m_lastError;
    QByteArray m_received;
    QByteArray m_unsent;
};

} // namespace velmor
