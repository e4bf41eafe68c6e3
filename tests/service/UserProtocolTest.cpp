// UserProtocol on the wire and in its answers, against a loopback server.

#include "ServiceAnswers.h"
#include "ServiceTestFixture.h"
#include "UserProtocol.h"
#include "uKwoThreadObj.h"
#include "TestEnv.h"

#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <thread>

using namespace velmor;
using namespace velmor::test;
using namespace Qt::StringLiterals;

namespace {

// Holds what form encoding and multipart must carry untouched: the separators & and =, a space, a
// percent sign, CJK text, and an emoji outside the basic plane.
const QString kTyped = u"a&b=c 100% 中文 😀"_s;

// One operation as it must appear on the wire. call gets paths of two real files. path includes
// the base prefix the fixture gave the expected service. fields lists names and values in the
// expected sending order.
struct WireCase
{
    const char *name;
    std::function<void(const QString &picture, const QString &voice)> call;
    QByteArray path;
    bool multipart;
    QList<QPair<QString, QString>> fields;
};

std::ostream &operator<<(std::ostream &os, const WireCase &c) { return os << c.name; }

class UserWireTest : public ServiceTest, public ::testing::WithParamInterface<WireCase>
{
};

// Every case gets the same canned answer. Only the request is checked: its method, its path (which
// shows the base reached), whether it was multipart, and its fields in order.
TEST_P(UserWireTest, SendsTheDesignedFieldsAndValuesInOrderToItsBase)
{
    answer(R"({"status":0,"error":"","data":""})");
    // The fixture writes both files into its temporary folder before each call, so file parts have
    // real content to send.
    GetParam().call(makeFile(u"face.jpg"_s), makeFile(u"hello.mp3"_s));
    const RecordedRequest r = server.lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path(), GetParam().path);
    EXPECT_EQ(sentMultipart(), GetParam().multipart);
    EXPECT_EQ(sentFields(), GetParam().fields);
}

