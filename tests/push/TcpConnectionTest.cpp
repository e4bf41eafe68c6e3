// The push layer's TCP connection on real loopback sockets: connecting by number and by
// name, bytes both ways, a large write against a slow reader, failed attempts, the peer
// closing, and abort or destruction while a name is being looked up.

#include "TcpConnection.h"
#include "TestEnv.h"
#include "KwoTimer.h"
#include "RunCall.h"
#include "uKwoThreadObj.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using velmor::TcpConnection;
using velmor::test::waitUntil;
using State = velmor::TcpConnection::State;

namespace {

// What a connection reported, in order.
struct Recorder
{
    // Every handler uses the connection as its context, so all of them are disconnected once the
    // connection is destroyed. readyRead takes everything available at once.
    explicit Recorder(TcpConnection *connection)
    {
        QObject::connect(connection, &TcpConnection::connected, connection, [this] { events << u"connected"_s; });
        QObject::connect(connection, &TcpConnection::disconnected, connection,
                         [this] { events << u"disconnected"_s; });
        QObject::connect(connection, &TcpConnection::failed, connection, [this](const QString &reason) {
            events << u"failed"_s;
            failure = reason;
        });
        QObject::connect(connection, &TcpConnection::readyRead, connection,
                         [this, connection] { received += connection->readAll(); });
        QObject::connect(connection, &TcpConnection::bytesWritten, connection,
                         [this](qint64 bytes) { written += bytes; });
    }

    QStringList events;
    QString failure;
    QByteArray received;
    // This sums the counts from all bytesWritten signals.
    qint64 written = 0;
};

// A loopback server that keeps the latest accepted socket.
class Peer
{
public:
    Peer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // The loop takes every pending connection. socket keeps the latest one, and accepted
            // counts them all.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++accepted;
                this->socket = socket;
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    int accepted = 0;
    QPointer<QTcpSocket> socket;

private:
    QTcpServer m_server;
};

// Connects to the peer by number; true once both ends are up.
bool connectTo(Peer &peer, TcpConnection *connection)
{
    connection->connectToHost(u"127.0.0.1"_s, peer.port());
    // Both ends must be up: the client's state alone could change before the server has accepted
    // the connection.
    return waitUntil([&] { return connection->state() == State::Connected && peer.socket; });
}

// Returns once the workers of abandoned lookups are done and a hand-back armed after theirs
// has been delivered: whatever they handed back would have been delivered before it.
bool lateResultsDelivered()
{
    if (!waitUntil([] { return velmor::RunningWorkerCount() == 0; }))
        return false;
    // The work does nothing; only the delivery of its result on the hand-back matters.
    velmor::TKwoTimer handBack;
    bool delivered = false;
    velmor::RunWorkThrough(&handBack, [] { return 0; }, [&](int) { delivered = true; });
    return waitUntil([&] { return delivered; });
}

// --- connecting ---

class ConnectByTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(ConnectByTest, ExchangesBytesBothWays)
{
    Peer peer;
    TcpConnection connection;
    Recorder recorder(&connection);
    // A write before connecting returns -1 and queues nothing.
    EXPECT_EQ(connection.write("early"), -1) << "nothing is queued before the connection is up";
    connection.connectToHost(QString::fromLatin1(GetParam()), peer.port());
    // connectToHost returns without waiting for the answer, yet has already left Unconnected.
    EXPECT_NE(connection.state(), State::Unconnected);
    ASSERT_TRUE(waitUntil([&] { return connection.state() == State::Connected && peer.socket; }));
    EXPECT_EQ(recorder.events, QStringList{u"connected"_s});

    EXPECT_EQ(connection.write("CONNECT\n\n"), 9);
    // The explicit size makes the NUL count as one byte, bringing the total to 10.
    EXPECT_EQ(connection.write(QByteArray("\0", 1)), 1);
    QByteArray atPeer;
    QObject::connect(peer.socket, &QTcpSocket::readyRead, peer.socket, [&] { atPeer += peer.socket->readAll(); });
    ASSERT_TRUE(waitUntil([&] { return atPeer.size() == 10; }));
    EXPECT_EQ(atPeer, QByteArray("CONNECT\n\n\0", 10));
    // The bytesWritten counts add up to exactly what was written.
    EXPECT_EQ(recorder.written, 10);

