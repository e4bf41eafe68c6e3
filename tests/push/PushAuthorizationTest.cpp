// What the broker lets each login do, against a real ActiveMQ with the stack's accounts: a
// user reads the public topic and its own topic only and writes nowhere; the shared login of
// the settings reads the public topic only; only the service's publisher writes.

#include "ActiveMqBroker.h"
#include "PushAccounts.h"
#include "TestEnv.h"
#include "uIMProc.h"

#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using velmor::StompClient;
using velmor::StompFrame;
using velmor::test::ActiveMqBroker;
using velmor::test::waitUntil;

namespace {

// Generous: a loaded machine may take its time, and every wait ends on the awaited event.
constexpr int kFrameMs = 15000;

const QString kFirstId = u"42"_s, kSecondId = u"43"_s;
const QString kFirstToken = u"0f6a2c94d1e85b3a7c0d9e2f4a6b8c1d"_s;
const QString kSecondToken = u"7d3e1b5a9c2f4e6a8b0c1d3e5f7a9b2c"_s;
const QString kFirstTopic = TDMIMProc::kUserTopicPrefix + kFirstId;
const QString kSecondTopic = TDMIMProc::kUserTopicPrefix + kSecondId;

QString unique(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128);
}

// One connection and every frame it received.
class Peer
{
public:
    explicit Peer(const QString &connectionString)
    {
        QObject::connect(&client, &StompClient::connected, &client, [this] { ++connects; });
        QObject::connect(&client, &StompClient::message, &client, [this](const StompFrame &f) { messages.append(f); });
        QObject::connect(&client, &StompClient::error, &client, [this](const StompFrame &f) { errors.append(f); });
        QObject::connect(&client, &StompClient::receipt, &client, [this](const StompFrame &f) { receipts.append(f); });
        EXPECT_TRUE(client.setAddressList(connectionString));
        client.activate();
    }

    bool waitConnected() { return waitUntil([this] { return client.isConnected(); }, kFrameMs); }

    // True on the broker's receipt, false on its refusal (an ERROR naming the receipt).
    bool subscribe(const QString &destination)
    {
        const QByteArray id = unique(u"sub-"_s).toUtf8();
        EXPECT_TRUE(client.subscribe(destination, u"auto"_s, QString::fromUtf8(id)));
        return answer(id);
    }

    // The same for a SEND that asks for a receipt.
    bool send(const QString &destination, const QByteArray &body)
    {
        const QByteArray id = unique(u"send-"_s).toUtf8();
        EXPECT_TRUE(client.send(destination, body, {{"receipt", id}}));
        return answer(id);
    }

    bool received(const QByteArray &body) const
    {
        return std::any_of(messages.begin(), messages.end(), [&](const StompFrame &f) { return f.body == body; });
    }

    bool waitFor(const QByteArray &body) { return waitUntil([&] { return received(body); }, kFrameMs); }

    StompClient client;
    int connects = 0;
    QList<StompFrame> messages, errors, receipts;

private:
    static bool carries(const QList<StompFrame> &frames, const QByteArray &id)
    {
        return std::any_of(frames.begin(), frames.end(), [&](const StompFrame &f) { return f.header("receipt-id") == id; });
    }

    bool answer(const QByteArray &id)
    {
        const bool answered = waitUntil([&] { return carries(receipts, id) || carries(errors, id); }, kFrameMs);
        EXPECT_TRUE(answered) << "no answer to " << id.toStdString();
        return carries(receipts, id) && !carries(errors, id);
    }
};

class PushAuthorization : public velmor::test::ActiveMqSuite
{
protected:
    static void SetUpTestSuite()
    {
        startBroker(velmor::dev::pushAccountsText({{kFirstId.toLongLong(), kFirstToken.toStdString()},
                                                   {kSecondId.toLongLong(), kSecondToken.toStdString()}}));
    }

    static std::unique_ptr<Peer> connected(const QString &connectionString)
    {
        auto peer = std::make_unique<Peer>(connectionString);
        EXPECT_TRUE(peer->waitConnected());
        return peer;
    }

    static std::unique_ptr<Peer> first() { return connected(UserBrokerConnectionString(kFirstId, kFirstToken)); }
    static std::unique_ptr<Peer> second() { return connected(UserBrokerConnectionString(kSecondId, kSecondToken)); }
    static std::unique_ptr<Peer> publisher()
    {
        return connected(s_broker->connectionString(ActiveMqBroker::publisherLogin(), s_broker->publisherPassword()));
    }
};

struct ForeignCase
{
    const char *name;
    const char *destination;
};

std::ostream &operator<<(std::ostream &os, const ForeignCase &c) { return os << c.name; }

