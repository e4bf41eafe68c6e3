// The STOMP client against a scripted broker on a loopback port: what it writes, which
// signals it raises, and how it connects and reconnects round its address list.

#include "StompClient.h"
#include "StompDecoder.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using velmor::StompAddress;
using velmor::StompClient;
using velmor::StompDecoder;
using velmor::StompFrame;
using velmor::test::waitUntil;

namespace {

// Accepts connections, decodes what clients write and answers CONNECT with CONNECTED unless
// told to stay silent.
class ScriptedBroker
{
public:
    // The clock starts before anything else, so every entry in acceptedAtMs is measured from the
    // moment the broker was made. Port 0 lets the system choose a free loopback port, which port()
    // then reports.
    ScriptedBroker()
    {
        m_clock.start();
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString address(const QString &credentials = {}) const
    {
        return u"127.0.0.1:%1"_s.arg(port()) + credentials;
    }

    void setAnswerConnect(bool answer) { m_answerConnect = answer; }
    int connections() const { return m_connections; }
    // When each connection was accepted, in ms since the broker was made.
    const QList<qint64> &acceptedAtMs() const { return m_acceptedAtMs; }
    const QList<StompFrame> &frames() const { return m_frames; }
    // Bytes received on the latest connection after its CONNECT frame.
    const QByteArray &afterConnect() const { return m_afterConnect; }

    // This needs a connection to have been accepted first, and the bytes go only to the latest
    // one. The flush sends them at once instead of waiting for the event loop.
    void write(const QByteArray &bytes)
    {
        m_socket->write(bytes);
        m_socket->flush();
    }
    // Aborting resets the latest connection straight away, so the client sees it drop rather than
    // close in order.
    void dropConnection() { m_socket->abort(); }

private:
    // Clearing afterConnect here makes it describe only the newest connection. Each connection
    // gets its own decoder, and the lambda keeps it alive through the shared pointer for as long
    // as the connection exists.
    void accept()
    {
        m_socket = m_server.nextPendingConnection();
        ++m_connections;
        m_acceptedAtMs << m_clock.elapsed();
        m_afterConnect.clear();
        auto decoder = std::make_shared<StompDecoder>();
        // The socket is captured by value, so this handler keeps reading its own connection even
        // after m_socket has moved on to a newer one.
        QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [this, decoder, socket = m_socket] {
            const QByteArray bytes = socket->readAll();
            // This is checked before the chunk is decoded. The chunk that carries the CONNECT
            // frame, and anything after it in that same chunk, is therefore not counted.
            if (m_sawConnect.contains(socket))
                m_afterConnect += bytes;
            decoder->feed(bytes);
            // All complete frames are taken out. A partial frame stays in the decoder until more
            // bytes arrive.
            while (std::optional<StompFrame> frame = decoder->next())
                received(socket, *frame);
        });
    }

    // Every frame from every connection is recorded, in order of arrival. Only CONNECT gets an
    // answer.
    void received(QTcpSocket *socket, const StompFrame &frame)
    {
        m_frames.append(frame);
        if (frame.command != "CONNECT")
            return;
        m_sawConnect.insert(socket);
        if (m_answerConnect) {
            // The session number follows the connection count, so the first connection's session
            // is "ID:scripted-1".
            const QByteArray session = "ID:scripted-" + QByteArray::number(m_connections);
            socket->write(StompFrame{"CONNECTED", {{"session", session}, {"version", "1.0"}}, {}}.encode());
        }
    }

    QTcpServer m_server;
    // The QPointer becomes null once the accepted socket is destroyed.
    QPointer<QTcpSocket> m_socket;
    // This is keyed by the socket pointer, and entries are never removed.
    QSet<QTcpSocket *> m_sawConnect;
    QList<StompFrame> m_frames;
    QByteArray m_afterConnect;
    int m_connections = 0;
    QElapsedTimer m_clock;
    QList<qint64> m_acceptedAtMs;
    bool m_answerConnect = true;
};

// --- address list ---

struct AddressCase
{
    const char *name;
    QString list;
    // The expected addresses, in the order the entries appear in the list.
    QList<StompAddress> expected;  // empty: the list is an error
};

// This makes gtest print the case name instead of the raw bytes of the struct.
void PrintTo(const AddressCase &c, std::ostream *os) { *os << c.name; }

class StompAddressListTest : public ::testing::TestWithParam<AddressCase>
{
};

// A refused list must give a reason that is not empty. That reason must not contain "secret", the
// passcode used in the refused cases that carry one.
TEST_P(StompAddressListTest, ParsesOrRefusesWithAReasonThatHidesThePasscode)
{
    const AddressCase &c = GetParam();
    QString error;
    const std::optional<QList<StompAddress>> parsed = velmor::parseStompAddressList(c.list, &error);
    if (c.expected.isEmpty()) {
        EXPECT_FALSE(parsed.has_value());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(u"secret"_s));
        return;
    }
    // The parser's error is printed only if a list that should parse is refused.
    ASSERT_TRUE(parsed.has_value()) << error.toStdString();
    ASSERT_EQ(parsed->size(), c.expected.size());
    for (qsizetype i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ((*parsed)[i].host, c.expected[i].host);
        EXPECT_EQ((*parsed)[i].port, c.expected[i].port);
        EXPECT_EQ((*parsed)[i].login, c.expected[i].login);
        EXPECT_EQ((*parsed)[i].passcode, c.expected[i].passcode);
    }
}

