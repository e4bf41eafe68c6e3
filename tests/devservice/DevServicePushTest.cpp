// What the reference service pushes, seen through the client's own push session against
// the stack's ActiveMQ: each kind of event on its topic with its headers.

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

const QString kXiaoming = u"2"_s, kXiaohong = u"3"_s;

class Push : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString ini = test::stackFolder() + u"/velmorfm.ini"_s;
        ASSERT_TRUE(QFile::exists(ini)) << "the stack fixture did not run";
        AppSettings::load(ini);
        HttpClient::clearCookies();
        PushQueue().takeAll();
        ASSERT_TRUE(StartPush(BrokerConnectionString(), kXiaoming));
        ASSERT_TRUE(test::waitUntil([] { return DMIMProc()->StompClient1->isConnected(); }, 15000));
        // SUBSCRIBE has no receipt: give the broker a moment to register both subscriptions.
        test::waitUntil([] { return false; }, 700);
    }

    void login(const QString &name)
    {
        TUserLoginRequest r;
        r.loginname = name;
        r.password = u"velmor123"_s;
        TUserLoginResponse resp;
        UserLogin(r, resp, m_text);
        ASSERT_EQ(resp.status, u"0"_s) << m_text.toStdString();
    }

    QString post(const QString &uiId, const QString &content, const QString &path = kMessageSendPath)
    {
        TSendWeiboMessageRequest r;
        r.ui_id = uiId;
        r.content = content;
        r.flag = u"3"_s;
        TSendWeiboMessageResponse resp;
        SendWeiboMessage(r, resp, path, m_text);
        EXPECT_EQ(resp.status, u"0"_s) << m_text.toStdString();
        return resp.data.message.mi_id;
    }

    // Waits for a record of the type (and count type) whose body satisfies the check.
    TIMData waitFor(const QString &type, const QString &countType, const std::function<bool(const QString &)> &body)
    {
        TIMData found;
        const bool ok = test::waitUntil([&] {
            for (const TIMData &d : PushQueue().takeAll()) {
                m_seen.append(d.MsgType + u'/' + d.CountType);
                if (d.MsgType == type && d.CountType == countType && body(d.Body)) {
                    found = d;
                    return true;
                }
            }
            return false;
        }, 10000);
        EXPECT_TRUE(ok) << "no " << type.toStdString() << "/" << countType.toStdString() << "; seen "
                        << m_seen.join(u", "_s).toStdString();
        return found;
    }

    static bool isNumber(const QString &s)
    {
        bool ok = false;
        return s.toInt(&ok) > 0 && ok;
    }

    QString m_text;
    QStringList m_seen;
    const QString m_tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
};

TEST_F(Push, ChatRoomLineGoesToThePublicTopicAsAMessage)
{
    login(u"小红"_s);
    post(kXiaohong, u"聊天 "_s + m_tag, kMessageSendChatPath);
    const TIMData d = waitFor(u"chat_room"_s, {}, [this](const QString &b) { return b.contains(m_tag); });
    TLoadNewData decoded;
    QString text;
    LoadNewData(d.Body, decoded, text);
    EXPECT_FALSE(text.isEmpty()) << d.Body.toStdString();
    EXPECT_EQ(decoded.message.info.ui_nickname, u"小红"_s);
}

TEST_F(Push, MentionAndFollowedUsersMessageRaiseTheirCounts)
{
    login(u"小红"_s);   // 小明 follows 小红
    post(kXiaohong, u"@小明 看这个 "_s + m_tag);
    waitFor(u"user_count"_s, u"0"_s, isNumber);
    waitFor(u"user_count"_s, u"4"_s, isNumber);
}

TEST_F(Push, CommentOnOwnMessageRaisesTheCommentCount)
{
    login(u"小明"_s);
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
    TUserRegisterRequest r;
    r.email = m_tag + u"@fans.local"_s;
    r.nickname = u"粉"_s + m_tag.left(6);
    r.password = u"velmor123"_s;
    r.flag = u"3"_s;
    TUserRegisterResponse reg;
    UserRegister(r, reg, m_text);
    ASSERT_EQ(reg.status, u"0"_s) << m_text.toStdString();
    login(r.email);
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
    r.accept_name = u"小明"_s;
    TSendMessageResponse sent;
    SendMessage(r, sent, m_text);
    ASSERT_EQ(sent.status, u"0"_s) << m_text.toStdString();
    const TIMData d = waitFor(u"user_occasionally"_s, {}, [this](const QString &b) { return b.contains(m_tag); });
    TSendMessageData decoded;
    DecodeMessage(d.Body, decoded);
    EXPECT_EQ(decoded.ui_id, kXiaohong);
    EXPECT_EQ(decoded.oi_id, sent.data.oi_id);
    waitFor(u"user_count"_s, u"2"_s, isNumber);
}

TEST_F(Push, HostsReplyToANoteArrives)
{
    const QString data = test::stackFolder() + u"/devservice"_s;
    QProcess notes;
    notes.start(test::DevServiceProcess::executable(), {u"notes"_s, u"--data"_s, data});
    ASSERT_TRUE(notes.waitForFinished(20000));
    // Seeded note 1 is 小明's.
    QProcess reply;
    reply.start(test::DevServiceProcess::executable(), {u"reply-note"_s, u"1"_s, u"回复 "_s + m_tag, u"--data"_s, data});
    ASSERT_TRUE(reply.waitForFinished(20000));
    ASSERT_EQ(reply.exitCode(), 0) << reply.readAllStandardError().toStdString();
    const TIMData d = waitFor(u"user_piece"_s, {}, [this](const QString &b) { return b.contains(m_tag); });
    EXPECT_TRUE(d.Body.contains(u"\"pi_id\":1"_s)) << d.Body.toStdString();
}

} // namespace
