// What the reference service pushes, seen through the client's own push session against
// the stack's ActiveMQ: each kind of event on its topic with its headers, the session logged
// in with the broker account that the login answer hands out.

#include "DevServiceProcess.h"

#include "AppSettings.h"
#include "AttentionUserVo.h"
#include "HttpClient.h"
#include "LoadNewVo.h"
#include "SendCommentVo.h"
#include "SendMessageVo.h"
#include "SendWeiboMessageVo.h"
#include "TestEnv.h"
#include "UserLoginVo.h"
#include "UserProtocol.h"
#include "UserRegisterVo.h"
#include "WeiboProtocol.h"
#include "uIMProc.h"

#include <QFile>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

using namespace velmor;
using namespace Qt::StringLiterals;

namespace {

// SetUp asserts that logging in as 小明 answers with kXiaoming as the user id.
const QString kXiaoming = u"2"_s, kXiaohong = u"3"_s;

// Every test starts with the shared stack's settings loaded, no cookies, an empty push queue and a
// push session as 小明 that is already subscribed. Each record a test waits for comes through that
// session.
class Push : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString ini = test::stackFolder() + u"/velmorfm.ini"_s;
        ASSERT_TRUE(QFile::exists(ini)) << "the stack fixture did not run";
        // Service calls now go to the stack's running service, not to a DevServiceProcess.
        AppSettings::load(ini);
        HttpClient::clearCookies();
        // Records left over from an earlier test are dropped, so waitFor sees only records pushed
        // after this point.
        PushQueue().takeAll();
        const TUserLoginData own = login(u"小明"_s);
        ASSERT_EQ(own.ui_id, kXiaoming);
        ASSERT_FALSE(own.push_token.isEmpty()) << "the stack's service hands out push tokens";
        // The broker login uses 小明's user id and the push token from his login answer.
        ASSERT_TRUE(StartPush(UserBrokerConnectionString(own.ui_id, own.push_token), kXiaoming));
        // Waiting for the subscription before any test acts keeps pushes from going out before the
        // session listens.
        ASSERT_TRUE(test::waitUntil([] { return DMIMProc()->IsSubscribed(); }, 15000));
    }

    // The logged-in `who` follows `whom`; following already is fine.
    void follow(const QString &who, const QString &whom)
    {
        TAttentionUserRequest request;
        request.ui_id = who;
        request.ai_id = whom;
        TAttentionUserResponse response;
        // Only an empty answer text counts as a failure; the response status is not checked, so an
        // answer for a user who already follows still passes.
        AttentionUser(request, response, m_text);
        EXPECT_FALSE(m_text.isEmpty()) << "the service did not answer the follow";
    }

    TUserLoginData login(const QString &name, const QString &password = u"velmor123"_s)
    {
        TUserLoginRequest r;
        r.loginname = name;
        r.password = password;
        TUserLoginResponse resp;
        UserLogin(r, resp, m_text);
        // EXPECT rather than ASSERT: the data is returned either way, and the caller's own checks
        // report what went wrong.
        EXPECT_EQ(resp.status, u"0"_s) << m_text.toStdString();
        return resp.data;
    }

    QString post(const QString &uiId, const QString &content, const QString &path = kMessageSendPath)
    {
        TSendWeiboMessageRequest r;
        r.ui_id = uiId;
        r.content = content;
        r.flag = u"3"_s;
        TSendWeiboMessageResponse resp;
        // The path lets a test post through kMessageSendChatPath instead of the default send path.
        SendWeiboMessage(r, resp, path, m_text);
        EXPECT_EQ(resp.status, u"0"_s) << m_text.toStdString();
        // The new message's id, which a later comment can target.
        return resp.data.message.mi_id;
    }

    // Waits for a record of the type (and count type) whose body satisfies the check.
    TIMData waitFor(const QString &type, const QString &countType, const std::function<bool(const QString &)> &body)
    {
        TIMData found;
        // Each poll moves everything in the push queue into m_received and m_seen. Then it scans
        // m_received for the first matching record. If one batch brings chat_room and then
        // user_count/0, a wait for user_count/0 takes the second record and leaves chat_room for a
        // later wait.
        const bool ok = test::waitUntil([&] {
            for (const TIMData &d : PushQueue().takeAll()) {
                // m_seen keeps every type/count pair ever received, even ones taken by earlier
                // waits, so a timeout message lists them all.
                m_seen.append(d.MsgType + u'/' + d.CountType);
                m_received.append(d);
            }
            // Records that came in the same batch as an earlier wait's stay for later waits.
            for (qsizetype i = 0; i < m_received.size(); ++i) {
                const TIMData &d = m_received.at(i);
                if (d.MsgType == type && d.CountType == countType && body(d.Body)) {
                    // takeAt removes the match, so two waits for the same type and count need two
                    // separate records.
                    found = m_received.takeAt(i);
                    return true;
                }
            }
            return false;
        }, 15000);
        EXPECT_TRUE(ok) << "no " << type.toStdString() << "/" << countType.toStdString() << "; seen "
                        << m_seen.join(u", "_s).toStdString();
        // On timeout this is a default-constructed record.
        return found;
    }

    // Whether the broker lets the user's own credentials connect (else it answers ERROR).
    static bool brokerAccepts(const TUserLoginData &user)
    {
        StompClient client;
        bool refused = false;
        // The error signal marks a refusal, so the wait below can end before its timeout.
        QObject::connect(&client, &StompClient::error, &client, [&] { refused = true; });
        EXPECT_TRUE(client.setAddressList(UserBrokerConnectionString(user.ui_id, user.push_token)));
        client.activate();
        test::waitUntil([&] { return refused || client.isConnected(); }, 15000);
        // A timeout without either signal also counts as not accepted. The client is destroyed
        // when this function returns.
        return client.isConnected();
    }

    TUserRegisterResponse registerUser(const QString &emailPrefix)
    {
        TUserRegisterRequest r;
        // The tag makes each registration's email and nickname differ between runs, so registering
        // never collides with an earlier user.
        r.email = m_tag + emailPrefix;
        r.nickname = u"粉"_s + m_tag.left(6);
        r.password = u"velmor123"_s;
        r.flag = u"3"_s;
        TUserRegisterResponse reg;
        UserRegister(r, reg, m_text);
        EXPECT_EQ(reg.status, u"0"_s) << m_text.toStdString();
        return reg;
    }

    // Runs an operator command on the stack's service; its exit code.
    static int operatorCommand(const QStringList &args)
    {
        QProcess command;
        command.start(test::DevServiceProcess::executable(),
                      args + QStringList{u"--data"_s, test::stackFolder() + u"/devservice"_s});
        EXPECT_TRUE(command.waitForFinished(20000));
        EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
        return command.exitCode();
    }

    static bool isNumber(const QString &s)
    {
        bool ok = false;
        // toInt runs before ok is read, so ok is already set. "0", "-2" and "abc" all fail, and
        // "5" passes: a count must be positive.
        return s.toInt(&ok) > 0 && ok;
    }

    QString m_text;
    QStringList m_seen;
    QList<TIMData> m_received;
    // The first 8 hex digits of a random UUID. Tests find their own records by this tag in the
    // body, which skips records made by other tests.
    const QString m_tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
};