// Runs one operation with a fresh response and swallows ServiceError. Whether the canned answer
// suits this operation's decoder does not matter here; only the request sent is looked at.
template <class Req, class Resp>
void run(void (*op)(const Req &, Resp &, QString &), const Req &req)
{
    Resp resp;
    QString text;
    try {
        op(req, resp, text);
    } catch (const ServiceError &) {
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, UserWireTest,
    ::testing::Values(
        WireCase{"UserRegister", [](auto, auto) {
                     // The expected order puts flag before password. Field order comes from the
                     // operation itself, not from the order the request members are set.
                     TUserRegisterRequest q;
                     q.email = u"a@b.c"_s; q.nickname = kTyped; q.password = u"p&w"_s; q.flag = u"3"_s;
                     run(UserRegister, q);
                 }, "/userwrite/reg.do", true,
                 {{u"email"_s, u"a@b.c"_s}, {u"nickname"_s, kTyped}, {u"flag"_s, u"3"_s}, {u"password"_s, u"p&w"_s}}},
        WireCase{"UserLogin", [](auto, auto) {
                     TUserLoginRequest q;
                     q.loginname = u"a@b.c"_s; q.password = u"pw"_s;
                     run(UserLogin, q);
                 }, "/userread/login", true, {{u"loginname"_s, u"a@b.c"_s}, {u"password"_s, u"pw"_s}}},
        WireCase{"SendHeartbeatOnlyFilledFields", [](auto, auto) {
                     // SendHeartbeat takes no response object. Members left empty (lat, lng, ip,
                     // no) must not be sent at all. Compare the next case, where all six go out in
                     // a fixed order.
                     THeartbeatRequest q;
                     q.ui_id = u"7"_s; q.flag = u"3"_s;
                     QString text;
                     SendHeartbeat(q, text);
                 }, "/userwrite/user_log.do", false, {{u"ui_id"_s, u"7"_s}, {u"flag"_s, u"3"_s}}},
        WireCase{"SendHeartbeatAll", [](auto, auto) {
                     THeartbeatRequest q;
                     q.ui_id = u"7"_s; q.flag = u"3"_s; q.lat = u"1"_s; q.lng = u"2"_s; q.ip = u"h"_s; q.no = u"9"_s;
                     QString text;
                     SendHeartbeat(q, text);
                 }, "/userwrite/user_log.do", false,
                 {{u"ui_id"_s, u"7"_s}, {u"flag"_s, u"3"_s}, {u"lat"_s, u"1"_s}, {u"lng"_s, u"2"_s}, {u"ip"_s, u"h"_s},
                  {u"no"_s, u"9"_s}}},
        WireCase{"GetUserInfo", [](auto, auto) {
                     TUserInfoRequest q;
                     q.ui_id = u"7"_s; q.ri_id = u"8"_s;
                     run(GetUserInfo, q);
                 }, "/userread/userinfo", false, {{u"ui_id"_s, u"7"_s}, {u"ri_id"_s, u"8"_s}}},
        WireCase{"LoadUserInfo", [](auto, auto) {
                     TLoadUserInfoRequest q;
                     q.ui_id = u"7"_s; q.lu_id = u"8"_s; q.type = u"1"_s; q.size = u"15"_s; q.page = u"1"_s;
                     run(LoadUserInfo, q);
                 }, "/userread/follow", false,
                 {{u"ui_id"_s, u"7"_s}, {u"lu_id"_s, u"8"_s}, {u"type"_s, u"1"_s}, {u"size"_s, u"15"_s}, {u"page"_s, u"1"_s}}},
        WireCase{"AttentionUser", [](auto, auto) {
                     TAttentionUserRequest q;
                     q.ui_id = u"7"_s; q.ai_id = u"8"_s; q.name = kTyped;
                     run(AttentionUser, q);
                 }, "/userwrite/attention_add.do", false, {{u"ui_id"_s, u"7"_s}, {u"ai_id"_s, u"8"_s}, {u"name"_s, kTyped}}},
        WireCase{"CancelAttentionUser", [](auto, auto) {
                     TCancelAttentionUserRequest q;
                     q.ui_id = u"7"_s; q.ai_id = u"8"_s;
                     run(CancelAttentionUser, q);
                 }, "/userwrite/attention_del.do", false, {{u"ui_id"_s, u"7"_s}, {u"ai_id"_s, u"8"_s}}},
        WireCase{"ModifyUserInfoAlwaysSendsDiscription", [](auto, auto) {
                     // Description is left empty, yet "discription" must still be sent, spelled
                     // this way and placed last. The empty avatar and sign are left out.
                     TModifyUserInfoRequest q;
                     q.ui_id = u"7"_s; q.sex = u"1"_s; q.nickname = kTyped; q.birthday = u"1990-01-02"_s;
                     run(ModifyUserInfo, q);
                 }, "/userwrite/userinfo_upd.do", true,
                 {{u"ui_id"_s, u"7"_s}, {u"sex"_s, u"1"_s}, {u"nickname"_s, kTyped}, {u"birthday"_s, u"1990-01-02"_s},
                  {u"discription"_s, u""_s}}},
        WireCase{"ModifyUserInfoWithAvatarAndSign", [](const QString &picture, auto) {
                     // The avatar holds a file path and must go as a file part named after the
                     // file. The sign goes in before "discription".
                     TModifyUserInfoRequest q;
                     q.ui_id = u"7"_s; q.avatar = picture; q.sex = u"1"_s; q.nickname = u"n"_s;
                     q.birthday = u"b"_s; q.description = u"d"_s; q.sign = u"s"_s;
                     run(ModifyUserInfo, q);
                 }, "/userwrite/userinfo_upd.do", true,
                 {{u"ui_id"_s, u"7"_s}, {u"avatar"_s, u"@face.jpg"_s}, {u"sex"_s, u"1"_s}, {u"nickname"_s, u"n"_s},
                  {u"birthday"_s, u"b"_s}, {u"sign"_s, u"s"_s}, {u"discription"_s, u"d"_s}}},
        WireCase{"ModifyUserPassword", [](auto, auto) {
                     // The new password holds & and =, which a form body would misread unless they
                     // are encoded.
                     TModifyUserPasswordRequest q;
                     q.ui_id = u"7"_s; q.password = u"new&=pw"_s; q.oldpassword = u"old"_s;
                     run(ModifyUserPassword, q);
                 }, "/password/userinfo_password.do", false,
                 {{u"ui_id"_s, u"7"_s}, {u"password"_s, u"new&=pw"_s}, {u"oldpassword"_s, u"old"_s}}},
        WireCase{"SendMessageWithFiles", [](const QString &picture, const QString &voice) {
                     // Image and voice paths become file parts. accept_name must come right after
                     // flag, and latlng and duration after the files.
                     TSendMessageRequest q;
                     q.ui_id = u"7"_s; q.content = kTyped; q.flag = u"3"_s; q.image = picture; q.voice = voice;
                     q.latlng = u"1,2"_s; q.duration = u"5"_s; q.accept_name = u"小红"_s;
                     run(SendMessage, q);
                 }, "/userwrite/occasionally.do", true,
                 {{u"ui_id"_s, u"7"_s}, {u"content"_s, kTyped}, {u"flag"_s, u"3"_s}, {u"accept_name"_s, u"小红"_s},
                  {u"image"_s, u"@face.jpg"_s}, {u"voice"_s, u"@hello.mp3"_s}, {u"latlng"_s, u"1,2"_s},
                  {u"duration"_s, u"5"_s}}},
        WireCase{"SendMessageWithoutFiles", [](const QString &picture, auto) {
                     // The image path names no file. The expected fields show it is dropped rather
                     // than failing the call, and the empty latlng and duration are left out too.
                     TSendMessageRequest q;
                     q.ui_id = u"7"_s; q.content = u"hi"_s; q.flag = u"3"_s; q.image = picture + u".gone"_s;
                     q.accept_name = u"x"_s;
                     run(SendMessage, q);
                 }, "/userwrite/occasionally.do", true,
                 {{u"ui_id"_s, u"7"_s}, {u"content"_s, u"hi"_s}, {u"flag"_s, u"3"_s}, {u"accept_name"_s, u"x"_s}}},
        WireCase{"GetMessageGroup", [](auto, auto) {
                     TGetMessageGroupRequest q;
                     q.ui_id = u"7"_s; q.size = u"15"_s; q.page = u"2"_s;
                     run(GetMessageGroup, q);
                 }, "/userread/occasionally_group", false, {{u"ui_id"_s, u"7"_s}, {u"size"_s, u"15"_s}, {u"page"_s, u"2"_s}}},
        WireCase{"GetMessage", [](auto, auto) {
                     TGetMessageRequest q;
                     q.ui_id = u"7"_s; q.uo_id = u"9"_s; q.size = u"15"_s; q.page = u"1"_s;
                     run(GetMessage, q);
                 }, "/userread/occasionally_info", false,
                 {{u"ui_id"_s, u"7"_s}, {u"uo_id"_s, u"9"_s}, {u"size"_s, u"15"_s}, {u"page"_s, u"1"_s}}},
        WireCase{"DeleteMessageGroup", [](auto, auto) {
                     TDeleteMessageGroupRequest q;
                     q.ui_id = u"7"_s; q.uo_id = u"9"_s;
                     run(DeleteMessageGroup, q);
                 }, "/userwrite/occasionally_group_del.do", false, {{u"ui_id"_s, u"7"_s}, {u"uo_id"_s, u"9"_s}}},
        WireCase{"DeleteOccasionally", [](auto, auto) {
                     TDeleteOccasionallyRequest q;
                     q.ui_id = u"7"_s; q.oi_id = u"11"_s;
                     run(DeleteOccasionally, q);
                 }, "/userwrite/occasionally_del.do", false, {{u"ui_id"_s, u"7"_s}, {u"oi_id"_s, u"11"_s}}}),
    [](const auto &info) { return std::string(info.param.name); });

using UserProtocolTest = ServiceTest;

TEST_F(UserProtocolTest, TypedTextAndSecretsArriveIntact)
{
    // A failure status is answered here. The checks below only read what was sent.
    answer(R"({"status":1,"error":"0","data":""})");
    TUserRegisterRequest reg;
    reg.email = u"ming+fm@example.com"_s;
    reg.nickname = kTyped;
    reg.password = u"p&ss=w%rd"_s;
    reg.flag = u"3"_s;
    TUserRegisterResponse regResp;
    QString text;
    UserRegister(reg, regResp, text);
    const RecordedRequest r = server.lastRequest();
    // Parts arrive as email, nickname, flag, password. Index 2 is the flag and is not checked.
    const auto parts = parseMultipart(r.header("Content-Type"), r.body);
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(QString::fromUtf8(parts[0].data), reg.email);
    EXPECT_EQ(QString::fromUtf8(parts[1].data), kTyped);
    EXPECT_EQ(QString::fromUtf8(parts[3].data), reg.password);

    TModifyUserPasswordRequest pw;
    pw.ui_id = u"7"_s;
    pw.password = u"n&ew=1"_s;
    pw.oldpassword = u"o%ld"_s;
    TModifyUserPasswordResponse pwResp;
    ModifyUserPassword(pw, pwResp, text);
    const QByteArray body = server.lastRequest().body;
    // formValue decodes the form field back. Exactly three names means nothing but ui_id, password
    // and oldpassword went out.
    EXPECT_EQ(formValue(body, u"password"_s), pw.password);
    EXPECT_EQ(formValue(body, u"oldpassword"_s), pw.oldpassword);
    EXPECT_EQ(formNames(body).size(), 3);
}

TEST_F(UserProtocolTest, ProfileAsksForUtf8)
{
    answer(R"({"status":1,"error":"1"})");
    TUserInfoRequest q;
    q.ui_id = u"7"_s;
    TUserInfoResponse resp;
    QString text;
    GetUserInfo(q, resp, text);
    EXPECT_EQ(server.lastRequest().header("Accept-Charset"), "UTF-8");
}

// ---- Reading answers ----

QByteArray loginAnswer(const QByteArray &status, const QByteArray &sign)
{
    // A 20-digit id, beyond the 64-bit range. The user object's closing brace is chopped so the
    // counters join the same object. An empty sign leaves ui_sign out entirely.
    QByteArray data = userJson("12345678901234567890", sign);
    data.chop(1);
    data += R"(,"uc_attention":1,"uc_fans":22,"uc_coll_message":3,"uc_send_message":4,"uc_channel":5,)"
            R"("uc_new_at":6,"uc_new_comment":7,"uc_new_occasionally":8,"uc_new_fans":9})";
    return R"({"status":)" + status + R"(,"error":"","data":)" + data + "}";
}

struct LoginCase
{
    const char *name;
    QByteArray body;
    int httpStatus;
    bool answered;       // body text not empty
    QString nickname;    // what the payload got
    QString city;
    QString fans;
};

std::ostream &operator<<(std::ostream &os, const LoginCase &c) { return os << c.name; }

class LoginDecodeTest : public ServiceTest, public ::testing::WithParamInterface<LoginCase>
{
};

// UserLogin is called outside any try, so these cases expect failure to show as an empty text, not
// a throw. A non-empty text must be the body exactly.
TEST_P(LoginDecodeTest, ReadsByTheRules)
{
    const LoginCase &c = GetParam();
    answer(c.body, c.httpStatus);
    TUserLoginRequest q;
    q.loginname = u"a"_s;
    TUserLoginResponse resp;
    QString text;
    UserLogin(q, resp, text);
    EXPECT_EQ(!text.isEmpty(), c.answered);
    if (c.answered) {
        EXPECT_EQ(text, QString::fromUtf8(c.body));
    }
    EXPECT_EQ(resp.data.ui_nickname, c.nickname);
    EXPECT_EQ(resp.data.ui_sign.city, c.city);
    EXPECT_EQ(resp.data.uc_fans, c.fans);
}

const QByteArray kSign = R"({"city":"杭州","province":"浙江"})";

// String status "0" reads like 0, and a non-numeric status counts as zero too. Status 1 leaves the
// payload unread. An empty sign object still lets the counters after it be read. A missing sign
// fails, but the nickname read before it is kept and the counters are not. Markup, an empty body,
// HTTP 500 or a missing status or error give nothing.
INSTANTIATE_TEST_SUITE_P(
    Answers, LoginDecodeTest,
    ::testing::Values(
        LoginCase{"NumericStatus", loginAnswer("0", kSign), 200, true, u"小明"_s, u"杭州"_s, u"22"_s},
        LoginCase{"TextStatus", loginAnswer("\"0\"", kSign), 200, true, u"小明"_s, u"杭州"_s, u"22"_s},
        LoginCase{"NonNumericStatusCountsAsZero", loginAnswer("\"abc\"", kSign), 200, true, u"小明"_s, u"杭州"_s,
                  u"22"_s},
        LoginCase{"FailureStatusLeavesPayload", loginAnswer("1", kSign), 200, true, {}, {}, {}},
        LoginCase{"EmptySignStillReadsCounters", loginAnswer("0", "{}"), 200, true, u"小明"_s, {}, u"22"_s},
        LoginCase{"MissingSignFailsButKeepsWhatWasRead", loginAnswer("0", {}), 200, false, u"小明"_s, {}, {}},
        LoginCase{"HtmlPage", "<html><body>502 Bad Gateway</body></html>", 200, false, {}, {}, {}},
        LoginCase{"EmptyBody", "", 200, false, {}, {}, {}},
        LoginCase{"HttpError", loginAnswer("0", kSign), 500, false, {}, {}, {}},
        LoginCase{"MissingError", R"({"status":0,"data":{}})", 200, false, {}, {}, {}},
        LoginCase{"MissingStatus", R"({"error":"","data":{}})", 200, false, {}, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Large ids and millisecond times stay exact as digit text. In the failure answer, the numeric
// error -1 is read as the text "-1".
TEST_F(UserProtocolTest, LoginKeepsBigNumbersExactAndCodes)
{
    answer(loginAnswer("0", kSign));
    TUserLoginResponse resp;
    QString text;
    UserLogin(TUserLoginRequest(), resp, text);
    EXPECT_EQ(resp.data.ui_id, u"12345678901234567890"_s);
    EXPECT_EQ(resp.data.ui_createtime, u"1700000000123"_s);
    EXPECT_EQ(resp.data.uc_new_fans, u"9"_s);
    EXPECT_EQ(resp.data.ui_sign.province, u"浙江"_s);

    answer(R"({"status":1,"error":-1})");
    TUserLoginResponse failed;
    UserLogin(TUserLoginRequest(), failed, text);
    EXPECT_EQ(failed.status, u"1"_s);
    EXPECT_EQ(failed.error, u"-1"_s);
}

// The user's own broker passcode; a service that issues none leaves it empty and the answer
// is still whole.
TEST_F(UserProtocolTest, LoginReadsThePushTokenWhenTheAnswerCarriesOne)
{
    QByteArray withToken = loginAnswer("0", kSign);
    // Inserting two characters before the end puts the member ahead of the closing braces of data
    // and of the root. The token therefore sits inside data.
    withToken.insert(withToken.size() - 2, R"(,"push_token":"9b1f0c2e")");
    answer(withToken);
    TUserLoginResponse resp;
    QString text;
    UserLogin(TUserLoginRequest(), resp, text);
    EXPECT_EQ(resp.data.push_token, u"9b1f0c2e"_s) << text.toStdString();
    EXPECT_EQ(resp.data.uc_new_fans, u"9"_s);

    answer(loginAnswer("0", kSign));
    TUserLoginResponse without;
    UserLogin(TUserLoginRequest(), without, text);
    EXPECT_FALSE(text.isEmpty()) << "an answer without a token is not a failure";
    EXPECT_TRUE(without.data.push_token.isEmpty());
    EXPECT_EQ(without.data.uc_new_fans, u"9"_s);
}

TEST_F(UserProtocolTest, RegistrationKeepsSignAsText)
{
    // Here ui_sign arrives as a JSON string. Registration keeps it as plain text, where login
    // reads it as an object with city and province.
    QByteArray data = userJson("5", R"("杭州 浙江")");
    data.chop(1);
    data += R"(,"uc_attention":0,"uc_fans":0,"uc_coll_message":0,"uc_send_message":0,"uc_channel":0,)"
            R"("uc_new_at":0,"uc_new_comment":0,"uc_new_occasionally":0,"uc_new_fans":1})";
    answer(R"({"status":"0","error":"","data":)" + data + "}");
    TUserRegisterResponse resp;
    QString text;
    UserRegister(TUserRegisterRequest(), resp, text);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(resp.data.ui_sign, u"杭州 浙江"_s);
    EXPECT_EQ(resp.data.uc_new_fans, u"1"_s);
}

QByteArray profileAnswer(const QByteArray &status, const QByteArray &sign)
{
    // The data object wraps three objects: info, count and attention.
    return R"({"status":)" + status + R"(,"error":"","data":{"info":)" + userJson("7", sign) +
           R"(,"count":{"uc_attention":1,"uc_fans":2,"uc_coll_message":3,"uc_send_message":4,"uc_channel":5},)"
           R"("attention":{"ua_id":77,"ua_createtime":1700000000000,"ua_type":1,"ua_name":"老朋友"}}})";
}

TEST_F(UserProtocolTest, ProfileReadsThreeObjectsAndTreatsNonNumericStatusAsFailure)
{
    answer(profileAnswer("0", kSign));
    TUserInfoResponse resp;
    QString text;
    GetUserInfo(TUserInfoRequest(), resp, text);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(resp.data.ui_sign.city, u"杭州"_s);
    EXPECT_EQ(resp.count.uc_channel, u"5"_s);
    EXPECT_EQ(resp.attention.ua_name, u"老朋友"_s);

    // Unlike login, a non-numeric status counts as failure here. The body still comes back as text
    // and the status is kept as "abc", but data is not read.
    answer(profileAnswer("\"abc\"", kSign));
    TUserInfoResponse odd;
    GetUserInfo(TUserInfoRequest(), odd, text);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(odd.status, u"abc"_s);
    EXPECT_TRUE(odd.data.ui_id.isEmpty());

    // Here the sign is required.
    answer(profileAnswer("0", "{}"));
    TUserInfoResponse noSign;
    GetUserInfo(TUserInfoRequest(), noSign, text);
    // An empty sign object fails this call. ui_type sits before ui_sign in the answer and is still
    // read.
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(noSign.data.ui_type, u"0"_s);
}

TEST_F(UserProtocolTest, FollowListAcceptsEmptySignsAndKeepsTheBody)
{
    // Cutting off the envelope's prefix leaves the data object plus the root's closing brace. The
    // chop removes that brace so the object can serve as a list element.
    const QByteArray item1 = profileAnswer("0", "{}").mid(QByteArray(R"({"status":0,"error":"","data":)").size());
    QByteArray element = item1;
    element.chop(1);
    answer(R"({"status":0,"error":"","data":[)" + element + "," + element + "]}");
    TLoadUserInfoResponse resp;
    QString text;
    LoadUserInfo(TLoadUserInfoRequest(), resp, text);
    ASSERT_FALSE(text.isEmpty());
    // BodyText must equal the returned text on success. The failure case below shows it still
    // holds the raw body when the text comes back empty.
    EXPECT_EQ(resp.BodyText, text);
    ASSERT_EQ(resp.data.size(), 2u);
    // List elements are held through pointers, one per array entry, in array order.
    EXPECT_EQ(resp.data[1]->attention.ua_id, u"77"_s);
    EXPECT_TRUE(resp.data[0]->info.ui_sign.city.isEmpty());

    answer("<html>oops</html>");
    TLoadUserInfoResponse bad;
    LoadUserInfo(TLoadUserInfoRequest(), bad, text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(bad.BodyText, u"<html>oops</html>"_s);
}

TEST_F(UserProtocolTest, ConversationListsFollowTheirStatusRules)
{
    const QByteArray group =
        R"({"uo_id":9,"uo_updatetime":1700000000999,"uo_count":3,"uo_othercount":1,"uo_content":"在吗","ui_id":8,"ui_avatar":"a","ui_nickname":"小红"})";
    // With status 1 no group is read, though the array is full. BodyText still matches what the
    // call returned.
    answer(R"({"status":1,"error":"2","data":[)" + group + "]}");
    TGetMessageGroupResponse refused;
    QString text;
    GetMessageGroup(TGetMessageGroupRequest(), refused, text);
    EXPECT_EQ(refused.BodyText, text);
    EXPECT_TRUE(refused.data.empty());

    answer(R"({"status":0,"error":"","data":[)" + group + "," + group + "]}");
    TGetMessageGroupResponse groups;
    GetMessageGroup(TGetMessageGroupRequest(), groups, text);
    ASSERT_EQ(groups.data.size(), 2u);
    EXPECT_EQ(groups.data[0]->uo_updatetime, u"1700000000999"_s);
    EXPECT_EQ(groups.data[0]->ui_nickname, u"小红"_s);

    const QByteArray message =
        R"({"oi_id":1,"oi_createtime":2,"oi_content":"你好","oi_image":"","oi_image_s":"","oi_image_m":"",)"
        R"("oi_duration":"","oi_voice":"","oi_gis":"somewhere","oi_map":"map","oi_content_blag":"",)"
        R"("oi_latlng":"","oi_flag":3,"uo_id":9,"ui_id":8,"ui_avatar":"","ui_nickname":"小红"})";
    // Read whatever the status; the place members are left out.
    answer(R"({"status":1,"error":"","data":[)" + message + "]}");
    TGetMessageResponse messages;
    GetMessage(TGetMessageRequest(), messages, text);
    ASSERT_EQ(messages.data.size(), 1u);
    EXPECT_EQ(messages.data[0]->oi_content, u"你好"_s);
    EXPECT_TRUE(messages.data[0]->oi_gis.isEmpty());
    EXPECT_TRUE(messages.data[0]->oi_map.isEmpty());

    // An empty list is still an answer, so the text must not come back empty.
    answer(R"({"status":1,"error":"","data":[]})");
    TGetMessageResponse none;
    GetMessage(TGetMessageRequest(), none, text);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(none.data.empty());
}

TEST_F(UserProtocolTest, ProfileChangeReadsDataWhateverTheStatus)
{
    // An answer without data fails and returns empty text, but the error already read stays in the
    // response.
    answer(R"({"status":1,"error":"2"})");
    TModifyUserInfoResponse noData;
    QString text;
    ModifyUserInfo(TModifyUserInfoRequest(), noData, text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(noData.error, u"2"_s);

    // With data present, the profile is read even though its sign object is empty.
    answer(R"({"status":0,"error":"","data":)" + userJson("7", "{}") + "}");
    TModifyUserInfoResponse changed;
    ModifyUserInfo(TModifyUserInfoRequest(), changed, text);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(changed.data.ui_description, u"爱听广播"_s);
}

TEST_F(UserProtocolTest, FollowAndPasswordLetFailuresPass)
{
    // For these calls data is a plain string, kept as text.
    answer(R"({"status":0,"error":"","data":"ok"})");
    TAttentionUserResponse ok;
    QString text;
    AttentionUser(TAttentionUserRequest(), ok, text);
    EXPECT_EQ(ok.status, u"0"_s);
    EXPECT_EQ(ok.data, u"ok"_s);

    // An HTTP error does not throw here. The text holds the error body and no status is read.
    answer("Internal failure in follow", 500);
    TCancelAttentionUserResponse httpError;
    CancelAttentionUser(TCancelAttentionUserRequest(), httpError, text);
    EXPECT_EQ(text, u"Internal failure in follow"_s);
    EXPECT_TRUE(httpError.status.isEmpty());

    answer("<html>not json</html>");
    TModifyUserPasswordResponse notJson;
    // A body that is not JSON throws ServiceError instead of returning empty text.
    EXPECT_THROW(ModifyUserPassword(TModifyUserPasswordRequest(), notJson, text), ServiceError);

    answer(R"({"status":0,"error":""})");
    TAttentionUserResponse missing;
    // Missing data throws, and the status read before it remains set.
    EXPECT_THROW(AttentionUser(TAttentionUserRequest(), missing, text), ServiceError);
    EXPECT_EQ(missing.status, u"0"_s);

    // Points the write base at loopback port 1, where the test expects the connection to fail and
    // the call to throw.
    AppSettings s = AppSettings::get();
    s.UserWriteHost = u"http://127.0.0.1:1"_s;
    AppSettings::set(s);
    TAttentionUserResponse refused;
    EXPECT_THROW(AttentionUser(TAttentionUserRequest(), refused, text), ServiceError);
}

// The worker side of the three: a failure still hands an answer back, or the window's
// button would stay busy for ever.
TEST_F(UserProtocolTest, WorkerTurnsAPassedFailureIntoNoAnswer)
{
    // The worker owns the request and the response. Catching ServiceError and clearing the text
    // leaves CompleteResponse an empty text. The test then expects kStatusNoAnswer, kNoAnswerText
    // and the request's id on the response.
    answer("<html>not json</html>");
    TKwoTimer kwotmrGZLinkman;
    int deliveries = 0;
    QString status, body, id;
    auto *request = new TAttentionUserRequest;
    request->RequestID = u"r1"_s;
    StartWorker(request, [&](TRecord *obj) {
        std::unique_ptr<TAttentionUserRequest> req(static_cast<TAttentionUserRequest *>(obj));
        auto *resp = new TAttentionUserResponse;
        QString text;
        try {
            AttentionUser(*req, *resp, text);
        } catch (const ServiceError &) {
            text.clear();
        }
        CompleteResponse(*req, *resp, text);
        // The timer hands the response to the callback, which takes ownership through unique_ptr
        // and deletes it after copying the three fields.
        kwotmrGZLinkman.Start(resp, 1, [&](TRecord *answerObj) {
            std::unique_ptr<TAttentionUserResponse> r(static_cast<TAttentionUserResponse *>(answerObj));
            ++deliveries;
            status = r->status;
            body = r->BodyText;
            id = r->RequestID;
        });
    });
    ASSERT_TRUE(waitUntil([&] { return deliveries == 1; }));
    EXPECT_EQ(status, kStatusNoAnswer);
    EXPECT_EQ(body, kNoAnswerText);
    EXPECT_EQ(id, u"r1"_s);
    // Waiting for the count to reach zero shows the worker ended after delivering, with nothing
    // left running.
    EXPECT_TRUE(waitUntil([] { return RunningWorkerCount() == 0; }));
}

TEST_F(UserProtocolTest, SilentServerGivesNoAnswerAfterTheReadTimeout)
{
    // With hold set, the server takes the request but does not answer until release(). The read
    // timeout of 300 ms, restored in TearDown, is what ends the call.
    CannedReply held = CannedReply::json("{}");
    held.hold = true;
    server.setReply(held);
    HttpClient::setDefaultReadTimeout(300);
    TUserInfoRequest q;
    q.RequestID = u"t1"_s;
    TUserInfoResponse resp;
    QString text;
    QElapsedTimer clock;
    clock.start();
    GetUserInfo(q, resp, text);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(text.isEmpty());
    // An empty text is turned into the no-answer status by CompleteResponse, with the timeout text
    // as body.
    CompleteResponse(q, resp, text);
    EXPECT_EQ(resp.status, kStatusNoAnswer);
    EXPECT_EQ(resp.BodyText, u"处理超时。"_s);
    // Lets the server finish the held connection before the fixture is torn down.
    server.release();
}

// A login aborted while the server holds its answer: the call returns at once with no
// body, and its answer reaches the window with an id the window no longer waits for.
TEST_F(UserProtocolTest, AbortedLoginReturnsAtOnceAndItsAnswerIsStale)
{
    CannedReply held = CannedReply::json(loginAnswer("0", kSign));
    held.hold = true;
    server.setReply(held);

    QObject window;
    TKwoTimer *timer = NewKwoTimer(&window);
    // The id this window waits for. Clearing it after the abort makes any answer carrying it count
    // as stale.
    QString waitingFor = u"5f0c6a1e2b3d4c5e6f708192a3b4c5d6"_s;
    std::atomic<qint64> returnedAtMs{0};
    QElapsedTimer clock;
    clock.start();
    int stale = 0, shown = 0;

    auto *request = new TUserLoginRequest;
    request->RequestID = waitingFor;
    request->loginname = u"a@b.c"_s;
    StartWorker(request, [&, timer](TRecord *obj) {
        std::unique_ptr<TUserLoginRequest> req(static_cast<TUserLoginRequest *>(obj));
        auto *resp = new TUserLoginResponse;
        QString text;
        UserLogin(*req, *resp, text);
        returnedAtMs = clock.elapsed();
        CompleteResponse(*req, *resp, text);
        timer->Start(resp, 1, [&](TRecord *answerObj) {
            std::unique_ptr<TUserLoginResponse> r(static_cast<TUserLoginResponse *>(answerObj));
            (r->RequestID == waitingFor ? shown : stale)++;
        });
    });

    // Waits until the server holds the request and the id is registered, so the abort reaches a
    // live call rather than one not yet started.
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(waitUntil([&] { return NetRequests().IsRegistered(waitingFor); }));
    const qint64 abortedAt = clock.elapsed();
    NetRequests().AbortNetRequest(waitingFor);
    waitingFor.clear();  // the window forgets the id it aborted

    ASSERT_TRUE(waitUntil([&] { return stale + shown > 0; }));
    // The call must return within 200 ms of the abort, well before the held answer would come.
    EXPECT_LT(returnedAtMs.load() - abortedAt, 200);
    EXPECT_EQ(stale, 1);
    EXPECT_EQ(shown, 0);
    server.release();
    // Releasing the held reply and waiting for no running worker shows the aborted call left
    // nothing behind.
    EXPECT_TRUE(waitUntil([] { return RunningWorkerCount() == 0; }));
}

TEST(DecodeMessageTest, DecodesAPushedMessageOrThrows)
{
    // Pushed messages carry ids and flags as strings but the time as a number. Both are expected
    // to come back as text.
    const QString pushed = uR"({"oi_id":"31","oi_createtime":1733990400123,"oi_content":"晚上好 & 再见","oi_image":"",
        "oi_image_s":"","oi_image_m":"","oi_duration":"","oi_voice":"","oi_gis":"","oi_map":"",
        "oi_content_blag":"","oi_latlng":"","oi_flag":"3","uo_id":"9","ui_id":"8","ui_avatar":"a",
        "ui_nickname":"小红"})"_s;
    TSendMessageData data;
    DecodeMessage(pushed, data);
    EXPECT_EQ(data.oi_createtime, u"1733990400123"_s);
    EXPECT_EQ(data.oi_content, u"晚上好 & 再见"_s);
    EXPECT_EQ(data.ui_nickname, u"小红"_s);

    TSendMessageData partial;
    // A partial object throws ServiceError, and the members read before the failure stay in the
    // data.
    EXPECT_THROW(DecodeMessage(u"{\"oi_id\":\"1\",\"oi_createtime\":\"2\"}"_s, partial), ServiceError);
    EXPECT_EQ(partial.oi_createtime, u"2"_s);
    TSendMessageData none;
    EXPECT_THROW(DecodeMessage(u"not json"_s, none), ServiceError);
}

} // namespace
