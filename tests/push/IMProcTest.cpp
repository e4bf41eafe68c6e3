// The push session against a real ActiveMQ broker, logged in with the user's own broker
// account: topics, decoding, the self-message filter, broker restarts and the keep-alive.

#include "ActiveMqBroker.h"
#include "PushAccounts.h"
#include "Security.h"
#include "TcpConnection.h"
#include "TestEnv.h"
#include "uIMProc.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using velmor::StompClient;
using velmor::StompFrame;
using velmor::test::ActiveMqBroker;
using velmor::test::waitUntil;

namespace {

// The user every test but the receiver test logs in as. Its topic is the prefix plus this id, and
// SetUpTestSuite gives it a broker account with kPushToken.
const QString kUserId = QStringLiteral("42");
const QString kUserTopic = TDMIMProc::kUserTopicPrefix + kUserId;
// Probes carry this type and are taken out of the queue again, so they never reach the checks that
// follow.
const QByteArray kProbeType = QByteArrayLiteral("test_probe");
const QString kPushToken = QStringLiteral("5be1c0d2a7f94e3b8c6d0e1f2a3b4c5d");
// A user apart from the run's StartPush session, which would otherwise get the same pushes.
const QString kOtherUserId = QStringLiteral("44");
const QString kOtherUserTopic = TDMIMProc::kUserTopicPrefix + kOtherUserId;
const QString kOtherPushToken = QStringLiteral("c2d4e6f8a0b1c3d5e7f9a1b3c5d7e9f0");
// Users cannot write; the self-message filter needs a connection that reads and writes the
// user's topic, which this account of the test alone may.
const QString kEchoLogin = QStringLiteral("echo");
const QString kEchoPassword = QStringLiteral("echo-3c7e9a");

// Builds two lines of the broker's account file. One gives "echo" the SHA-256 hex of kEchoPassword
// and the group "echo". The other lets that group read the public topic, read and write user 42's
// topic, and create advisory topics. For kUserId 42 the topic is written "topic:VELMOR.USER_42".
std::string echoAccount()
{
    const std::string topic = "topic:VELMOR.USER_" + kUserId.toStdString();
    return "user.echo = " + velmor::dev::sha256Hex(kEchoPassword.toStdString()) +
           ", echo\nrole.echo = topic:VELMOR.PUBLIC:read, topic:VELMOR.PUBLIC:create, " + topic + ":read, " + topic +
           ":write, " + topic + ":create, topic:ActiveMQ.Advisory.*:create\n";
}

// Every test shares the suite's one broker, so a test must not leave subscriptions or queued
// records that another test would read.
class IMProcTest : public velmor::test::ActiveMqSuite
{
protected:
    static void SetUpTestSuite()
    {
        // Users 42 and 44 get their own push tokens, and the echo account is appended after them
        // in the same accounts text.
        startBroker(velmor::dev::pushAccountsText({{kUserId.toLongLong(), kPushToken.toStdString()},
                                                   {kOtherUserId.toLongLong(), kOtherPushToken.toStdString()}}) +
                    echoAccount());
    }

    // Another connection to the broker, by default as the service's publisher.
    std::unique_ptr<StompClient> connectClient(QString *session = nullptr)
    {
        // The publisher can write to any user topic, which the users' own accounts cannot.
        return connectClient(ActiveMqBroker::publisherLogin(), s_broker->publisherPassword(), session);
    }

    // The checks are EXPECTs, so a failed connection is reported but a client is still returned,
    // and the caller's later waits fail on it.
    std::unique_ptr<StompClient> connectClient(const QString &login, const QString &passcode, QString *session = nullptr)
    {
        auto client = std::make_unique<StompClient>();
        // Connected before activate(), so the CONNECTED frame and its "session" header cannot be
        // missed.
        if (session) {
            QObject::connect(client.get(), &StompClient::connected, client.get(),
                             [session](const StompFrame &frame) { *session = QString::fromUtf8(frame.header("session")); });
        }
        EXPECT_TRUE(client->setAddressList(s_broker->connectionString(login, passcode)));
        EXPECT_TRUE(client->activate());
        EXPECT_TRUE(waitUntil([&] { return client->isConnected(); }, 10000));
        return client;
    }