TEST_F(Push, ChatRoomLineGoesToThePublicTopicAsAMessage)
{
    // The post needs 小红's session; the record still comes through 小明's push session.
    login(u"小红"_s);
    post(kXiaohong, u"聊天 "_s + m_tag, kMessageSendChatPath);
    // A chat_room record has an empty count type. The decoded nickname shows the body names the
    // poster.
    const TIMData d = waitFor(u"chat_room"_s, {}, [this](const QString &b) { return b.contains(m_tag); });
    TLoadNewData decoded;
    QString text;
    LoadNewData(d.Body, decoded, text);
    EXPECT_FALSE(text.isEmpty()) << d.Body.toStdString();
    EXPECT_EQ(decoded.message.info.ui_nickname, u"小红"_s);
}

TEST_F(Push, MentionAndFollowedUsersMessageRaiseTheirCounts)
{
    login(u"小明"_s);
    follow(kXiaoming, kXiaohong); // as seeded; another test may have changed it
    login(u"小红"_s);
    // One post both mentions 小明 and comes from a user he follows, so two separate count records,
    // "0" and "4", are awaited.
    post(kXiaohong, u"@小明 看这个 "_s + m_tag);
    waitFor(u"user_count"_s, u"0"_s, isNumber);
    waitFor(u"user_count"_s, u"4"_s, isNumber);
}

