// Every family of endpoints of velmor-devservice, spoken to with the client's own protocol
// units over real HTTP: success paths, the designed error codes, paging, markup, uploads,
// sessions, the picture host, badges and the update folder.

#include "DevServiceProcess.h"

#include "ChannelProtocol.h"
#include "CreateChannelVo.h"
#include "DeleteChannelVo.h"
#include "DeleteMessageCollectionVo.h"
#include "ChatRoomMessageforwardVo.h"
#include "DeleteMessageGroupVo.h"
#include "DeleteOccasionallyVo.h"
#include "DeleteMessageVo.h"
#include "GetChannelProgramVo.h"
#include "GetChannelVo.h"
#include "GetItemInfoVo.h"
#include "GetMessageGroupVo.h"
#include "GetMessageVo.h"
#include "HeartbeatVo.h"
#include "HttpClient.h"
#include "AttentionUserVo.h"
#include "CancelAttentionUserVo.h"
#include "LoadNewVo.h"
#include "LoadUserInfoVo.h"
#include "ModifyUserInfoVo.h"
#include "ModifyUserPasswordVo.h"
#include "SaveChannelLogVo.h"
#include "SendCommentVo.h"
#include "SendMessageVo.h"
#include "SendPieceVo.h"
#include "SendWeiboForwardVo.h"
#include "SendWeiboMessageVo.h"
#include "UserInfoVo.h"
#include "UserLoginVo.h"
#include "UserProtocol.h"
#include "UserRegisterVo.h"
#include "WeiboCollectionVo.h"
#include "WeiboProtocol.h"

#include <QDateTime>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <ostream>
#include <tuple>
#include <vector>

using namespace velmor;
using namespace Qt::StringLiterals;

namespace {

// All seeded accounts share this password, and login uses it unless it is given another.
const QString kPassword = u"velmor123"_s;
// Seeded ids (first start of an empty store).
const QString kRadio = u"1"_s, kXiaoming = u"2"_s, kXiaohong = u"3"_s, kAqiang = u"4"_s, kLinxiaoxi = u"5"_s;

// Each test starts its own service process. The protocol functions then speak to that process and
// write the raw answer text into m_text, which the helpers and checks read.
class DevService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_service = std::make_unique<test::DevServiceProcess>(QStringList{u"--picture-redirect"_s, u"--end-with-parent"_s});
        // An ASSERT in SetUp ends the test before its body runs if the process is not running.
        ASSERT_TRUE(m_service->isRunning());
    }

    // An empty m_text means no answer came at all, which is different from a refusal that still
    // has text. ChangingCallsMustActAsTheSessionUser shows that later calls act as the user logged
    // in here until HttpClient's cookies are cleared.
    TUserLoginResponse login(const QString &name, const QString &password = kPassword)
    {
        TUserLoginRequest r;
        r.loginname = name;
        r.password = password;
        TUserLoginResponse resp;
        UserLogin(r, resp, m_text);
        EXPECT_FALSE(m_text.isEmpty()) << "no answer to login";
        return resp;
    }

    // The source flag is always "3". The duration "7" is sent only when a voice file is attached,
    // and the upload test expects it back as mi_duration. The path parameter lets chat lines go to
    // kMessageSendChatPath.
    TSendWeiboMessageResponse post(const QString &uiId, const QString &content, const QString &path = kMessageSendPath,
                                   const QString &image = {}, const QString &voice = {})
    {
        TSendWeiboMessageRequest r;
        r.ui_id = uiId;
        r.content = content;
        r.flag = u"3"_s;
        r.image = image;
        r.voice = voice;
        r.duration = voice.isEmpty() ? QString() : u"7"_s;
        TSendWeiboMessageResponse resp;
        SendWeiboMessage(r, resp, path, m_text);
        EXPECT_FALSE(m_text.isEmpty()) << "no answer to a post";
        return resp;
    }

    // Context1 carries the action (load, load more or load new) and type chooses the list. For
    // example, load("8", kLoadMoreAction, {}, time, "2") asks for the next two chat room lines
    // older than the given time.
    std::unique_ptr<TLoadNewResponse> load(const QString &type, const QString &action, const QString &uiId = {},
                                           const QString &timeline = {}, const QString &size = u"15"_s,
                                           const QString &ciId = {})
    {
        TLoadNewRequest r;
        r.Context1 = action;
        r.type = type;
        r.ui_id = uiId;
        r.timeline = timeline;
        r.size = size;
        r.ci_id = ciId;
        auto resp = std::make_unique<TLoadNewResponse>();
        LoadNew(r, *resp, m_text);
        EXPECT_FALSE(m_text.isEmpty()) << "no answer to " << action.toStdString();
        return resp;
    }

    // The file lives in the fixture's temporary folder. Its path goes into a request field as the
    // file to upload.
    QString writeFile(const QByteArray &content, const QString &name)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

    std::unique_ptr<test::DevServiceProcess> m_service;
    QTemporaryDir m_files;
    QString m_text;
};

// Returns the 8-byte PNG signature padded with zero bytes to exactly size bytes, so callers pass
// at least 8. For example, pngBytes(300) is 300 bytes, and the download is compared with it byte
// for byte.
QByteArray pngBytes(qsizetype size)
{
    QByteArray b("\x89PNG\r\n\x1a\n", 8);
    b.append(size - b.size(), '\0');
    return b;
}

// Starts with a 10-byte ID3 header and is padded to size bytes. The voice upload accepts this,
// while the HTML text saved as fake.mp3 is refused with code 8.
QByteArray mp3Bytes(qsizetype size)
{
    QByteArray b("ID3\x03\x00\x00\x00\x00\x00\x00", 10);
    b.append(size - b.size(), '\0');
    return b;
}

// std::set orders tokens by kind, then text, then id through operator<. Two identical tokens
// therefore collapse into one element.
struct Tok
{
    int kind;
    QString text, id;
    bool operator<(const Tok &o) const { return std::tie(kind, text, id) < std::tie(o.kind, o.text, o.id); }
};