// The cases cover several rules. An omitted or empty port becomes 61613. The passcode takes
// everything after the third colon, so "h::user:pa:ss" gives host "h", port 61613, login "user"
// and passcode "pa:ss". A trailing ';' adds no entry. One bad entry refuses the whole list.
INSTANTIATE_TEST_SUITE_P(
    Lists, StompAddressListTest,
    ::testing::Values(
        AddressCase{"full", u"10.0.0.5:61614:user:kestrel_pq_*^~"_s, {{u"10.0.0.5"_s, 61614, u"user"_s, u"kestrel_pq_*^~"_s}}},
        AddressCase{"host_only", u"broker.local"_s, {{u"broker.local"_s, 61613, {}, {}}}},
        AddressCase{"empty_port_and_colon_in_passcode", u"h::user:pa:ss"_s, {{u"h"_s, 61613, u"user"_s, u"pa:ss"_s}}},
        AddressCase{"two_and_a_trailing_separator", u"a:1;b:2:u:p;"_s, {{u"a"_s, 1, {}, {}}, {u"b"_s, 2, u"u"_s, u"p"_s}}},
        AddressCase{"empty", {}, {}},
        AddressCase{"separators_only", u" ; ;"_s, {}},
        AddressCase{"port_not_a_number", u"h:61613x:user:secret"_s, {}},
        AddressCase{"no_host", u":61613:user:secret"_s, {}},
        AddressCase{"port_zero", u"h:0"_s, {}},
        AddressCase{"port_too_large", u"h:70000:user:secret"_s, {}},
        AddressCase{"second_entry_bad", u"h:1;h:x:user:secret"_s, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Once an empty list has been refused, activation fails and leaves a reason in errorString.
TEST(StompClient, RefusesToActivateWithoutAValidList)
{
    StompClient client;
    EXPECT_FALSE(client.setAddressList({}));
    EXPECT_FALSE(client.activate());
    EXPECT_FALSE(client.errorString().isEmpty());
    EXPECT_FALSE(client.isActive());
}

// --- against the scripted broker ---

TEST(StompClient, ConnectsWithTheLoginAndPasscodeOfTheAddress)
{
    // The broker answers CONNECT, so the client becomes connected without any further scripting.
    ScriptedBroker broker;
    StompClient client;
    QList<StompFrame> connected;
    QObject::connect(&client, &StompClient::connected, &client, [&](const StompFrame &f) { connected.append(f); });
    ASSERT_TRUE(client.setAddressList(broker.address(u":user:kestrel_pq_*^~"_s)));
    ASSERT_TRUE(client.activate());
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    // Exactly one frame must arrive: nothing else is written before the client is connected.
    ASSERT_EQ(broker.frames().size(), 1);
    EXPECT_EQ(broker.frames()[0].command, "CONNECT");
    EXPECT_EQ(broker.frames()[0].header("login"), "user");
    EXPECT_EQ(broker.frames()[0].header("passcode"), "kestrel_pq_*^~");
    ASSERT_EQ(connected.size(), 1);
    // The connected signal carries the broker's CONNECTED frame, which has the session of the
    // first connection.
    EXPECT_EQ(connected[0].header("session"), "ID:scripted-1");
}

TEST(StompClient, AddressWithoutLoginConnectsWithoutCredentials)
{
    ScriptedBroker broker;
    StompClient client;
    ASSERT_TRUE(client.setAddressList(broker.address()));
    ASSERT_TRUE(client.activate());
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    // Without a login, both headers are left out altogether rather than sent empty, just as
    // StompFrame::connect({}, {}) encodes.
    EXPECT_FALSE(broker.frames()[0].hasHeader("login"));
    EXPECT_FALSE(broker.frames()[0].hasHeader("passcode"));
}

TEST(StompClient, GoesRoundTheAddressListUntilOneAnswers)
{
    ScriptedBroker broker;
    // The first entry points at a port with no listener, so the client must move on to the second
    // entry.
    const quint16 closedPort = velmor::test::freePort();
    StompClient client;
    // A short test interval lets the move to the next address happen well within the wait.
    client.setConnectionTestInterval(100);
    ASSERT_TRUE(client.setAddressList(u"127.0.0.1:%1:user:a;%2:user:b"_s.arg(closedPort).arg(broker.address())));
    ASSERT_TRUE(client.activate());
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    // Passcode "b" shows that the credentials came from the entry that answered, not from the
    // first one.
    EXPECT_EQ(broker.frames()[0].header("passcode"), "b");
}

TEST(StompClient, ActivationConnectsToTheFirstAddress)
{
    ScriptedBroker first, second;
    StompClient client;
    ASSERT_TRUE(client.setAddressList(first.address(u":user:a"_s) + u';' + second.address(u":user:b"_s)));
    ASSERT_TRUE(client.activate());
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    // The second broker is never contacted while the first one answers.
    EXPECT_EQ(first.connections(), 1);
    EXPECT_EQ(second.connections(), 0);
}

TEST(StompClient, ReconnectsAtTheNextTestAfterTheConnectionDrops)
{
    ScriptedBroker broker;
    StompClient client;
    // These count the connected and disconnected signals across the drop.
    int connects = 0, drops = 0;
    QObject::connect(&client, &StompClient::connected, &client, [&] { ++connects; });
    QObject::connect(&client, &StompClient::disconnected, &client, [&] { ++drops; });
    client.setConnectionTestInterval(100);
    ASSERT_TRUE(client.setAddressList(broker.address()));
    ASSERT_TRUE(client.activate());
    ASSERT_TRUE(waitUntil([&] { return connects == 1; }));
    broker.dropConnection();
    ASSERT_TRUE(waitUntil([&] { return drops == 1; }));
    EXPECT_FALSE(client.isConnected());
    // The reconnect waits for a later connection test, so this wait is longer than the default.
    ASSERT_TRUE(waitUntil([&] { return connects == 2; }, 15000));
    // The broker sees a second TCP connection, not a reuse of the old one.
    EXPECT_EQ(broker.connections(), 2);
}

TEST(StompClient, GivesUpAnAttemptThatNeverGetsConnected)
{
    ScriptedBroker broker;
    // The client's TCP connection succeeds, but no CONNECTED frame ever comes back.
    broker.setAnswerConnect(false);
    StompClient client;
    client.setConnectionTestInterval(100);
    ASSERT_TRUE(client.setAddressList(broker.address()));
    ASSERT_TRUE(client.activate());
    // The next attempt starts only when the 5000 ms of the first are over, however often the
    // connection is tested (every 100 ms here). A cut-short attempt would be followed within
    // about 100 ms; half the attempt time leaves room for a busy machine.
    ASSERT_TRUE(waitUntil([&] { return broker.connections() == 2; }, 30000));
    // The gap is measured on the broker's clock, between the first two accepted connections.
    const qint64 gapMs = broker.acceptedAtMs().at(1) - broker.acceptedAtMs().at(0);
    std::cout << "the second attempt came " << gapMs << " ms after the first\n";
    EXPECT_GE(gapMs, 2500) << "an attempt in progress is not cut short";
    // Once the broker answers again, the client must still be retrying and end up connected.
    broker.setAnswerConnect(true);
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }, 30000));
}