TEST_F(Push, CommentOnOwnMessageRaisesTheCommentCount)
{
    login(u"小明"_s);
    // 小明 posts first so that 小红 has a message of his to comment on.
    const QString own = post(kXiaoming, u"求评论 "_s + m_tag);
    login(u"小红"_s);
    TSendCommentRequest c;
    c.ui_id = kXiaohong;
    c.mi_id = own;
    c.content = u"评论 "_s + m_tag;
    c.flag = u"3"_s;
    TSendCommentResponse resp;
    SendComment(c, resp, m_text);
    ASSERT_EQ(resp.status, u"0"_s) << m_text.toStdString();
    waitFor(u"user_count"_s, u"1"_s, isNumber);
}

TEST_F(Push, NewFanRaisesTheFanCount)
{
    const TUserRegisterResponse reg = registerUser(u"@fans.local"_s);
    ASSERT_EQ(reg.status, u"0"_s);
    // The new user must be logged in before following 小明.
    login(reg.data.ui_loginname);
    TAttentionUserRequest f;
    f.ui_id = reg.data.ui_id;
    f.ai_id = kXiaoming;
    TAttentionUserResponse followed;
    AttentionUser(f, followed, m_text);
    ASSERT_EQ(followed.data, u"0"_s) << m_text.toStdString();
    waitFor(u"user_count"_s, u"3"_s, isNumber);
}

TEST_F(Push, PrivateMessageArrivesWithTheUnreadCount)
{
    login(u"小红"_s);
    TSendMessageRequest r;
    r.ui_id = kXiaohong;
    r.content = u"私信 "_s + m_tag;
    r.flag = u"3"_s;
    // The receiver is named by nickname.
    r.accept_name = u"小明"_s;
    TSendMessageResponse sent;
    SendMessage(r, sent, m_text);
    ASSERT_EQ(sent.status, u"0"_s) << m_text.toStdString();
    // The private message comes as a user_occasionally record. Its sender and id must match the
    // send answer; then the unread count record follows.
    const TIMData d = waitFor(u"user_occasionally"_s, {}, [this](const QString &b) { return b.contains(m_tag); });
    TSendMessageData decoded;
    DecodeMessage(d.Body, decoded);
    EXPECT_EQ(decoded.ui_id, kXiaohong);
    EXPECT_EQ(decoded.oi_id, sent.data.oi_id);
    waitFor(u"user_count"_s, u"2"_s, isNumber);
}

// 小红's own broker account, from her login answer, cannot read 小明's private messages.
TEST_F(Push, AnotherUsersTokenDoesNotOpenTheUsersTopic)
{
    const TUserLoginData other = login(u"小红"_s);
    ASSERT_FALSE(other.push_token.isEmpty());
    // Distinct tokens per user; equal tokens would let the test pass without proving anything.
    ASSERT_NE(other.push_token, login(u"小明"_s).push_token);
    StompClient intruder;
    QList<QByteArray> receipts, refusals;
    QObject::connect(&intruder, &StompClient::receipt, &intruder,
                     [&](const StompFrame &f) { receipts.append(f.header("receipt-id")); });
    QObject::connect(&intruder, &StompClient::error, &intruder,
                     [&](const StompFrame &f) { refusals.append(f.header("receipt-id")); });
    ASSERT_TRUE(intruder.setAddressList(UserBrokerConnectionString(other.ui_id, other.push_token)));
    intruder.activate();
    ASSERT_TRUE(test::waitUntil([&] { return intruder.isConnected(); }, 15000));

    ASSERT_TRUE(intruder.subscribe(TDMIMProc::kUserTopicPrefix + other.ui_id, u"auto"_s, u"own"_s));
    ASSERT_TRUE(intruder.subscribe(TDMIMProc::kUserTopicPrefix + kXiaoming, u"auto"_s, u"foreign"_s));
    // Both answers must arrive: a receipt for her own topic and a refusal for 小明's.
    ASSERT_TRUE(test::waitUntil([&] { return receipts.contains("own") && refusals.contains("foreign"); }, 15000))
        << "receipts " << QByteArrayList(receipts).join(',').toStdString() << ", refusals "
        << QByteArrayList(refusals).join(',').toStdString();
    EXPECT_FALSE(receipts.contains("foreign"));
}