    peer.socket->write("CONNECTED\n\n");
    ASSERT_TRUE(waitUntil([&] { return recorder.received.size() == 11; }));
    EXPECT_EQ(recorder.received, "CONNECTED\n\n");
    // Receiving data adds no event to the list.
    EXPECT_EQ(recorder.events, QStringList{u"connected"_s});
}

// The test is named by index: "number" for the address and "name" for localhost.
INSTANTIATE_TEST_SUITE_P(NumberAndName, ConnectByTest, ::testing::Values("127.0.0.1", "localhost"),
                         [](const auto &info) { return info.index == 0 ? "number" : "name"; });

TEST(TcpConnection, LargeWriteReachesASlowReaderWholeAndInOrder)
{
    Peer peer;
    TcpConnection connection;
    Recorder recorder(&connection);
    ASSERT_TRUE(connectTo(peer, &connection));

    // Far more than the kernel's buffers on both sides hold, so most of it waits in ours.
    QByteArray payload(8 * 1024 * 1024, Qt::Uninitialized);
    // Each byte depends on both its position and i / 4093, so a shifted or repeated block would
    // not match the original.
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char((i * 7 + i / 4093) & 0xff);
    const qsizetype half = payload.size() / 2;
    // Each write returns its full size at once: everything is accepted and queued, even though the
    // peer is slow.
    ASSERT_EQ(connection.write(payload.left(half)), half);
    ASSERT_EQ(connection.write(payload.mid(half)), payload.size() - half);

    // The peer takes 64 KiB at a time, one batch per millisecond.
    peer.socket->setReadBufferSize(64 * 1024);
    QByteArray atPeer;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, peer.socket, [&] { atPeer += peer.socket->read(64 * 1024); });
    reader.start(1);
    // The long timeout is because 8 MiB is read 64 KiB at a time.
    ASSERT_TRUE(waitUntil([&] { return atPeer.size() >= payload.size(); }, 120000))
        << atPeer.size() << " of " << payload.size() << " bytes arrived";
    EXPECT_TRUE(atPeer == payload) << "the bytes arrived out of order or altered";
    EXPECT_EQ(recorder.written, payload.size());
    EXPECT_EQ(recorder.events, QStringList{u"connected"_s});
}

// --- attempts that fail ---

struct FailureCase
{
    const char *name;
    QString host;
    // With a closed port nothing listens there; otherwise the peer's port is used.
    bool closedPort;       // else the port of a listening peer
    State firstState;      // right after connectToHost: it did not wait for the answer
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class FailedAttemptTest : public ::testing::TestWithParam<FailureCase>
{
};

// A failed attempt reports only failed, never disconnected, and leaves the connection unusable for
// writes.
TEST_P(FailedAttemptTest, EndsUnconnectedWithAReasonAndNoDisconnect)
{
    const FailureCase &c = GetParam();
    Peer peer;
    TcpConnection connection;
    Recorder recorder(&connection);
    // The unknown name uses the peer's port, so its failure can only come from the lookup.
    connection.connectToHost(c.host, c.closedPort ? velmor::test::freePort() : peer.port());
    EXPECT_EQ(connection.state(), c.firstState);
    ASSERT_TRUE(waitUntil([&] { return !recorder.events.isEmpty(); }, 60000));
    EXPECT_EQ(recorder.events, QStringList{u"failed"_s});
    EXPECT_FALSE(recorder.failure.isEmpty());
    EXPECT_EQ(connection.state(), State::Unconnected);
    EXPECT_EQ(connection.write("x"), -1);
    EXPECT_EQ(peer.accepted, 0);
}

// A number skips the lookup and starts in Connecting, while a name starts in Resolving. A refused
// name fails only after every address it resolves to has been tried.
INSTANTIATE_TEST_SUITE_P(
    Attempts, FailedAttemptTest,
    ::testing::Values(FailureCase{"refused_number", u"127.0.0.1"_s, true, State::Connecting},
                      FailureCase{"refused_every_address_of_a_name", u"localhost"_s, true, State::Resolving},
                      FailureCase{"unknown_name", u"no-such-broker.invalid"_s, false, State::Resolving}),
    [](const auto &info) { return std::string(info.param.name); });

// --- the end of a connection ---

struct EndCase
{
    const char *name;
    bool peerAborts;  // else it closes in order after its last bytes
};

void PrintTo(const EndCase &c, std::ostream *os) { *os << c.name; }

class PeerEndTest : public ::testing::TestWithParam<EndCase>
{
};

// In an orderly close, "last words" must be delivered before disconnected. After an abort, nothing
// is received.
TEST_P(PeerEndTest, ReportsDisconnectedOnceAfterWhatWasReceived)
{
    Peer peer;
    TcpConnection connection;
    Recorder recorder(&connection);
    ASSERT_TRUE(connectTo(peer, &connection));
    if (GetParam().peerAborts) {
        peer.socket->abort();
    } else {
        peer.socket->write("last words");
        peer.socket->disconnectFromHost();
    }
    // Two events are expected: connected, then disconnected exactly once.
    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() == 2; }));
    EXPECT_EQ(recorder.events, QStringList({u"connected"_s, u"disconnected"_s}));
    EXPECT_EQ(connection.state(), State::Unconnected);
    EXPECT_EQ(recorder.received, GetParam().peerAborts ? QByteArray() : QByteArray("last words"));
    EXPECT_EQ(connection.write("x"), -1);
}