// The ERROR frame is reported through its "message" header and the RECEIPT frame through
// "receipt-id". MESSAGE frames are reported by their body.
TEST(StompClient, RaisesOneSignalPerFrameHoweverTheyArrive)
{
    ScriptedBroker broker;
    StompClient client;
    QStringList events;
    QObject::connect(&client, &StompClient::message, &client,
                     [&](const StompFrame &f) { events << u"message "_s + QString::fromUtf8(f.body); });
    QObject::connect(&client, &StompClient::error, &client,
                     [&](const StompFrame &f) { events << u"error "_s + QString::fromUtf8(f.header("message")); });
    QObject::connect(&client, &StompClient::receipt, &client,
                     [&](const StompFrame &f) { events << u"receipt "_s + QString::fromUtf8(f.header("receipt-id")); });
    ASSERT_TRUE(client.setAddressList(broker.address()));
    ASSERT_TRUE(client.activate());
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));

    // The first 9 bytes are "MESSAGE\n" plus one header byte, so the fourth frame stays incomplete
    // after the first write.
    const QByteArray split = StompFrame{"MESSAGE", {{"message-id", "m:2"}}, "second"}.encode();
    broker.write(StompFrame{"MESSAGE", {{"message-id", "m:1"}}, "first"}.encode()
                 + StompFrame{"ERROR", {{"message", "Unknown STOMP action: a"}}, "trace"}.encode()
                 + StompFrame{"RECEIPT", {{"receipt-id", "r1"}}, {}}.encode() + split.left(9));
    // Exactly three signals must come before the rest of the fourth frame arrives.
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    broker.write(split.mid(9));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 4; }));
    EXPECT_EQ(events, QStringList({u"message first"_s, u"error Unknown STOMP action: a"_s, u"receipt r1"_s,
                                   u"message second"_s}));
}