    // Start's result is only EXPECTed, so callers go on to wait for a session id, which fails on
    // its own if Start did not succeed.
    std::unique_ptr<TDMIMProc> startSession(TIMDataQueue *queue, const QString &connectionString = ownConnection())
    {
        auto session = std::make_unique<TDMIMProc>();
        session->setReceiver(queue);
        EXPECT_TRUE(session->Start(connectionString, kUserId));
        return session;
    }

    static QString ownConnection() { return UserBrokerConnectionString(kUserId, kPushToken); }

    // Subscriptions are not acknowledged, so publish probes until one comes through: from then
    // on both topics are live. Returns how long that took; the probes are taken out again.
    static qint64 waitSubscribed(TIMDataQueue *queue, StompClient *publisher, const QString &topic = kUserTopic)
    {
        // The loop sends a probe, then waits up to 100 ms, so about one probe goes out every 100
        // ms until the first one arrives or 10 s pass. While the publisher is disconnected it only
        // waits.
        constexpr int timeoutMs = 10000;
        QElapsedTimer elapsed;
        elapsed.start();
        QList<TIMData> seen;
        while (!elapsed.hasExpired(timeoutMs)) {
            if (publisher->isConnected())
                publisher->send(topic, "probe", {{"velmor.type", kProbeType}});
            if (waitUntil([&] { return queue->count() > 0; }, 100)) {
                const qint64 took = elapsed.elapsed();
                // A predicate that never holds turns waitUntil into a 300 ms pause that keeps the
                // event loop running.
                waitUntil([] { return false; }, 300);  // let the other probes in flight arrive
                // takeAll clears the probes, and also anything else queued by then.
                queue->takeAll();
                return took;
            }
        }
        return -1;
    }

