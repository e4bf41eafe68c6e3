// The push session's parts that need no broker: the connection string from the settings,
// the receiver queue, and starting with a bad connection string.

#include "AppSettings.h"
#include "uIMProc.h"

#include <QMutexLocker>
#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::Literals::StringLiterals;

namespace {

// One address setting and the host and port it must parse back into. name labels the case.
struct BrokerCase
{
    const char *name;
    QString brokerAddress;
    QString host;
    quint16 port;
};

// gtest uses this to print the parameter in failure messages, so only the name appears.
void PrintTo(const BrokerCase &c, std::ostream *os) { *os << c.name; }

class BrokerConnectionStringTest : public ::testing::TestWithParam<BrokerCase>
{
};

TEST_P(BrokerConnectionStringTest, LogsInAsUserWithTheBrokerPasswordOfTheSettings)
{
    velmor::AppSettings settings = velmor::AppSettings::defaults();
    settings.BrokerAddress = GetParam().brokerAddress;
    // The password holds ':' and symbols, so it checks that the passcode survives the
    // colon-separated connection string intact.
    settings.BrokerPassword = u"pq_*^~:x"_s;
    // Settings are process-wide, so each test writes all the fields it relies on.
    velmor::AppSettings::set(settings);

    QString error;
    // Round-trips the string through the same parser that the client uses.
    const auto addresses = velmor::parseStompAddressList(BrokerConnectionString(), &error);
    ASSERT_TRUE(addresses.has_value()) << error.toStdString();
    ASSERT_EQ(addresses->size(), 1);
    EXPECT_EQ(addresses->at(0).host, GetParam().host);
    EXPECT_EQ(addresses->at(0).port, GetParam().port);
    EXPECT_EQ(addresses->at(0).login, u"user"_s);
    EXPECT_EQ(addresses->at(0).passcode, u"pq_*^~:x"_s);
}

// host_only expects 61613, the port used when the address names none.
INSTANTIATE_TEST_SUITE_P(Addresses, BrokerConnectionStringTest,
                         ::testing::Values(BrokerCase{"host_and_port", u"10.1.2.3:61614"_s, u"10.1.2.3"_s, 61614},
                                           BrokerCase{"host_only", u"push.example"_s, u"push.example"_s, 61613}),
                         [](const auto &info) { return std::string(info.param.name); });

// The push token from the login answer, and the login and passcode it must lead to.
struct UserBrokerCase
{
    const char *name;
    QString pushToken;
    QString login;
    QString passcode;
};

void PrintTo(const UserBrokerCase &c, std::ostream *out) { *out << c.name; }

class UserBrokerConnectionStringTest : public ::testing::TestWithParam<UserBrokerCase>
{
};

// The user's own login and token; the shared login only when the login answer had no token.
TEST_P(UserBrokerConnectionStringTest, UsesTheUsersOwnCredentialsWhenTheLoginAnswerHasThem)
{
    velmor::AppSettings settings = velmor::AppSettings::defaults();
    settings.BrokerAddress = u"10.1.2.3:61614"_s;
    settings.BrokerPassword = u"shared:pw"_s;
    velmor::AppSettings::set(settings);

    QString error;
    // Always asked for user 42. Only the token differs between the cases.
    const auto addresses =
        velmor::parseStompAddressList(UserBrokerConnectionString(u"42"_s, GetParam().pushToken), &error);
    ASSERT_TRUE(addresses.has_value()) << error.toStdString();
    ASSERT_EQ(addresses->size(), 1);
    EXPECT_EQ(addresses->at(0).host, u"10.1.2.3"_s);
    EXPECT_EQ(addresses->at(0).port, 61614);
    EXPECT_EQ(addresses->at(0).login, GetParam().login);
    EXPECT_EQ(addresses->at(0).passcode, GetParam().passcode);
}

// With token "9f3ab0", the login is "42" and the passcode is the token. An empty token falls back
// to "user" and the shared password, colon included.
INSTANTIATE_TEST_SUITE_P(Tokens, UserBrokerConnectionStringTest,
                         ::testing::Values(UserBrokerCase{"own_token", u"9f3ab0"_s, u"42"_s, u"9f3ab0"_s},
                                           UserBrokerCase{"no_token", {}, u"user"_s, u"shared:pw"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TIMDataQueue, HandsOutRecordsInOrderOnceAndLetsTheLockHolderQueueAgain)
{
    TIMDataQueue queue;
    // Records are written as {MsgType, Body, CountType}.
    queue.QueueIMData({u"user_count"_s, u"1"_s, u"0"_s});
    {
        // The same thread holding lock() can still queue, which is what a drain that leads to new
        // records needs.
        const QMutexLocker locker(&queue.lock());  // a drain in progress
        queue.QueueIMData({u"chat_room"_s, u"{}"_s, {}});
        EXPECT_EQ(queue.count(), 2);
    }
    const QList<TIMData> items = queue.takeAll();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].MsgType, u"user_count"_s);
    EXPECT_EQ(items[0].CountType, u"0"_s);
    EXPECT_EQ(items[1].MsgType, u"chat_room"_s);
    EXPECT_TRUE(queue.takeAll().isEmpty());
}

// Trace: {1,"0"} and {5,"4"} are both kept because their CountTypes differ, then chat_room
// follows. {2,"0"} removes {1,"0"} and is appended, which gives [count "4", chat_room, count "0"
// with body "2"].
TEST(TIMDataQueue, ANewCountReplacesTheQueuedCountOfItsKind)
{
    TIMDataQueue queue;
    queue.QueueIMData({u"user_count"_s, u"1"_s, u"0"_s});
    queue.QueueIMData({u"user_count"_s, u"5"_s, u"4"_s});
    queue.QueueIMData({u"chat_room"_s, u"{}"_s, {}});
    queue.QueueIMData({u"user_count"_s, u"2"_s, u"0"_s});
    const QList<TIMData> items = queue.takeAll();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].CountType, u"4"_s);
    EXPECT_EQ(items[1].MsgType, u"chat_room"_s);
    EXPECT_EQ(items[2].Body, u"2"_s) << "the latest count, in its arrival place";
}