// The handler deletes the client on its first message while a second frame from the same read is
// still waiting. The guard detects the deletion.
TEST(StompClient, HandlerMayDeleteTheClientWhileFramesArePending)
{
    ScriptedBroker broker;
    auto *client = new StompClient;
    QPointer<StompClient> guard(client);
    int messages = 0;
    QObject::connect(client, &StompClient::message, client, [&] {
        ++messages;
        delete client;
    });
    ASSERT_TRUE(client->setAddressList(broker.address()));
    ASSERT_TRUE(client->activate());
    // The raw pointer is used only here, before any message has arrived.
    ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));
    const QByteArray frame = StompFrame{"MESSAGE", {}, "x"}.encode();
    broker.write(frame + frame);
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    // Only one message signal is raised: the second frame is not reported after the client is
    // gone.
    EXPECT_EQ(messages, 1);
}

// frames()[0] is always the CONNECT frame, so the frames written by subscribe and send start at
// index 1.
TEST(StompClient, SubscribeAndSendWriteTheirFramesOnlyWhileConnected)
{
    ScriptedBroker broker;
    StompClient client;
    // Before activation there is no connection, so both calls return false and write nothing.
    EXPECT_FALSE(client.subscribe(u"/topic/VELMOR.PUBLIC"_s, u"auto"_s));
    EXPECT_FALSE(client.send(u"/topic/VELMOR.PUBLIC"_s, "x"));
    ASSERT_TRUE(client.setAddressList(broker.address()));
    ASSERT_TRUE(client.activate());
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));

    EXPECT_TRUE(client.subscribe(u"/topic/VELMOR.USER_42"_s, u"auto"_s));
    EXPECT_TRUE(client.subscribe(u"/topic/VELMOR.PUBLIC"_s, u"client"_s, u"r-7"_s));
    EXPECT_TRUE(client.send(u"/topic/VELMOR.PUBLIC"_s, "body", {{"velmor.type", "chat_room"}}));
    // Four frames: CONNECT, the two SUBSCRIBE frames and the SEND frame.
    ASSERT_TRUE(waitUntil([&] { return broker.frames().size() == 4; }));
    const StompFrame &first = broker.frames()[1];
    EXPECT_EQ(first.command, "SUBSCRIBE");
    EXPECT_EQ(first.header("destination"), "/topic/VELMOR.USER_42");
    EXPECT_EQ(first.header("ack"), "auto");
    // A receipt header is written only when a receipt id is given.
    EXPECT_FALSE(first.hasHeader("receipt"));
    EXPECT_EQ(broker.frames()[2].header("ack"), "client");
    EXPECT_EQ(broker.frames()[2].header("receipt"), "r-7");
    EXPECT_EQ(broker.frames()[3].command, "SEND");
    // Extra headers passed to send appear in the SEND frame.
    EXPECT_EQ(broker.frames()[3].header("velmor.type"), "chat_room");
    EXPECT_EQ(broker.frames()[3].body, "body");
}

TEST(StompClient, KeepAliveSendsLineFeedsUntilTheConnectionDrops)
{
    ScriptedBroker broker;
    StompClient client;
    // At 50 ms, the 200 ms waits below would see several line feeds if keep-alive were running.
    client.setKeepAliveInterval(50);
    client.setConnectionTestInterval(100);
    ASSERT_TRUE(client.setAddressList(broker.address()));
    ASSERT_TRUE(client.activate());
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    // The predicate is always false, so this simply runs the event loop for 200 ms.
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(broker.afterConnect().isEmpty()) << "no keep-alive before the session starts it";

    client.startKeepAlive();
    // Three line feeds are enough to show keep-alive repeating.
    ASSERT_TRUE(waitUntil([&] { return broker.afterConnect().size() >= 3; }));
    // Everything written after CONNECT must be line feeds only.
    EXPECT_EQ(broker.afterConnect(), QByteArray(broker.afterConnect().size(), '\n'));

    broker.dropConnection();
    // accept() clears afterConnect for the new connection, so whatever follows belongs to it
    // alone.
    ASSERT_TRUE(waitUntil([&] { return broker.connections() == 2 && client.isConnected(); }, 15000));
    // Waiting 300 ms would collect about six line feeds if keep-alive had carried over to the new
    // connection.
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(broker.afterConnect().isEmpty()) << "the keep-alive stopped with the old connection";
}

} // namespace