// Reads the markup the way the message view does: children of the root, their "text",
// "type" and "parms"/"id".
std::set<Tok> readMarkup(const QString &xml)
{
    std::set<Tok> tokens;
    QXmlStreamReader r(xml);
    // This first call enters the root element, so the loop below walks the root's children, one
    // token each.
    r.readNextStartElement();
    while (r.readNextStartElement()) {
        // A token without a "type" element keeps kind 0.
        Tok t{0, {}, {}};
        while (r.readNextStartElement()) {
            if (r.name() == u"text")
                t.text = r.readElementText();
            else if (r.name() == u"type")
                t.kind = r.readElementText().toInt();
            else if (r.name() == u"parms") {
                // parms may hold several child elements, and each overwrites id, so only the last
                // child's text is kept.
                while (r.readNextStartElement())
                    t.id = r.readElementText();
            } else
                r.skipCurrentElement();
        }
        tokens.insert(t);
    }
    // A parse error fails the test, but the tokens read before it are still returned.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return tokens;
}

// --- users -----------------------------------------------------------------------------

TEST_F(DevService, LoginByEmailOrNicknameGivesProfileAndCountersInTheDesignedOrder)
{
    const auto byMail = login(u"xiaoming@velmor.local"_s);
    EXPECT_EQ(byMail.status, u"0"_s);
    EXPECT_EQ(byMail.data.ui_id, kXiaoming);
    EXPECT_EQ(byMail.data.ui_nickname, u"小明"_s);
    EXPECT_EQ(byMail.data.ui_sign.city, u"北京"_s);
    EXPECT_EQ(byMail.data.uc_new_occasionally, u"3"_s);
    EXPECT_EQ(byMail.data.uc_fans, u"3"_s);
    // Each quoted key must appear after the one before it in the raw JSON. A missing key gives -1,
    // which can never be greater than last, so it fails too.
    const QStringList order = {u"\"ui_id\""_s, u"\"ui_updatetime\""_s, u"\"ui_sign\""_s, u"\"ui_online_time\""_s,
                               u"\"ui_type\""_s, u"\"uc_attention\""_s, u"\"uc_new_fans\""_s};
    qsizetype last = -1;
    for (const QString &member : order) {
        const qsizetype at = m_text.indexOf(member);
        EXPECT_GT(at, last) << member.toStdString();
        last = at;
    }
    // Logging in by nickname reaches the same account as logging in by email.
    EXPECT_EQ(login(u"小明"_s).data.ui_id, kXiaoming);
}

// A row of UTF-8 texts; the label names the row in test listings.
struct Row
{
    const char *label;
    std::vector<std::string> texts;
    // gtest calls this to print a parameter, so each case is listed under its label.
    friend void PrintTo(const Row &row, std::ostream *os) { *os << row.label; }
};