    static TIMData waitForOne(TIMDataQueue *queue)
    {
        // A timeout gives a default TIMData, so the caller's field checks fail instead of
        // crashing.
        if (!waitUntil([&] { return queue->count() > 0; }, 5000))
            return {};
        const QList<TIMData> items = queue->takeAll();
        // More than one record here means a probe or a record that should have been filtered got
        // through.
        EXPECT_EQ(items.size(), 1);
        return items.value(0);
    }
};

TEST_F(IMProcTest, StartPushSubscribesAndDecodesPushedFrames)
{
    // Uses the process-wide session and PushQueue, not a local queue.
    ASSERT_TRUE(StartPush(ownConnection(), kUserId));
    ASSERT_NE(DMIMProc(), nullptr);
    // The session id is only set once the broker's CONNECTED frame has arrived.
    ASSERT_TRUE(waitUntil([] { return !DMIMProc()->SessionId().isEmpty(); }, 10000));
    auto publisher = connectClient();
    ASSERT_GE(waitSubscribed(&PushQueue(), publisher.get()), 0);

    // The user_count_type header becomes CountType, and the body stays a string.
    publisher->send(kUserTopic, "7", {{"velmor.type", "user_count"}, {"velmor.user_count_type", "3"}});
    TIMData count = waitForOne(&PushQueue());
    EXPECT_EQ(count.MsgType, u"user_count"_s);
    EXPECT_EQ(count.CountType, u"3"_s);
    EXPECT_EQ(count.Body, u"7"_s);

    // Non-ASCII JSON checks that the body is decoded as UTF-8.
    const QString chatJson = u"{\"content\":\"大家好\"}"_s;
    publisher->send(TDMIMProc::kPublicTopic, chatJson.toUtf8(),
                    {{"velmor.type", "chat_room"}, {"velmor.user_count_type", "1"}});
    TIMData chat = waitForOne(&PushQueue());
    EXPECT_EQ(chat.MsgType, u"chat_room"_s);
    EXPECT_EQ(chat.Body, chatJson);
    // The header is sent, but a chat_room record keeps no CountType.
    EXPECT_TRUE(chat.CountType.isEmpty());

    // A frame with no headers still comes through, with an empty type.
    publisher->send(kUserTopic, "untyped");
    TIMData untyped = waitForOne(&PushQueue());
    EXPECT_TRUE(untyped.MsgType.isEmpty());
    EXPECT_EQ(untyped.Body, u"untyped"_s);
}

// Our own messages are dropped; a session whose id merely begins with ours ("…:3" and
// "…:30") is somebody else, and its messages arrive.
TEST_F(IMProcTest, OwnMessagesAreFilteredButNotThoseOfASessionWhoseIdExtendsOurs)
{
    TIMDataQueue queue;
    // Logs in as echo, because a user account cannot write the topic, and the filter only acts on
    // messages the session itself sent.
    auto session = startSession(&queue, s_broker->connectionString(kEchoLogin, kEchoPassword));
    ASSERT_TRUE(waitUntil([&] { return !session->SessionId().isEmpty(); }, 10000));
    const QString ownSession = session->SessionId();

    std::unique_ptr<StompClient> neighbour;
    // Opens up to 2000 publisher connections until the broker hands out a session id that has ours
    // as a proper prefix, such as ours ending ":3" and one ending ":30". Each candidate that does
    // not match is destroyed at the end of its iteration.
    for (int i = 0; i < 2000 && !neighbour; ++i) {
        QString candidateSession;
        auto candidate = connectClient(&candidateSession);
        ASSERT_FALSE(candidateSession.isEmpty());
        if (candidateSession.startsWith(ownSession) && candidateSession != ownSession)
            neighbour = std::move(candidate);
    }
    ASSERT_TRUE(neighbour) << "no session id extending " << ownSession.toStdString();
    // The neighbour publishes the probes, which also shows that its messages get through.
    ASSERT_GE(waitSubscribed(&queue, neighbour.get()), 0);

    // An observer sees the message ids the session sees.
    auto observer = connectClient(kEchoLogin, kEchoPassword);
    QList<StompFrame> observed;
    QObject::connect(observer.get(), &StompClient::message, observer.get(),
                     [&](const StompFrame &frame) { observed.append(frame); });
    // The receipt for this subscription proves that the observer is live before anything is sent.
    observer->subscribe(kUserTopic, u"auto"_s, u"observer"_s);
    bool observing = false;
    QObject::connect(observer.get(), &StompClient::receipt, observer.get(), [&] { observing = true; });
    ASSERT_TRUE(waitUntil([&] { return observing; }));

    session->StompClient1->send(kUserTopic, "own", {{"velmor.type", "chat_room"}});
    // Waiting for the observer to see the own message orders the two sends, so the neighbour's
    // message is the second one observed.
    ASSERT_TRUE(waitUntil([&] { return observed.size() == 1; }));
    neighbour->send(kUserTopic, "neighbour", {{"velmor.type", "chat_room"}});
    ASSERT_TRUE(waitUntil([&] { return observed.size() == 2; }));

    const QString neighbourId = QString::fromUtf8(observed[1].header("message-id"));
    // Message ids start with the sending session's id and a ':', which is what the filter can
    // compare against.
    EXPECT_TRUE(QString::fromUtf8(observed[0].header("message-id")).startsWith(ownSession + u':'));
    EXPECT_TRUE(neighbourId.contains(ownSession)) << "the case a substring test gets wrong";
    TIMData data = waitForOne(&queue);
    EXPECT_EQ(data.Body, u"neighbour"_s);
    // The 300 ms pause gives a wrongly delivered own message time to show up before the queue is
    // checked empty.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(queue.count(), 0);
}

TEST_F(IMProcTest, ResubscribesWithANewSessionAboutASecondAfterTheBrokerIsBack)
{
    TIMDataQueue queue;
    auto session = startSession(&queue);
    ASSERT_TRUE(waitUntil([&] { return !session->SessionId().isEmpty(); }, 10000));
    const QString firstSession = session->SessionId();

    // stop() returns only when the broker is down. start() later reuses the same ports, so the
    // session's stored connection string stays valid.
    ASSERT_TRUE(s_broker->stop());
    ASSERT_TRUE(waitUntil([&] { return !session->StompClient1->isConnected(); }));
    EXPECT_FALSE(session->IsSubscribed()) << "a lost connection has no subscriptions";
    waitUntil([] { return false; }, 1500);  // a few failed reconnects while the broker is away
    QString error;
    ASSERT_TRUE(s_broker->start(&error)) << error.toStdString();
    QElapsedTimer sinceBack;
    sinceBack.start();

    // The connection test runs every 1000 ms: the times are reported, a loaded machine may
    // stretch them.
    ASSERT_TRUE(waitUntil([&] { return session->StompClient1->isConnected(); }, 15000));
    // Measured from when start() returned, that is, from when the broker accepts connections
    // again.
    const qint64 reconnectMs = sinceBack.elapsed();
    // A reconnect is a new STOMP session, so the filter must compare against the new id.
    EXPECT_NE(session->SessionId(), firstSession);
    EXPECT_FALSE(session->SessionId().isEmpty());
    // IsSubscribed turns true on the subscription's receipt, which can come after the connection
    // is back.
    ASSERT_TRUE(waitUntil([&] { return session->IsSubscribed(); }, 15000));
    const qint64 receiptMs = sinceBack.elapsed();

    auto publisher = connectClient();
    ASSERT_GE(waitSubscribed(&queue, publisher.get()), 0);
    std::cout << "reconnected " << reconnectMs << " ms, subscription confirmed " << receiptMs
              << " ms after the broker accepted connections\n";

    publisher->send(kUserTopic, "3", {{"velmor.type", "user_count"}, {"velmor.user_count_type", "0"}});
    TIMData data = waitForOne(&queue);
    EXPECT_EQ(data.MsgType, u"user_count"_s);
    EXPECT_EQ(data.CountType, u"0"_s);
    EXPECT_EQ(data.Body, u"3"_s);
}

// The main window registers itself with its lifetime; once it is gone, pushes wait in the
// process-wide queue instead of reaching a destroyed object.
TEST_F(IMProcTest, RecordsGoToThePushQueueOnceTheReceiverIsGone)
{
    TIMDataQueue queue;
    auto window = std::make_unique<QObject>();
    auto session = std::make_unique<TDMIMProc>();
    // window is the receiver's lifetime object. Destroying it must send records to PushQueue from
    // then on.
    session->setReceiver(&queue, window.get());
    // Uses user 44, so the run's StartPush session for user 42 puts nothing into PushQueue.
    ASSERT_TRUE(session->Start(UserBrokerConnectionString(kOtherUserId, kOtherPushToken), kOtherUserId));
    ASSERT_TRUE(waitUntil([&] { return !session->SessionId().isEmpty(); }, 10000));
    auto publisher = connectClient();
    ASSERT_GE(waitSubscribed(&queue, publisher.get(), kOtherUserTopic), 0);

    window.reset();
    // Clears what PushQueue held before, so waitForOne sees only this push.
    PushQueue().takeAll();
    publisher->send(kOtherUserTopic, "5", {{"velmor.type", "user_count"}, {"velmor.user_count_type", "4"}});
    EXPECT_EQ(waitForOne(&PushQueue()).Body, u"5"_s);
    EXPECT_EQ(queue.count(), 0);
}

TEST_F(IMProcTest, KeepAliveDoesNotDropTheConnection)
{
    TIMDataQueue queue;
    auto session = std::make_unique<TDMIMProc>();
    session->setReceiver(&queue);
    // Set before Start, so the 100 ms interval applies from the first connection.
    session->StompClient1->setKeepAliveInterval(100);
    int drops = 0;
    QObject::connect(session->StompClient1, &StompClient::disconnected, session.get(), [&] { ++drops; });
    ASSERT_TRUE(session->Start(ownConnection(), kUserId));
    ASSERT_TRUE(waitUntil([&] { return !session->SessionId().isEmpty(); }, 10000));
    const QString sessionId = session->SessionId();
    // Bytes are counted on the socket under the client. Connecting the counter after the session
    // id exists leaves the CONNECT frame out of the count.
    auto *socket = session->StompClient1->findChild<velmor::TcpConnection *>();
    ASSERT_NE(socket, nullptr);
    qint64 written = 0;
    QObject::connect(socket, &velmor::TcpConnection::bytesWritten, session.get(),
                     [&](qint64 bytes) { written += bytes; });

    waitUntil([] { return false; }, 3000);  // some thirty keep-alives

    // The lower bound is well under the expected count, which leaves room for a slow machine.
    EXPECT_GE(written, 20) << "keep-alives were sent";
    EXPECT_EQ(drops, 0);
    EXPECT_TRUE(session->StompClient1->isConnected());
    EXPECT_EQ(session->SessionId(), sessionId);
    auto publisher = connectClient();
    // Shows that the subscription also survived the idle period, not just the socket.
    ASSERT_GE(waitSubscribed(&queue, publisher.get()), 0);
    publisher->send(kUserTopic, "1", {{"velmor.type", "user_count"}, {"velmor.user_count_type", "2"}});
    EXPECT_EQ(waitForOne(&queue).Body, u"1"_s);
}

} // namespace
