/*
 * Keeps a STOMP session to one broker out of a configured list. The list text parses into
 * addresses, and activate connects to the first one. While connection testing is on, a timer moves
 * to the next address, wrapping around, whenever an attempt has failed or run too long. Once TCP
 * is up a CONNECT frame goes out, and only a CONNECTED reply marks the session connected, which
 * write needs before it sends anything. Incoming bytes collect in a decoder whose complete frames
 * become signals, and heartbeats go out only after startKeepAlive on a connected session.
 */
#include "StompClient.h"

#include "TcpConnection.h"

#include <QPointer>

namespace velmor {

namespace {

const QByteArray kHeartBeat = QByteArrayLiteral("\n");

std::optional<StompAddress> parseAddress(const QString &entry, qsizetype index, QString *error)
{
    // The fields are host:port:login:passcode, each optional after the host; for example
    // "mq:61613:guest:a:b" gives port 61613, login "guest" and passcode "a:b".
    const QStringList parts = entry.split(u':');
    StompAddress address;
    address.host = parts.value(0).trimmed();
    const QString port = parts.value(1).trimmed();
    bool portOk = true;
    if (!port.isEmpty()) {
        const uint number = port.toUInt(&portOk);
        // A port of 0, of 70000 or of text fails; an empty port leaves address.port untouched.
        portOk = portOk && number > 0 && number <= 65535;
        address.port = quint16(number);
    }
    if (address.host.isEmpty() || !portOk) {
        *error = QStringLiteral("broker address %1 of the list is malformed: %2")
                     .arg(index + 1)
                     .arg(address.host.isEmpty() ? QStringLiteral("no host") : QStringLiteral("bad port"));
        return std::nullopt;
    }
    address.login = parts.value(2);
    address.passcode = parts.mid(3).join(u':');  // a passcode may hold ':' itself
    return address;
}

} // namespace

std::optional<QList<StompAddress>> parseStompAddressList(const QString &list, QString *error)
{
    QList<StompAddress> addresses;
    const QStringList entries = list.split(u';');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].trimmed().isEmpty())
            continue;  // tolerates "a;b;" and stray separators
        const std::optional<StompAddress> address = parseAddress(entries[i], i, error);
        // The first malformed entry rejects the whole list and leaves its message in error.
        if (!address)
            return std::nullopt;
        addresses.append(*address);
    }
    if (addresses.isEmpty()) {
        *error = QStringLiteral("the broker address list is empty");
        return std::nullopt;
    }
    return addresses;
}

StompClient::StompClient(QObject *parent)
    : QObject(parent)
    , m_socket(new TcpConnection(this))
{
    m_testTimer.setInterval(kConnectionTestInterval);
    m_keepAliveTimer.setInterval(kKeepAliveInterval);
    connect(&m_testTimer, &QTimer::timeout, this, &StompClient::connectionTest);
    connect(&m_keepAliveTimer, &QTimer::timeout, this, [this] {
        if (m_connected)
            m_socket->write(kHeartBeat);
    });
    connect(m_socket, &TcpConnection::connected, this, &StompClient::onSocketConnected);
    connect(m_socket, &TcpConnection::disconnected, this, &StompClient::onSocketDisconnected);
    connect(m_socket, &TcpConnection::readyRead, this, &StompClient::onReadyRead);
}

StompClient::~StompClient()
{
    // No signals into a half-destroyed owner while the socket goes down.
    m_socket->disconnect(this);
    m_socket->abort();
}

bool StompClient::setAddressList(const QString &list)
{
    std::optional<QList<StompAddress>> addresses = parseStompAddressList(list, &m_error);
    // On failure the previous list stays in use and m_error holds the reason.
    if (!addresses)
        return false;
    m_error.clear();
    m_addresses = std::move(*addresses);
    m_current = 0;
    return true;
}

void StompClient::setConnectionTest(bool on)
{
    m_connectionTest = on;
    if (!on)
        m_testTimer.stop();
    else if (m_active)
        m_testTimer.start();
}

bool StompClient::activate()
{
    if (m_addresses.isEmpty()) {
        // A parse error from setAddressList is kept rather than overwritten.
        if (m_error.isEmpty())
            m_error = QStringLiteral("no broker address list was given");
        return false;
    }
    m_active = true;
    m_current = 0;
    connectCurrent();
    if (m_connectionTest)
        m_testTimer.start();
    return true;
}

void StompClient::deactivate()
{
    m_active = false;
    m_testTimer.stop();
    stopKeepAlive();
    m_socket->abort();
    m_connected = false;
}

bool StompClient::subscribe(const QString &destination, const QString &ack, const QString &receiptId)
{
    return write(StompFrame::subscribe(destination.toUtf8(), ack.toUtf8(), receiptId.toUtf8()));
}

bool StompClient::send(const QString &destination, const QByteArray &body, const StompHeaders &headers)
{
    return write(StompFrame::send(destination.toUtf8(), body, headers));
}

void StompClient::startKeepAlive()
{
    if (m_connected)
        m_keepAliveTimer.start();
}

void StompClient::connectCurrent()
{
    m_socket->abort();
    // The decoder is cleared so that partial bytes of the old connection cannot prefix frames of
    // the new one.
    m_decoder.reset();
    m_connected = false;
    // Dates this attempt for the timeout check in connectionTest.
    m_attempt.start();
    const StompAddress &address = m_addresses[m_current];
    m_socket->connectToHost(address.host, address.port);
}

void StompClient::connectionTest()
{
    if (!m_active || m_connected)
        return;
    const bool attemptOver = m_socket->state() == TcpConnection::State::Unconnected
        || m_attempt.hasExpired(kAttemptTimeout);
    if (!attemptOver)
        return;
    // Example: with three addresses and m_current 2, the next attempt goes to address 0.
    m_current = (m_current + 1) % m_addresses.size();
    connectCurrent();
}

void StompClient::onSocketConnected()
{
    const StompAddress &address = m_addresses[m_current];
    // The CONNECT frame bypasses write, which refuses everything until the CONNECTED reply
    // arrives.
    m_socket->write(StompFrame::connect(address.login.toUtf8(), address.passcode.toUtf8()).encode());
}

void StompClient::onSocketDisconnected()
{
    stopKeepAlive();
    m_connected = false;
    Q_EMIT disconnected();
}

void StompClient::onReadyRead()
{
    m_decoder.feed(m_socket->readAll());
    const QPointer<StompClient> self(this);  // a handler may delete us
    while (self) {
        const std::optional<StompFrame> frame = m_decoder.next();
        if (!frame)
            break;
        dispatch(*frame);
    }
}

void StompClient::dispatch(const StompFrame &frame)
{
    if (frame.command == "CONNECTED") {
        // Set before the signal, so a handler can subscribe at once.
        m_connected = true;
        Q_EMIT connected(frame);
    } else if (frame.command == "MESSAGE") {
        Q_EMIT message(frame);
    } else if (frame.command == "ERROR") {
        Q_EMIT error(frame);
    } else if (frame.command == "RECEIPT") {
        Q_EMIT receipt(frame);
    }
}

bool StompClient::write(const StompFrame &frame)
{
    if (!m_connected)
        return false;
    // Returns false both before CONNECTED and when the socket reports a write error.
    return m_socket->write(frame.encode()) >= 0;
}

} // namespace velmor