// A new password gives a new token, and the broker stops taking the old one.
TEST_F(Push, APasswordChangeRetiresTheOldToken)
{
    const TUserRegisterResponse reg = registerUser(u"@retire.local"_s);
    ASSERT_EQ(reg.status, u"0"_s);
    const TUserLoginData before = login(reg.data.ui_loginname);
    // A newly registered account may not be known to the broker yet, so acceptance is polled.
    ASSERT_TRUE(test::waitUntil([&] { return brokerAccepts(before); }, 15000)) << "a new user's token is taken";

    TModifyUserPasswordRequest change;
    change.ui_id = before.ui_id;
    change.oldpassword = u"velmor123"_s;
    change.password = u"velmor456"_s;
    TModifyUserPasswordResponse changed;
    ModifyUserPassword(change, changed, m_text);
    ASSERT_EQ(changed.status, u"0"_s) << m_text.toStdString();
    // The new password now logs in, and its answer carries the replacement token.
    const TUserLoginData after = login(reg.data.ui_loginname, change.password);
    ASSERT_FALSE(after.push_token.isEmpty());
    EXPECT_NE(after.push_token, before.push_token);

    // The broker reloads its accounts about once a second.
    EXPECT_TRUE(test::waitUntil([&] { return !brokerAccepts(before); }, 15000));
    // Checked once: the earlier wait already saw the broker reload its accounts.
    EXPECT_TRUE(brokerAccepts(after));
}

// Locking a user revokes its broker account; unlocking gives it back.
TEST_F(Push, ALockedUsersTokenIsRefused)
{
    const TUserRegisterResponse reg = registerUser(u"@locked.local"_s);
    ASSERT_EQ(reg.status, u"0"_s);
    const TUserLoginData user = login(reg.data.ui_loginname);
    ASSERT_TRUE(test::waitUntil([&] { return brokerAccepts(user); }, 15000)) << "a new user's token is taken";

    // Lock and unlock act on the stack's data through operatorCommand, with no client call.
    ASSERT_EQ(operatorCommand({u"lock"_s, user.ui_id}), 0);
    EXPECT_TRUE(test::waitUntil([&] { return !brokerAccepts(user); }, 15000));
    ASSERT_EQ(operatorCommand({u"unlock"_s, user.ui_id}), 0);
    EXPECT_TRUE(test::waitUntil([&] { return brokerAccepts(user); }, 15000));
}

TEST_F(Push, HostsReplyToANoteArrives)
{
    const QString data = test::stackFolder() + u"/devservice"_s;
    QProcess notes;
    notes.start(test::DevServiceProcess::executable(), {u"notes"_s, u"--data"_s, data});
    ASSERT_TRUE(notes.waitForFinished(20000));
    // Seeded note 1 is 小明's.
    QProcess reply;
    // Note 1 gets a reply tagged with this test's tag, so the wait below matches only this reply.
    reply.start(test::DevServiceProcess::executable(), {u"reply-note"_s, u"1"_s, u"回复 "_s + m_tag, u"--data"_s, data});
    ASSERT_TRUE(reply.waitForFinished(20000));
    ASSERT_EQ(reply.exitCode(), 0) << reply.readAllStandardError().toStdString();
    const TIMData d = waitFor(u"user_piece"_s, {}, [this](const QString &b) { return b.contains(m_tag); });
    // The pushed piece names the note it answers.
    EXPECT_TRUE(d.Body.contains(u"\"pi_id\":1"_s)) << d.Body.toStdString();
}

} // namespace