class ForeignSubscription : public PushAuthorization, public ::testing::WithParamInterface<ForeignCase>
{
};

// The second user asks for the first user's private messages, by name or by wildcard: refused,
// and a private message sent meanwhile reaches only the first user. The second user's canary,
// sent after it, shows that everything in flight has arrived.
TEST_P(ForeignSubscription, IsRefusedAndReceivesNothing)
{
    auto owner = first();
    auto intruder = second();
    auto service = publisher();
    ASSERT_TRUE(owner->subscribe(kFirstTopic));
    ASSERT_TRUE(intruder->subscribe(kSecondTopic));

    EXPECT_FALSE(intruder->subscribe(QString::fromUtf8(GetParam().destination)));

    const QByteArray secret = unique(u"private-"_s).toUtf8(), canary = unique(u"canary-"_s).toUtf8();
    service->client.send(kFirstTopic, secret, {{"velmor.type", "user_occasionally"}});
    service->client.send(kSecondTopic, canary, {{"velmor.type", "user_count"}});
    ASSERT_TRUE(owner->waitFor(secret));
    ASSERT_TRUE(intruder->waitFor(canary));
    EXPECT_FALSE(intruder->received(secret));
    EXPECT_TRUE(intruder->client.isConnected()) << "a refusal leaves the connection up";
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, ForeignSubscription,
    ::testing::Values(ForeignCase{"by_name", "/topic/VELMOR.USER_42"},
                      ForeignCase{"every_velmor_topic", "/topic/VELMOR.>"},
                      ForeignCase{"one_level_wildcard", "/topic/VELMOR.*"},
                      ForeignCase{"every_topic", "/topic/>"},
                      ForeignCase{"composite_with_the_public_topic", "/topic/VELMOR.PUBLIC,/topic/VELMOR.USER_42"},
                      ForeignCase{"its_consumer_advisory", "/topic/ActiveMQ.Advisory.Consumer.Topic.VELMOR.USER_42"}),
    [](const auto &info) { return std::string(info.param.name); });

struct ForgeryCase
{
    const char *name;
    QString destination;
    bool sharedLogin;  // forged through the shared login of the settings instead of a user's own
};

std::ostream &operator<<(std::ostream &os, const ForgeryCase &c) { return os << c.name; }

class Forgery : public PushAuthorization, public ::testing::WithParamInterface<ForgeryCase>
{
};

// A forged chat-room line, host reply or private message is refused; the listener of the topic
// gets the service's canary sent after it, and not the forgery.
TEST_P(Forgery, IsRefusedAndNeverDelivered)
{
    auto listener = GetParam().destination == kSecondTopic ? second() : first();
    auto forger = GetParam().sharedLogin ? connected(BrokerConnectionString()) : second();
    auto service = publisher();
    ASSERT_TRUE(listener->subscribe(GetParam().destination));

    const QByteArray forged = unique(u"forged-"_s).toUtf8(), canary = unique(u"canary-"_s).toUtf8();
    EXPECT_FALSE(forger->send(GetParam().destination, forged));
    service->client.send(GetParam().destination, canary, {{"velmor.type", "chat_room"}});
    ASSERT_TRUE(listener->waitFor(canary));
    EXPECT_FALSE(listener->received(forged));
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, Forgery,
    ::testing::Values(ForgeryCase{"chat_room_line", TDMIMProc::kPublicTopic, false},
                      ForgeryCase{"to_another_user", kFirstTopic, false},
                      ForgeryCase{"to_itself", kSecondTopic, false},
                      ForgeryCase{"chat_room_line_by_the_shared_login", TDMIMProc::kPublicTopic, true},
                      ForgeryCase{"to_a_user_by_the_shared_login", kFirstTopic, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PushAuthorization, TheSharedLoginReadsThePublicTopicOnly)
{
    auto shared = connected(BrokerConnectionString());
    EXPECT_TRUE(shared->subscribe(TDMIMProc::kPublicTopic));
    EXPECT_FALSE(shared->subscribe(kFirstTopic));
}

TEST_F(PushAuthorization, ThePublisherWritesButCannotRead)
{
    auto service = publisher();
    EXPECT_TRUE(service->send(kFirstTopic, "count"));
    EXPECT_FALSE(service->subscribe(kFirstTopic));
}

// A user's token opens only that user's account.
TEST_F(PushAuthorization, AnotherUsersTokenIsRefusedAtConnect)
{
    Peer impostor(UserBrokerConnectionString(kFirstId, kSecondToken));
    ASSERT_TRUE(waitUntil([&] { return !impostor.errors.isEmpty(); }, kFrameMs));
    EXPECT_FALSE(impostor.client.isConnected());
    EXPECT_EQ(impostor.connects, 0);
}

} // namespace
