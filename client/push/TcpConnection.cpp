#include "TcpConnection.h"

#include "KwoTimer.h"
#include "RunCall.h"

#include <QPointer>

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <unistd.h>

namespace velmor {

namespace {

// Reading stops after this much in one go and goes on at the next turn of the event loop,
// so that a peer sending without pause cannot hold the thread.
constexpr qsizetype kReadPerTurn = 1024 * 1024;

// `flags` AI_NUMERICHOST: only a numeric address is taken, without asking any name service.
HostLookup resolve(const QByteArray &host, quint16 port, int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    HostLookup lookup;
    const int result = ::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found);
    if (result != 0) {
        lookup.error = QStringLiteral("host %1 not found: %2")
                           .arg(QString::fromUtf8(host), QString::fromLocal8Bit(::gai_strerror(result)));
        return lookup;
    }
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        SocketAddress address;
        std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        lookup.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return lookup;
}

} // namespace

TcpConnection::TcpConnection(QObject *parent)
    : QObject(parent)
    , m_readNotifier(QSocketNotifier::Read, this)
    , m_writeNotifier(QSocketNotifier::Write, this)
    , m_connectSoon(this)
{
    m_readNotifier.setEnabled(false);
    m_writeNotifier.setEnabled(false);
    m_connectSoon.setSingleShot(true);
    m_connectSoon.setInterval(0);
    connect(&m_readNotifier, &QSocketNotifier::activated, this, &TcpConnection::onReadable);
    connect(&m_writeNotifier, &QSocketNotifier::activated, this, &TcpConnection::onWritable);
    connect(&m_connectSoon, &QTimer::timeout, this, &TcpConnection::connectNextAddress);
}

TcpConnection::~TcpConnection()
{
    delete m_lookup;  // a lookup still running hands its result to nobody
    closeSocket();
}

void TcpConnection::connectToHost(const QString &host, quint16 port)
{
    abort();
    const QByteArray name = host.toUtf8();
    HostLookup numeric = resolve(name, port, AI_NUMERICHOST);
    if (numeric.addresses.empty())
        lookUp(name, port);
    else
        startConnecting(std::move(numeric));
}

void TcpConnection::lookUp(const QByteArray &host, quint16 port)
{
    m_state = State::Resolving;
    m_lookup = NewKwoTimer(this);
    // The result comes back through a timer of this lookup's own: abort() and the destructor
    // delete it, and with it whatever the worker hands back later.
    RunWorkThrough(m_lookup, [host, port] { return resolve(host, port, 0); },
                   [this, lookup = m_lookup](HostLookup result) {
                       m_lookup = nullptr;
                       lookup->deleteLater();  // it is delivering this call
                       startConnecting(std::move(result));
                   });
}

void TcpConnection::startConnecting(HostLookup lookup)
{
    m_state = State::Connecting;
    m_addresses = std::move(lookup.addresses);
    m_lastError = lookup.error;  // what fails the attempt when there is no address
    m_connectSoon.start();
}

void TcpConnection::abort()
{
    delete std::exchange(m_lookup, nullptr);
    m_connectSoon.stop();
    m_addresses.clear();
    m_nextAddress = 0;
    m_received.clear();
    if (m_state == State::Connected) {
        drop();
        return;
    }
    closeSocket();
    m_state = State::Unconnected;
}

qint64 TcpConnection::write(const QByteArray &bytes)
{
    if (m_state != State::Connected)
        return -1;
    m_unsent += bytes;
    m_writeNotifier.setEnabled(true);
    return bytes.size();
}

void TcpConnection::connectNextAddress()
{
    while (m_nextAddress < m_addresses.size()) {
        const SocketAddress &address = m_addresses[m_nextAddress++];
        const int socket = ::socket(address.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socket < 0) {
            m_lastError = qt_error_string(errno);
            continue;
        }
        // In progress (or interrupted, which goes on by itself): the socket turns writable
        // when the attempt is over either way.
        if (::connect(socket, reinterpret_cast<const sockaddr *>(&address.address), address.length) == 0
            || errno == EINPROGRESS || errno == EINTR) {
            open(socket);
            return;
        }
        m_lastError = qt_error_string(errno);
        ::close(socket);
    }
    fail(m_lastError);
}

void TcpConnection::open(int socket)
{
    m_socket = socket;
    m_readNotifier.setSocket(socket);
    m_writeNotifier.setSocket(socket);
    m_writeNotifier.setEnabled(true);
}

void TcpConnection::onWritable()
{
    if (m_state == State::Connecting)
        finishConnecting();
    else
        flush();
}

void TcpConnection::finishConnecting()
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error != 0) {
        m_lastError = qt_error_string(error);
        closeSocket();
        connectNextAddress();
        return;
    }
    m_state = State::Connected;
    m_addresses.clear();
    m_writeNotifier.setEnabled(false);
    m_readNotifier.setEnabled(true);
    Q_EMIT connected();
}

void TcpConnection::onReadable()
{
    char buffer[64 * 1024];
    qsizetype received = 0;
    bool ended = false;
    while (received < kReadPerTurn) {
        const ssize_t count = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (count > 0) {
            m_received.append(buffer, count);
            received += count;
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            ended = count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
    }
    const QPointer<TcpConnection> self(this);  // a handler may delete us
    if (received > 0)
        Q_EMIT readyRead();
    if (self && ended && m_state == State::Connected)
        drop();
}

void TcpConnection::flush()
{
    qint64 written = 0;
    bool broken = false;
    while (!m_unsent.isEmpty()) {
        const ssize_t count = ::send(m_socket, m_unsent.constData(), size_t(m_unsent.size()), MSG_NOSIGNAL);
        if (count >= 0) {
            m_unsent.remove(0, count);
            written += count;
        } else if (errno != EINTR) {
            broken = errno != EAGAIN && errno != EWOULDBLOCK;
            break;
        }
    }
    // Still something to send: the kernel's buffer is full, the next writable turn goes on.
    m_writeNotifier.setEnabled(!m_unsent.isEmpty() && !broken);
    const QPointer<TcpConnection> self(this);
    if (written > 0)
        Q_EMIT bytesWritten(written);
    if (self && broken && m_state == State::Connected)
        drop();
}

void TcpConnection::closeSocket()
{
    m_readNotifier.setEnabled(false);
    m_writeNotifier.setEnabled(false);
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_unsent.clear();
}

void TcpConnection::fail(const QString &reason)
{
    closeSocket();
    m_state = State::Unconnected;
    m_addresses.clear();
    Q_EMIT failed(reason);
}

void TcpConnection::drop()
{
    closeSocket();
    m_state = State::Unconnected;
    Q_EMIT disconnected();
}

} // namespace velmor