TEST(TIMDataQueue, AFloodDropsTheOldestChatRoomLinesFirst)
{
    TIMDataQueue queue;
    queue.QueueIMData({u"user_occasionally"_s, u"pm"_s, {}});
    for (int i = 0; i < 3 * TIMDataQueue::kMaxQueued; ++i)
        queue.QueueIMData({u"chat_room"_s, QString::number(i), {}});
    EXPECT_EQ(queue.count(), TIMDataQueue::kMaxQueued);
    const std::optional<TIMData> first = queue.takeFirst();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Body, u"pm"_s) << "a private message outlives the flood of lines";
    const std::optional<TIMData> oldestLine = queue.takeFirst();
    ASSERT_TRUE(oldestLine);
    EXPECT_EQ(oldestLine->Body, QString::number(3 * TIMDataQueue::kMaxQueued - TIMDataQueue::kMaxQueued + 1));

    TIMDataQueue others;
    // M+1 pieces, 0 to M, with no chat_room line to drop, so piece 0 goes.
    for (int i = 0; i <= TIMDataQueue::kMaxQueued; ++i)
        others.QueueIMData({u"user_piece"_s, QString::number(i), {}});
    EXPECT_EQ(others.count(), TIMDataQueue::kMaxQueued);
    EXPECT_EQ(others.takeFirst()->Body, u"1"_s) << "without lines the oldest record goes";
}

TEST(TDMIMProc, StartRefusesAnEmptyOrMalformedConnectionString)
{
    TDMIMProc session;
    // An empty string fails in Start and leaves the reason in the client's errorString.
    EXPECT_FALSE(session.Start({}, u"42"_s));
    EXPECT_FALSE(session.StompClient1->errorString().isEmpty());
    EXPECT_FALSE(session.StompClient1->isActive());
    // A port that is not a number is refused too, and the client stays inactive.
    EXPECT_FALSE(session.Start(u"127.0.0.1:port:user:pw"_s, u"42"_s));
    EXPECT_FALSE(session.StompClient1->isActive());
}

TEST(TDMIMProc, StartPushKeepsOneSessionForTheRun)
{
    // Relies on nothing in this test program having called StartPush before this test.
    EXPECT_EQ(DMIMProc(), nullptr);
    ASSERT_TRUE(StartPush(u"127.0.0.1:1:user:pw"_s, u"7"_s));
    TDMIMProc *first = DMIMProc();
    ASSERT_NE(first, nullptr);
    // A second StartPush reuses the same object and takes over the new user id and connection
    // string.
    ASSERT_TRUE(StartPush(u"127.0.0.1:2:user:pw"_s, u"8"_s));
    EXPECT_EQ(DMIMProc(), first);
    EXPECT_EQ(first->UserId(), u"8"_s);
    EXPECT_EQ(first->ConnectionString(), u"127.0.0.1:2:user:pw"_s);
    EXPECT_TRUE(first->StompClient1->isActive());
}

} // namespace