INSTANTIATE_TEST_SUITE_P(Peer, PeerEndTest,
                         ::testing::Values(EndCase{"closes", false}, EndCase{"aborts", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TcpConnection, AbortOfAnOpenConnectionReportsDisconnectedAtOnce)
{
    Peer peer;
    TcpConnection connection;
    Recorder recorder(&connection);
    ASSERT_TRUE(connectTo(peer, &connection));
    bool peerSawTheEnd = false;
    QObject::connect(peer.socket, &QTcpSocket::disconnected, peer.socket, [&] { peerSawTheEnd = true; });
    // Aborting an open connection reports disconnected before it returns, which is why the check
    // that follows does not wait.
    connection.abort();
    EXPECT_EQ(recorder.events, QStringList({u"connected"_s, u"disconnected"_s}));
    EXPECT_EQ(connection.state(), State::Unconnected);
    EXPECT_TRUE(waitUntil([&] { return peerSawTheEnd; }));
    // A second abort of a connection that is already Unconnected adds no event.
    connection.abort();
    EXPECT_EQ(recorder.events.size(), 2) << "a second abort reports nothing";
}

// --- abort and destruction before the connection is up ---

class AbortBeforeConnectedTest : public ::testing::TestWithParam<const char *>
{
};

// The connection is then used again, which a late result of the abandoned attempt would
// disturb as well.
TEST_P(AbortBeforeConnectedTest, ReportsNothingOfTheAbandonedAttempt)
{
    Peer peer;
    TcpConnection connection;
    Recorder recorder(&connection);
    connection.connectToHost(QString::fromLatin1(GetParam()), peer.port());
    connection.abort();
    EXPECT_EQ(connection.state(), State::Unconnected);
    // Even after every late result has been handed back, the state and the events stay untouched.
    ASSERT_TRUE(lateResultsDelivered());
    EXPECT_EQ(connection.state(), State::Unconnected);
    EXPECT_TRUE(recorder.events.isEmpty()) << recorder.events.join(u' ').toStdString();

    // The connection is reused with a name, so a stale lookup result could be mistaken for this
    // new one.
    connection.connectToHost(u"localhost"_s, peer.port());
    ASSERT_TRUE(waitUntil([&] { return connection.state() == State::Connected && peer.accepted == 1; }));
    // Waiting for late results again shows that the abandoned attempt cannot add a second
    // connected event or a second accepted connection.
    ASSERT_TRUE(lateResultsDelivered());
    EXPECT_EQ(recorder.events, QStringList{u"connected"_s});
    EXPECT_EQ(connection.state(), State::Connected);
    EXPECT_EQ(peer.accepted, 1);
}

INSTANTIATE_TEST_SUITE_P(WhileResolvingOrConnecting, AbortBeforeConnectedTest,
                         ::testing::Values("localhost", "127.0.0.1"),
                         [](const auto &info) { return info.index == 0 ? "resolving" : "connecting"; });

TEST(TcpConnection, DestroyedWhileResolvingIsSafe)
{
    Peer peer;
    auto connection = std::make_unique<TcpConnection>();
    connection->connectToHost(u"localhost"_s, peer.port());
    // The name makes sure destruction happens while the lookup is still running.
    ASSERT_EQ(connection->state(), State::Resolving);
    connection.reset();
    ASSERT_TRUE(lateResultsDelivered());
    // The abandoned lookup never goes on to connect.
    EXPECT_EQ(peer.accepted, 0);
}

// --- a handler that deletes the connection ---

struct DeleteCase
{
    const char *name;
    QString host;           // empty: the peer's, with bytes and the end in one read
    bool closedPort;
};

void PrintTo(const DeleteCase &c, std::ostream *os) { *os << c.name; }

class DeletingHandlerTest : public ::testing::TestWithParam<DeleteCase>
{
};

TEST_P(DeletingHandlerTest, IsSafe)
{
    const DeleteCase &c = GetParam();
    Peer peer;
    auto *connection = new TcpConnection;
    const QPointer<TcpConnection> guard(connection);
    // The raw pointer is captured; once the handler deletes the connection, the guard becomes
    // null.
    const auto deleteIt = [connection] { delete connection; };
    QObject::connect(connection, &TcpConnection::readyRead, connection, deleteIt);
    QObject::connect(connection, &TcpConnection::failed, connection, deleteIt);
    if (c.host.isEmpty()) {
        ASSERT_TRUE(connectTo(peer, connection));
        // The bytes and the close are sent together, so the end of the connection is still pending
        // when readyRead fires.
        peer.socket->write("bye");
        peer.socket->disconnectFromHost();
    } else {
        connection->connectToHost(c.host, c.closedPort ? velmor::test::freePort() : peer.port());
    }
    EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }, 60000));
}

// One case deletes from readyRead; the other three delete from failed, after a failed lookup,
// after every address of a name was refused, and after a refused number.
INSTANTIATE_TEST_SUITE_P(
    Signals, DeletingHandlerTest,
    ::testing::Values(DeleteCase{"ready_read_with_the_end_pending", {}, false},
                      DeleteCase{"failed_lookup", u"no-such-broker.invalid"_s, false},
                      DeleteCase{"failed_by_every_address_of_a_name", u"localhost"_s, true},
                      DeleteCase{"failed_number", u"127.0.0.1"_s, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