QString q(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// Login name, password, expected code.
class LoginErrors : public DevService, public ::testing::WithParamInterface<Row>
{
};

TEST_P(LoginErrors, AnswerTheDesignedCode)
{
    // The row order is name, password, expected code.
    const auto &t = GetParam().texts;
    const auto resp = login(q(t[0]), q(t[1]));
    EXPECT_EQ(resp.status, u"1"_s);
    EXPECT_EQ(resp.error, q(t[2]));
}

// A wrong password and an unknown user both answer code 0. The seeded, locked 老王 answers 3, the
// code that LockedAccountCannotPostAnyMore also expects.
INSTANTIATE_TEST_SUITE_P(Cases, LoginErrors,
                         ::testing::Values(Row{"no name", {"", "velmor123", "1"}}, Row{"no password", {"小明", "", "2"}},
                                           Row{"wrong password", {"小明", "wrong", "0"}},
                                           Row{"unknown user", {"nobody@velmor.local", "velmor123", "0"}},
                                           Row{"locked", {"老王", "velmor123", "3"}}));

TEST_F(DevService, RegistrationCreatesAnAccountAndRefusesDuplicatesAndBlanks)
{
    // Returns status and error as a pair so that each refusal below can be checked in one line.
    const auto reg = [this](const QString &email, const QString &nick, const QString &pw) {
        TUserRegisterRequest r;
        r.email = email;
        r.nickname = nick;
        r.password = pw;
        r.flag = u"3"_s;
        TUserRegisterResponse resp;
        UserRegister(r, resp, m_text);
        return std::make_pair(resp.status, resp.error);
    };
    TUserRegisterRequest r;
    r.email = u"new@velmor.local"_s;
    r.nickname = u"新人"_s;
    r.password = u"secret1"_s;
    r.flag = u"3"_s;
    TUserRegisterResponse resp;
    UserRegister(r, resp, m_text);
    EXPECT_EQ(resp.status, u"0"_s);
    EXPECT_EQ(resp.data.ui_nickname, u"新人"_s);
    EXPECT_TRUE(resp.data.ui_sign.startsWith(u'{')) << resp.data.ui_sign.toStdString();
    // Email is compared without regard to case, so NEW@ matches new@ and is refused with code 0.
    // The other codes are 1 for a taken nickname, 2 for no password, 3 for no email and 4 for no
    // nickname.
    EXPECT_EQ(reg(u"NEW@velmor.local"_s, u"别人"_s, u"x"_s), std::make_pair(u"1"_s, u"0"_s));
    EXPECT_EQ(reg(u"other@velmor.local"_s, u"新人"_s, u"x"_s), std::make_pair(u"1"_s, u"1"_s));
    EXPECT_EQ(reg(u"other@velmor.local"_s, u"别人"_s, QString()), std::make_pair(u"1"_s, u"2"_s));
    EXPECT_EQ(reg(QString(), u"别人"_s, u"x"_s), std::make_pair(u"1"_s, u"3"_s));
    EXPECT_EQ(reg(u"other@velmor.local"_s, QString(), u"x"_s), std::make_pair(u"1"_s, u"4"_s));
    EXPECT_EQ(login(u"new@velmor.local"_s, u"secret1"_s).data.ui_id, resp.data.ui_id);
}

TEST_F(DevService, ChangingCallsMustActAsTheSessionUser)
{
    login(u"小明"_s);
    // The session belongs to 小明, so a post in 小红's name is refused with -2, and following on her
    // behalf gets the same answer.
    const auto asOther = post(kXiaohong, u"冒充"_s);
    EXPECT_EQ(asOther.status, u"1"_s);
    EXPECT_EQ(asOther.error, u"-2"_s);
    TAttentionUserRequest follow;
    follow.ui_id = kXiaohong;
    follow.ai_id = kAqiang;
    TAttentionUserResponse followed;
    AttentionUser(follow, followed, m_text);
    EXPECT_EQ(followed.error, u"-2"_s);
    THeartbeatRequest beat;
    beat.ui_id = kXiaoming;
    beat.flag = u"3"_s;
    // SendHeartbeat fills no response object, so the raw text is searched instead.
    SendHeartbeat(beat, m_text);
    EXPECT_TRUE(m_text.contains(u"\"status\":\"0\""_s)) << m_text.toStdString();

    // Without the cookie there is no session, so a post in the user's own name and a heartbeat
    // both answer -2.
    HttpClient::clearCookies();
    EXPECT_EQ(post(kXiaoming, u"没有登录"_s).error, u"-2"_s);
    SendHeartbeat(beat, m_text);
    EXPECT_TRUE(m_text.contains(u"\"error\":\"-2\""_s)) << m_text.toStdString();
}

TEST_F(DevService, FollowAnswersTheRelationAndProfilesShowIt)
{
    login(u"林小夕"_s);
    // The follow and the cancel paths both return the relation value found in the response's data.
    const auto relation = [this](bool follow) {
        TAttentionUserRequest r;
        r.ui_id = kLinxiaoxi;
        r.ai_id = kXiaohong;
        if (follow) {
            TAttentionUserResponse resp;
            AttentionUser(r, resp, m_text);
            return resp.data;
        }
        TCancelAttentionUserRequest c;
        c.ui_id = r.ui_id;
        c.ai_id = r.ai_id;
        TCancelAttentionUserResponse resp;
        CancelAttentionUser(c, resp, m_text);
        return resp.data;
    };
    EXPECT_EQ(relation(true), u"2"_s);   // 小红 already follows 林小夕
    TUserInfoRequest info;
    info.ui_id = kXiaohong;
    info.ri_id = kLinxiaoxi;
    TUserInfoResponse profile;
    GetUserInfo(info, profile, m_text);
    EXPECT_EQ(profile.status, u"0"_s);
    // The profile is fetched by 林小夕 about 小红, and its relation type matches what the follow
    // answered.
    EXPECT_EQ(profile.attention.ua_type, u"2"_s);
    EXPECT_EQ(profile.data.ui_sign.province, u"浙江"_s);
    EXPECT_EQ(relation(false), u"1"_s);

    TLoadUserInfoRequest fans;
    fans.ui_id = kXiaoming;
    fans.lu_id = kLinxiaoxi;
    fans.type = u"1"_s;
    fans.size = u"15"_s;
    fans.page = u"1"_s;
    TLoadUserInfoResponse list;
    LoadUserInfo(fans, list, m_text);
    // The list of type 1 for 林小夕, asked by 小明, must hold three entries.
    ASSERT_EQ(list.data.size(), 3u);
    TUserInfoRequest missing;
    missing.ui_id = u"999"_s;
    TUserInfoResponse none;
    GetUserInfo(missing, none, m_text);
    // Id 999 matches no profile, and the answer is error 1.
    EXPECT_EQ(none.error, u"1"_s);
}

TEST_F(DevService, ProfileChangeKeepsTheDescriptionWhenItIsSentEmpty)
{
    login(u"小红"_s);
    TModifyUserInfoRequest r;
    r.ui_id = kXiaohong;
    r.nickname = u"小明"_s;
    TModifyUserInfoResponse taken;
    ModifyUserInfo(r, taken, m_text);
    EXPECT_EQ(taken.status, u"1"_s);
    // The nickname 小明 is taken, so the answer is error 2, and the current profile still comes
    // back.
    EXPECT_EQ(taken.error, u"2"_s);
    EXPECT_EQ(taken.data.ui_id, kXiaohong) << "a refusal still carries the profile";

    r.nickname = u"红红"_s;
    r.sign = uR"({"province":"广东","city":"深圳"})"_s;
    r.avatar = writeFile(pngBytes(64), u"me.png"_s);
    TModifyUserInfoResponse changed;
    ModifyUserInfo(r, changed, m_text);
    EXPECT_EQ(changed.status, u"0"_s);
    EXPECT_EQ(changed.data.ui_nickname, u"红红"_s);
    EXPECT_EQ(changed.data.ui_sign.city, u"深圳"_s);
    // No description was sent, and the stored one is still returned after the change.
    EXPECT_EQ(changed.data.ui_description, u"读书会发起人"_s);
    // The uploaded avatar comes back as a URL on the service's own localhost address.
    EXPECT_TRUE(changed.data.ui_avatar.startsWith(u"http://localhost:"_s));
}

TEST_F(DevService, PasswordChangeChecksTheOldPassword)
{
    login(u"阿强"_s);
    const auto change = [this](const QString &old, const QString &fresh) {
        TModifyUserPasswordRequest r;
        r.ui_id = kAqiang;
        r.oldpassword = old;
        r.password = fresh;
        TModifyUserPasswordResponse resp;
        ModifyUserPassword(r, resp, m_text);
        return resp.status + u'/' + resp.error;
    };
    // The codes are 4 for a wrong old password, 1 for no old password and 2 for no new one. A
    // success has an empty error, which makes the joined text "0/".
    EXPECT_EQ(change(u"wrong"_s, u"newpass"_s), u"1/4"_s);
    EXPECT_EQ(change(QString(), u"newpass"_s), u"1/1"_s);
    EXPECT_EQ(change(kPassword, QString()), u"1/2"_s);
    EXPECT_EQ(change(kPassword, u"newpass"_s), u"0/"_s);
    EXPECT_EQ(login(u"阿强"_s, u"newpass"_s).status, u"0"_s);
    // After the change the old password fails with code 0, just like a wrong password at login.
    EXPECT_EQ(login(u"阿强"_s).error, u"0"_s);
}

// --- messages ----------------------------------------------------------------------------

TEST_F(DevService, PostedTextGetsMarkupForMentionsTopicsUrlsAndEmoticons)
{
    login(u"小明"_s);
    // The text holds a topic, a mention, a URL containing & and =, two emoticons and a mention of
    // a user that does not exist.
    const auto resp = post(kXiaoming, u"#音乐之声# @小红 看 http://velmor.example/x?a=1&b=2 [开心][汽车] @不存在"_s);
    ASSERT_EQ(resp.status, u"0"_s) << m_text.toStdString();
    const auto tokens = readMarkup(resp.data.message.mi_content_blag);
    // Kinds are 1 for a mention with a user id, 2 for a topic with a channel id, 3 for a URL with
    // no id and 4 for an emoticon with its id. Equal sizes mean the markup holds nothing beyond
    // these five, so plain text and @不存在 produce no token.
    const std::set<Tok> expected = {{2, u"#音乐之声#"_s, u"1"_s}, {1, u"@小红"_s, kXiaohong},
                                    {3, u"http://velmor.example/x?a=1&b=2"_s, {}}, {4, u"[开心]"_s, u"1"_s},
                                    {4, u"[汽车]"_s, u"60"_s}};
    EXPECT_EQ(tokens.size(), expected.size());
    for (const Tok &t : expected)
        EXPECT_EQ(tokens.count(t), 1u) << t.text.toStdString();
    EXPECT_EQ(resp.data.message.info.ui_nickname, u"小明"_s);
    // A new post refers to no other message, so its comment part is empty.
    EXPECT_TRUE(resp.data.comment.mi_id.isEmpty());

    // Type 0 with ci_id 1 lists the channel that the topic token points to (id 1). Type 3 for 小红
    // lists her mentions. Each list must begin with the new post.
    const auto channel = load(u"0"_s, kLoadAction, {}, {}, {}, u"1"_s);
    ASSERT_FALSE(channel->data.empty());
    EXPECT_EQ(channel->data.front()->message.mi_id, resp.data.message.mi_id);
    const auto mentions = load(u"3"_s, kLoadAction, kXiaohong);
    ASSERT_FALSE(mentions->data.empty());
    EXPECT_EQ(mentions->data.front()->message.mi_id, resp.data.message.mi_id);
}

// ui_id, flag, content, expected code.
class PostErrors : public DevService, public ::testing::WithParamInterface<Row>
{
};

TEST_P(PostErrors, AnswerTheDesignedCode)
{
    // The row order is ui_id, flag, content, expected code.
    const auto &t = GetParam().texts;
    login(u"小明"_s);
    TSendWeiboMessageRequest r;
    r.ui_id = q(t[0]);
    r.flag = q(t[1]);
    r.content = q(t[2]);
    TSendWeiboMessageResponse resp;
    SendWeiboMessage(r, resp, kMessageSendPath, m_text);
    EXPECT_EQ(resp.status, u"1"_s);
    EXPECT_EQ(resp.error, q(t[3]));
}

// "blank text" is two spaces, which count as no text. Unknown id 999 answers 3, unlike the -2 that
// another existing user's id gets in ChangingCallsMustActAsTheSessionUser.
INSTANTIATE_TEST_SUITE_P(Cases, PostErrors,
                         ::testing::Values(Row{"no user id", {"", "3", "文本", "0"}}, Row{"no source", {"2", "", "文本", "1"}},
                                           Row{"blank text", {"2", "3", "  ", "2"}},
                                           Row{"unknown user", {"999", "3", "文本", "3"}},
                                           Row{"banned word", {"2", "3", "来看违禁词", "4"}}));

TEST_F(DevService, UploadsAreLimitedBySizeAndSignature)
{
    login(u"小明"_s);
    // The limits are 2 MiB for a picture and 5 MiB for a voice. One byte over is refused with 5 or
    // 6, and a voice without the MP3 signature is refused with 8.
    const QString bigPicture = writeFile(pngBytes(2 * 1024 * 1024 + 1), u"big.png"_s);
    const QString bigVoice = writeFile(mp3Bytes(5 * 1024 * 1024 + 1), u"big.mp3"_s);
    const QString notVoice = writeFile("<html>not a sound</html>", u"fake.mp3"_s);
    EXPECT_EQ(post(kXiaoming, u"图"_s, kMessageSendPath, bigPicture).error, u"5"_s);
    EXPECT_EQ(post(kXiaoming, u"声"_s, kMessageSendPath, {}, bigVoice).error, u"6"_s);
    EXPECT_EQ(post(kXiaoming, u"声"_s, kMessageSendPath, {}, notVoice).error, u"8"_s);

    // A picture of exactly 2 × 1024 × 1024 = 2097152 bytes is accepted, so that limit includes its
    // bound.
    const auto ok = post(kXiaoming, u"图和声"_s, kMessageSendPath, writeFile(pngBytes(2 * 1024 * 1024), u"ok.png"_s),
                         writeFile(mp3Bytes(4096), u"ok.mp3"_s));
    ASSERT_EQ(ok.status, u"0"_s) << m_text.toStdString();
    EXPECT_TRUE(ok.data.message.mi_image_b.startsWith(u"http://localhost:%1/pic/"_s.arg(m_service->port())));
    EXPECT_FALSE(ok.data.message.mi_image_b.contains(u"ok.png"_s)) << "stored under a generated name";
    EXPECT_TRUE(ok.data.message.mi_voice.endsWith(u".mp3"_s));
    EXPECT_EQ(ok.data.message.mi_duration, u"7"_s);
    // The stored voice can be fetched back with its full 4096 bytes.
    const HttpReply voice = HttpGet(ok.data.message.mi_voice);
    EXPECT_EQ(voice.statusCode, 200);
    EXPECT_EQ(voice.body.size(), 4096);
}

TEST_F(DevService, LockedAccountCannotPostAnyMore)
{
    login(u"小明"_s);
    // The lock is applied through the service's command interface while the session is still open.
    // Posting in that session answers 7, and a fresh login answers 3.
    m_service->command({u"lock"_s, u"小明"_s});
    EXPECT_EQ(post(kXiaoming, u"还能发吗"_s).error, u"7"_s);
    EXPECT_EQ(login(u"小明"_s).error, u"3"_s);
}

TEST_F(DevService, ChatRoomPagesEndWithMakeTwoAndLoadNewSeesNewLines)
{
    std::vector<QString> ids;
    // The chat room is type 8, asked two lines at a time.
    auto page = load(u"8"_s, kLoadAction, {}, {}, u"2"_s);
    ASSERT_EQ(page->status, u"0"_s);
    // Starting at the largest qint64 lets the first line pass. Every later line must be strictly
    // older than the one before, including across pages.
    qint64 lastTime = std::numeric_limits<qint64>::max();
    // The newest creation time is kept as the timeline for the load-new calls below.
    const QString newest = page->data.front()->message.mi_createtime;
    while (true) {
        for (const auto &item : page->data) {
            ids.push_back(item->message.mi_id);
            EXPECT_LT(item->message.mi_createtime.toLongLong(), lastTime);
            lastTime = item->message.mi_createtime.toLongLong();
        }
        // make "2" marks the last page. The 50-id guard stops a list that never says so.
        if (page->make == u"2"_s)
            break;
        ASSERT_LT(ids.size(), 50u);
        // Each further page starts at the oldest time seen so far.
        page = load(u"8"_s, kLoadMoreAction, {}, QString::number(lastTime), u"2"_s);
    }
    // The pages together must give five lines, with no id repeated.
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_EQ(std::set<QString>(ids.begin(), ids.end()).size(), ids.size());

    // Until someone speaks, nothing is newer than the newest line.
    EXPECT_TRUE(load(u"8"_s, kLoadNewAction, {}, newest)->data.empty());
    const auto refused = load(u"9"_s, kLoadMoreAction, {}, newest);
    EXPECT_EQ(refused->status, u"1"_s) << "an unknown list type is refused, with its make";
    login(u"小红"_s);
    const auto said = post(kXiaohong, u"新的一句[开心]"_s, kMessageSendChatPath);
    ASSERT_EQ(said.status, u"0"_s);
    // A load-new after 小红's chat line returns exactly that one line.
    const auto fresh = load(u"8"_s, kLoadNewAction, {}, newest);
    ASSERT_EQ(fresh->data.size(), 1u);
    EXPECT_EQ(fresh->data.front()->message.mi_id, said.data.message.mi_id);

    // A feed message put into the chat room arrives there with the message it carries.
    const QString feed = post(kXiaohong, u"值得一看"_s).data.message.mi_id;
    // The forward creates a new chat room line. That line's comment part is the feed message it
    // carries.
    TChatRoomMessageforwardRequest f;
    f.ui_id = kXiaohong;
    f.mi_id = feed;
    TChatRoomMessageforwardResponse forwarded;
    ChatRoomMessageforward(f, forwarded, m_text);
    ASSERT_EQ(forwarded.status, u"0"_s) << m_text.toStdString();
    const auto room = load(u"8"_s, kLoadAction);
    EXPECT_EQ(room->data.front()->message.mi_id, forwarded.data.message.mi_id);
    EXPECT_EQ(room->data.front()->comment.mi_id, feed);
}

TEST_F(DevService, CommentsAndForwardsReferToTheirMessageAndCount)
{
    login(u"小明"_s);
    const QString original = post(kXiaoming, u"原文"_s).data.message.mi_id;
    login(u"小红"_s);
    TSendCommentRequest c;
    c.ui_id = kXiaohong;
    c.mi_id = original;
    // The & and = in the content must come back unchanged in the message.
    c.content = u"评论 a&b=c"_s;
    c.flag = u"3"_s;
    TSendCommentResponse comment;
    SendComment(c, comment, m_text);
    ASSERT_EQ(comment.status, u"0"_s) << m_text.toStdString();
    EXPECT_EQ(comment.data.message.mi_content, u"评论 a&b=c"_s);
    EXPECT_EQ(comment.data.comment.mi_id, original);
    c.mi_id = u"99999"_s;
    TSendCommentResponse missing;
    SendComment(c, missing, m_text);
    // The answer to an unknown message id is error 5.
    EXPECT_EQ(missing.error, u"5"_s);

    TSendWeiboForwardRequest f;
    f.ui_id = kXiaohong;
    f.mi_id = original;
    f.content = u"转发"_s;
    f.flag = u"3"_s;
    TSendWeiboForwardResponse forward;
    SendWeiboForward(f, forward, m_text);
    ASSERT_EQ(forward.status, u"0"_s);
    EXPECT_EQ(forward.data.comment.mi_id, original);

    // Type 4 for 小明 must begin with 小红's comment. Its comment part is the original, which now
    // counts one comment and one forward.
    const auto received = load(u"4"_s, kLoadAction, kXiaoming);
    ASSERT_FALSE(received->data.empty());
    EXPECT_EQ(received->data.front()->message.mi_id, comment.data.message.mi_id);
    EXPECT_EQ(received->data.front()->comment.mi_pl_count, u"1"_s);
    EXPECT_EQ(received->data.front()->comment.mi_zb_count, u"1"_s);
    // Type 6 for 小红 also begins with her comment.
    EXPECT_EQ(load(u"6"_s, kLoadAction, kXiaohong)->data.front()->message.mi_id, comment.data.message.mi_id);
}

TEST_F(DevService, CollectingTwiceIsRefusedAndOnlyOwnMessagesCanBeDeleted)
{
    login(u"小红"_s);
    const QString own = post(kXiaohong, u"我的"_s).data.message.mi_id;
    login(u"小明"_s);
    const auto collect = [this](const QString &mi) {
        TWeiboCollectionRequest r;
        r.ui_id = kXiaoming;
        r.mi_id = mi;
        TWeiboCollectionResponse resp;
        WeiboCollection(r, resp, m_text);
        return resp.status + u'/' + resp.error;
    };
    EXPECT_EQ(collect(own), u"0/"_s);
    // A second collection of the same message answers "1/4". Type 5 then lists the collected
    // message first.
    EXPECT_EQ(collect(own), u"1/4"_s);
    EXPECT_EQ(load(u"5"_s, kLoadAction, kXiaoming)->data.front()->message.mi_id, own);
    TDeleteMessageCollectionRequest dc;
    dc.ui_id = kXiaoming;
    dc.mi_id = own;
    TDeleteMessageCollectionResponse uncollected;
    DeleteMessageCollection(dc, uncollected, m_text);
    EXPECT_EQ(uncollected.status, u"0"_s);

    TDeleteMessageRequest d;
    d.ui_id = kXiaoming;
    d.mi_id = own;
    TDeleteMessageResponse refused;
    // 小明 may not delete 小红's message. After she logs in again her own delete succeeds, and type 2
    // for her no longer contains it.
    DeleteMessage(d, refused, m_text);
    EXPECT_EQ(refused.status, u"1"_s);
    login(u"小红"_s);
    d.ui_id = kXiaohong;
    TDeleteMessageResponse deleted;
    DeleteMessage(d, deleted, m_text);
    EXPECT_EQ(deleted.status, u"0"_s);
    const auto remaining = load(u"2"_s, kLoadAction, kXiaohong);
    for (const auto &item : remaining->data)
        EXPECT_NE(item->message.mi_id, own);
}

// --- private messages ----------------------------------------------------------------------

TEST_F(DevService, PrivateMessagesAreReadableOnlyByTheirTwoUsers)
{
    login(u"小明"_s);
    TGetMessageGroupRequest g;
    g.ui_id = kXiaoming;
    TGetMessageGroupResponse own;
    GetMessageGroup(g, own, m_text);
    // 小明 has two conversation groups, and the one with 阿强 comes first.
    ASSERT_EQ(own.data.size(), 2u);
    EXPECT_EQ(own.data[0]->ui_nickname, u"阿强"_s);

    // The conversation window asks for the other user's groups and finds its own one there.
    g.ui_id = kXiaohong;
    // Asked with 小红's id, the call returns her groups. The single entry is the one with 小明, and
    // its uo_id is the group id used below.
    TGetMessageGroupResponse theirs;
    GetMessageGroup(g, theirs, m_text);
    ASSERT_EQ(theirs.data.size(), 1u);
    EXPECT_EQ(theirs.data[0]->ui_id, kXiaoming);
    const QString uo = theirs.data[0]->uo_id;

    const auto read = [this](const QString &ui, const QString &uoId) {
        TGetMessageRequest r;
        r.ui_id = ui;
        r.uo_id = uoId;
        auto resp = std::make_unique<TGetMessageResponse>();
        GetMessage(r, *resp, m_text);
        return resp;
    };
    const auto messages = read(kXiaoming, uo);
    // The three messages come oldest first, so the oi_ids rise.
    ASSERT_EQ(messages->data.size(), 3u);
    EXPECT_LT(messages->data[0]->oi_id.toLongLong(), messages->data[2]->oi_id.toLongLong()) << "oldest first";
    // With 小明's session, reading the group in 小红's or 阿强's name, or reading an unknown group, all
    // answer error 2.
    EXPECT_EQ(read(kXiaohong, uo)->error, u"2"_s);
    EXPECT_EQ(read(kAqiang, uo)->error, u"2"_s);
    EXPECT_EQ(read(kXiaoming, u"999"_s)->error, u"2"_s);

    const auto send = [this](const QString &to, const QString &text) {
        TSendMessageRequest r;
        r.ui_id = kXiaoming;
        r.content = text;
        r.flag = u"3"_s;
        r.accept_name = to;
        TSendMessageResponse resp;
        SendMessage(r, resp, m_text);
        return std::make_pair(resp.status + u'/' + resp.error, resp.data.uo_id);
    };
    // A reply to 小红 lands in the same group that was read above.
    EXPECT_EQ(send(u"小红"_s, u"回信[开心]"_s), std::make_pair(u"0/"_s, uo));
    TDeleteOccasionallyRequest one;
    one.ui_id = kXiaoming;
    one.oi_id = messages->data[0]->oi_id;
    TDeleteOccasionallyResponse removed;
    DeleteOccasionally(one, removed, m_text);
    EXPECT_EQ(removed.status, u"0"_s);
    // One of the three messages is removed and the reply is added, so 3 − 1 + 1 = 3.
    EXPECT_EQ(read(kXiaoming, uo)->data.size(), 3u) << "one of three gone, the reply added";
    TDeleteOccasionallyResponse again;
    DeleteOccasionally(one, again, m_text);
    // Deleting the same message a second time answers 2.
    EXPECT_EQ(again.error, u"2"_s);
    // The codes are 1 for no recipient, 3 for an unknown recipient and 2 for no content.
    EXPECT_EQ(send(QString(), u"无人"_s).first, u"1/1"_s);
    EXPECT_EQ(send(u"不存在"_s, u"无人"_s).first, u"1/3"_s);
    EXPECT_EQ(send(u"小红"_s, QString()).first, u"1/2"_s);

    TDeleteMessageGroupRequest del;
    del.ui_id = kXiaoming;
    del.uo_id = uo;
    TDeleteMessageGroupResponse deleted;
    DeleteMessageGroup(del, deleted, m_text);
    EXPECT_EQ(deleted.status, u"0"_s);
    g.ui_id = kXiaoming;
    TGetMessageGroupResponse after;
    GetMessageGroup(g, after, m_text);
    // After the group is deleted, one of 小明's two groups is left.
    EXPECT_EQ(after.data.size(), 1u);
}

// --- channels and programme ----------------------------------------------------------------

TEST_F(DevService, ChannelListsPageAndEndWithIsend)
{
    const auto list = [this](const QString &type, const QString &size, const QString &page, const QString &ci = {}) {
        TGetChannelRequest r;
        r.type = type;
        r.size = size;
        r.page = page;
        r.ci_id = ci;
        auto resp = std::make_unique<TGetChannelResponse>();
        GetChannel(r, *resp, m_text);
        return resp;
    };
    const auto official = list(u"1"_s, u"10"_s, u"1"_s);
    // The official list (type 1) fits in one page of ten. It holds three channels, each with its
    // owner and its recent visitors.
    ASSERT_EQ(official->data.size(), 3u);
    EXPECT_EQ(official->isend, u"1"_s);
    EXPECT_EQ(official->data[0]->info.ci_name, u"音乐之声"_s);
    EXPECT_EQ(official->data[0]->user.ui_nickname, u"Velmor电台"_s);
    EXPECT_FALSE(official->data[0]->rece_user.empty());
    // With a page size of 1, page 1 says isend "0" and page 2 says isend "1", so the type 0 list
    // holds two different channels.
    const auto first = list(u"0"_s, u"1"_s, u"1"_s);
    ASSERT_EQ(first->data.size(), 1u);
    EXPECT_EQ(first->isend, u"0"_s);
    const auto second = list(u"0"_s, u"1"_s, u"2"_s);
    ASSERT_EQ(second->data.size(), 1u);
    EXPECT_EQ(second->isend, u"1"_s);
    EXPECT_NE(first->data[0]->info.ci_id, second->data[0]->info.ci_id);
    const auto missing = list({}, {}, {}, u"999"_s);
    // The refusal has text, so an empty m_text would mean no answer rather than a refusal.
    EXPECT_FALSE(m_text.isEmpty()) << "a refusal is read, not taken for a lost answer";
    EXPECT_EQ(missing->status, u"1"_s);
    EXPECT_EQ(missing->error, u"0"_s);
}

TEST_F(DevService, ChannelRightsAndVisits)
{
    login(u"小明"_s);
    const auto save = [this](const QString &ci, const QString &name) {
        TCreateChannelRequest r;
        r.ui_id = kXiaoming;
        r.ci_id = ci;
        r.name = name;
        r.description = u"描述"_s;
        r.tag = u"标签"_s;
        auto resp = std::make_unique<TCreateChannelResponse>();
        CreateChannel(r, *resp, m_text);
        return resp;
    };
    // An empty ci_id creates a channel, which gets a picture served under /pic/.
    const auto created = save({}, u"测试频道"_s);
    ASSERT_EQ(created->status, u"0"_s) << m_text.toStdString();
    EXPECT_TRUE(created->data.ci_image.contains(u"/pic/"_s));
    // The codes are 2 for a name already in use, 5 for channel 5, which is not 小明's, and 3 for an
    // unknown id. Sending the id of 小明's own channel renames it.
    EXPECT_EQ(save({}, u"音乐之声"_s)->error, u"2"_s);
    EXPECT_EQ(save(u"5"_s, u"读书会"_s)->error, u"5"_s);
    EXPECT_EQ(save(u"999"_s, u"没有"_s)->error, u"3"_s);
    EXPECT_EQ(save(created->data.ci_id, u"改名频道"_s)->data.ci_name, u"改名频道"_s);

    const auto remove = [this](const QString &ci) {
        TDeleteChannelRequest r;
        r.ui_id = kXiaoming;
        r.ci_id = ci;
        TDeleteChannelResponse resp;
        DeleteChannel(r, resp, m_text);
        return resp.status + u'/' + resp.error;
    };
    // Channel 1 answers 3. Deleting the new channel a second time answers 2.
    EXPECT_EQ(remove(u"1"_s), u"1/3"_s);
    EXPECT_EQ(remove(created->data.ci_id), u"0/"_s);
    EXPECT_EQ(remove(created->data.ci_id), u"1/2"_s);

    // After the visit is logged, 小明 must be first among channel 4's recent visitors.
    TSaveChannelLogRequest visit;
    visit.ci_id = u"4"_s;
    visit.ui_id = kXiaoming;
    TSaveChannelLogResponse logged;
    SaveChannelLog(visit, logged, m_text);
    TGetChannelRequest one;
    one.ci_id = u"4"_s;
    TGetChannelResponse channel;
    GetChannel(one, channel, m_text);
    ASSERT_EQ(channel.data.size(), 1u);
    ASSERT_FALSE(channel.data[0]->rece_user.empty());
    EXPECT_EQ(channel.data[0]->rece_user[0]->ui_id, kXiaoming);
}

TEST_F(DevService, ProgrammeItemScheduleAndNoteReplies)
{
    TGetItemInfoRequest r;
    TGetItemInfoResponse item;
    // An empty request returns the programme item running now, whose start time is at or before
    // the current time and whose end time is after it.
    GetItemInfo(r, item, m_text);
    ASSERT_EQ(item.status, u"0"_s);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    EXPECT_LE(item.data.if_starttime.toLongLong(), now);
    EXPECT_GT(item.data.if_endtime.toLongLong(), now);
    EXPECT_FALSE(item.data.ii_name.isEmpty());

    TGetChannelProgramResponse schedule;
    GetChannelProgram(schedule, m_text);
    // The schedule has two days of six programmes each, and exactly one programme in all is marked
    // current.
    ASSERT_EQ(schedule.data.size(), 2u);
    int current = 0;
    for (const auto &day : schedule.data) {
        EXPECT_EQ(day->data.size(), 6u);
        for (const auto &p : day->data)
            current += p->current == u"1"_s;
    }
    EXPECT_EQ(current, 1);

    login(u"小明"_s);
    TSendPieceRequest note;
    note.if_id = item.data.if_id;
    note.ui_id = kXiaoming;
    note.content = u"点歌 a=b&c"_s;
    TSendPieceResponse sent;
    SendPiece(note, sent, m_text);
    ASSERT_EQ(sent.status, u"0"_s);
    // Sending the same note with empty content is refused with 2.
    note.content.clear();
    TSendPieceResponse empty;
    SendPiece(note, empty, m_text);
    EXPECT_EQ(empty.error, u"2"_s);
    // The service's own commands reply to the note by its id. The notes listing then shows the
    // content and the reply separated by a tab.
    m_service->command({u"reply-note"_s, sent.data, u"马上安排"_s});
    EXPECT_TRUE(m_service->command({u"notes"_s}).contains(u"点歌 a=b&c\treply: 马上安排"_s));
}

// --- error codes of the remaining operations ---------------------------------------------

struct CodeCase
{
    const char *path;
    const char16_t *form;   // "name=value&..." as the client would fill it
    const char *code;
};

// Each row leaves out or spoils one field of one operation. For example, the first row has no
// ui_id and expects error 0.
const CodeCase kCodeCases[] = {
    {"/attention_add.do", u"ai_id=3", "0"},
    {"/attention_add.do", u"ui_id=2", "1"},
    {"/attention_add.do", u"ui_id=999&ai_id=3", "2"},
    {"/attention_del.do", u"ui_id=2&ai_id=999", "3"},
    {"/follow", u"type=0", "0"},
    {"/follow", u"ui_id=999&type=0", "1"},
    {"/userinfo", u"ri_id=2", "0"},
    {"/userinfo_password.do", u"ui_id=999&password=a&oldpassword=b", "3"},
    {"/userinfo_upd.do", u"nickname=x", "0"},
    {"/userinfo_upd.do", u"ui_id=999", "1"},
    {"/userinfo_upd.do", u"ui_id=2&nickname= ", "3"},
    {"/occasionally_group", u"size=10", "0"},
    {"/occasionally_info", u"ui_id=2", "1"},
    {"/occasionally_group_del.do", u"ui_id=2", "1"},
    {"/occasionally_group_del.do", u"ui_id=2&uo_id=999", "2"},
    {"/occasionally_group_del.do", u"ui_id=3&uo_id=1", "3"},
    {"/occasionally_del.do", u"ui_id=2", "1"},
    {"/occasionally_del.do", u"ui_id=2&oi_id=999", "2"},
    {"/occasionally_del.do", u"ui_id=4&oi_id=1", "3"},
    {"/piece.do", u"ui_id=2&content=x", "0"},
    {"/piece.do", u"if_id=1&content=x", "1"},
    {"/piece.do", u"if_id=1&ui_id=999&content=x", "3"},
    {"/channel.do", u"name=x", "0"},
    {"/channel.do", u"ui_id=2", "1"},
    {"/channel.do", u"ui_id=999&name=x", "4"},
    {"/channel_del.do", u"ci_id=4", "0"},
    {"/channel_del.do", u"ui_id=2", "1"},
    {"/channel_del.do", u"ui_id=2&ci_id=999", "2"},
    {"/message_comment.do", u"mi_id=1&content=x&flag=3", "0"},
    {"/message_comment.do", u"ui_id=2&mi_id=1&content=x", "1"},
    {"/message_comment.do", u"ui_id=2&mi_id=1&flag=3", "2"},
    {"/message_comment.do", u"ui_id=2&content=x&flag=3", "3"},
    {"/message_comment.do", u"ui_id=999&mi_id=1&content=x&flag=3", "4"},
    {"/message_forward.do", u"ui_id=2&mi_id=99999&content=x&flag=3", "5"},
    {"/message_forward.do", u"ui_id=2&mi_id=1&content=赌博网站&flag=3", "6"},
    {"/occasionally.do", u"content=x&accept_name=小红", "0"},
};

TEST_F(DevService, RemainingOperationsAnswerTheirDesignedErrorCodes)
{
    login(u"小明"_s);
    // A row's pairs are split at each & and then at the first =. The table's values therefore
    // contain no &, and "nickname= " sends a single space as the value.
    for (const CodeCase &c : kCodeCases) {
        FormFields form;
        for (const QString &pair : QString::fromUtf16(c.form).split(u'&')) {
            const qsizetype eq = pair.indexOf(u'=');
            form.addAlways(pair.left(eq), pair.mid(eq + 1));
        }
        HttpClient client;
        // Each case gets a new HttpClient and posts the form to the path on the service's base
        // URL.
        const HttpReply reply = client.post(m_service->baseUrl() + QString::fromLatin1(c.path), form);
        const QString body = QString::fromUtf8(reply.body);
        // The body must begin with exactly this text, so status must come before error, and the
        // code must be the one listed in the row.
        EXPECT_TRUE(body.startsWith(u"{\"status\":\"1\",\"error\":\"%1\""_s.arg(QString::fromLatin1(c.code))))
            << c.path << " " << QString::fromUtf16(c.form).toStdString() << " -> " << body.toStdString();
    }
}

// --- files ---------------------------------------------------------------------------------

TEST_F(DevService, PicturesAskedByHostNameAreRedirectedToTheAddress)
{
    login(u"小明"_s);
    const auto posted = post(kXiaoming, u"图"_s, kMessageSendPath, writeFile(pngBytes(300), u"p.png"_s));
    HttpClient byName;
    const HttpReply redirected = byName.get(posted.data.message.mi_image_b);
    EXPECT_EQ(redirected.statusCode, 302);
    const QUrl target(byName.redirectLocation());
    EXPECT_EQ(target.host(), u"127.0.0.1"_s);
    const HttpReply picture = HttpGet(target.toString());
    EXPECT_EQ(picture.statusCode, 200);
    EXPECT_EQ(picture.body, pngBytes(300));
    // A path that climbs out of /pic with .. answers 404.
    EXPECT_EQ(HttpGet(m_service->baseUrl() + u"/pic/../velmor.db"_s).statusCode, 404);
}

TEST_F(DevService, LevelBadgesArePictures)
{
    // Both badge name forms must be served as PNG data.
    for (const QString &path : {u"/userlevel/t_2.png"_s, u"/userlevel/12.png"_s}) {
        const HttpReply badge = HttpGet(m_service->baseUrl() + path);
        EXPECT_EQ(badge.statusCode, 200) << path.toStdString();
        EXPECT_TRUE(badge.body.startsWith("\x89PNG")) << path.toStdString();
    }
}

// One raw HTTP exchange, to see headers and partial answers.
QByteArray rawHttp(quint16 port, const QByteArray &request)
{
    // Reads until two seconds pass with nothing new. A failed connection therefore returns empty
    // or partial text, which the checks then reject.
    QTcpSocket s;
    s.connectToHost(u"127.0.0.1"_s, port);
    s.waitForConnected(3000);
    s.write(request);
    QByteArray answer;
    while (s.waitForReadyRead(2000))
        answer += s.readAll();
    return answer;
}

// The tag is strong (it changes with the bytes), so a resuming client may trust a range
// answered under it; a range asked with another file's tag gets the whole new file.
TEST_F(DevService, UpdateFilesCarryAStrongETagAndServeRangesOnlyForTheSameFile)
{
    QFile file(m_service->dataDir() + u"/update/VelmorFm.zip"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is "0123456789" ten times over, which is 100 bytes.
    const QByteArray content = QByteArray("0123456789").repeated(10);
    file.write(content);
    file.close();

    const QByteArray head = rawHttp(m_service->port(), "HEAD /update/VelmorFm.zip HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const qsizetype at = head.indexOf("ETag: \"");
    ASSERT_GE(at, 0) << head.toStdString();
    // at + 6 skips the six characters of "ETag: " but keeps the quotes, and the tag runs up to the
    // carriage return. For example, ETag: "abc" gives "abc" in quotes.
    const QByteArray etag = head.mid(at + 6, head.indexOf('\r', at) - at - 6);
    // A HEAD answer has headers but no body.
    EXPECT_FALSE(head.contains("0123456789"));
    const QByteArray range = rawHttp(m_service->port(), "GET /update/VelmorFm.zip HTTP/1.1\r\nHost: x\r\nRange: bytes=95-99\r\n"
                                                        "If-Range: " + etag + "\r\nConnection: close\r\n\r\n");
    // Bytes 95 to 99 are the last five of 100. Since 95 mod 10 is 5, they read "56789".
    EXPECT_TRUE(range.startsWith("HTTP/1.1 206")) << range.toStdString();
    EXPECT_TRUE(range.contains("Content-Range: bytes 95-99/100"));
    EXPECT_TRUE(range.endsWith("\r\n\r\n56789")) << range.toStdString();
    const QByteArray changed = rawHttp(m_service->port(), "GET /update/VelmorFm.zip HTTP/1.1\r\nHost: x\r\nRange: bytes=95-99\r\n"
                                                          "If-Range: \"another\"\r\nConnection: close\r\n\r\n");
    // With a tag that does not match, the range is ignored and all 100 bytes come back with status
    // 200.
    EXPECT_TRUE(changed.startsWith("HTTP/1.1 200")) << changed.toStdString();
    EXPECT_TRUE(changed.endsWith("\r\n\r\n" + content));
    // The update folder also serves UpdateInfo2.xml, whose body holds an <update> element.
    EXPECT_TRUE(HttpGet(m_service->baseUrl() + u"/update/UpdateInfo2.xml"_s).body.contains("<update>"));
}

} // namespace
