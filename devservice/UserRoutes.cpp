// Registration, login, heartbeat, profiles, follows and profile changes.

#include "Events.h"
#include "Http.h"
#include "PushAccounts.h"
#include "Records.h"
#include "Security.h"
#include "Service.h"


namespace velmor::dev {
namespace {

constexpr std::int64_t kBeatGapMs = 6 * 60 * 1000;
constexpr std::int64_t kMaxOnlineMinutesPerDay = 120;
constexpr std::int64_t kDefaultPageSize = 15;

void registerUser(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const std::string email = f.text("email"), nickname = f.text("nickname"), password = f.raw("password");
    const char *code = email.empty() ? "3" : nickname.empty() ? "4" : password.empty() ? "2" : nullptr;
    if (!code && s.db().scalar("SELECT 1 FROM users WHERE email = ?", email))
        code = "0";
    if (!code && s.userByNickname(nickname))
        code = "1";
    if (code)
        return answer(res, failEnvelope(code, Json::emptyObject()));
    const PasswordHash h = hashPassword(password);
    const auto now = Service::now();
    s.db().run("INSERT INTO users (email, nickname, pw_salt, pw_hash, pw_iterations, createtime, updatetime) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               email, nickname, h.salt, h.hash, h.iterations, now, now);
    refreshPushAccounts(s);
    answer(res, okEnvelope(userRegisterJson(s, *loadUser(s, s.db().lastId())).json()));
}

void login(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const std::string name = f.text("loginname"), password = f.raw("password");
    if (name.empty() || password.empty())
        return answer(res, failEnvelope(name.empty() ? "1" : "2", Json::emptyObject()));
    Stmt q = s.db().prepare("SELECT ui_id, pw_salt, pw_hash, pw_iterations, locked FROM users "
                            "WHERE email = ? OR nickname = ? ORDER BY email = ? DESC LIMIT 1");
    q.args(name, name, name);
    if (!q.step() || !verifyPassword(password, {q.text(1), q.text(2), static_cast<int>(q.i64(3))}))
        return answer(res, failEnvelope("0", Json::emptyObject()));
    if (q.i64(4))
        return answer(res, failEnvelope("3", Json::emptyObject()));
    const auto uiId = q.i64(0);
    const std::string token = s.openSession(uiId);
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    JObj data = userLoginJson(s, *loadUser(s, uiId));
    addPushCredentials(s, data, uiId);
    answer(res, okEnvelope(data.json()));
}

void heartbeat(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const auto uiId = Form(req).id("ui_id");
    if (!uiId)
        return answer(res, failEnvelope("0"));
    if (!actsAs(s, req, *uiId))
        return answer(res, failEnvelope(kNotYourSession));
    Stmt q = s.db().prepare("SELECT last_beat, online_day, online_today FROM users WHERE ui_id = ?");
    q.args(*uiId);
    if (!q.step())
        return answer(res, failEnvelope("1"));
    const auto now = Service::now();
    const std::string today = Service::dayText(now);
    std::int64_t todayMinutes = q.text(1) == today ? q.i64(2) : 0;
    std::int64_t added = 0;
    if (q.i64(0) > 0 && now - q.i64(0) <= kBeatGapMs)
        added = std::min((now - q.i64(0)) / 60000, kMaxOnlineMinutesPerDay - todayMinutes);
    todayMinutes += std::max<std::int64_t>(added, 0);
    s.db().run("UPDATE users SET last_beat = ?, online_day = ?, online_today = ?, online_time = online_time + ? "
               "WHERE ui_id = ?",
               now, today, todayMinutes, std::max<std::int64_t>(added, 0), *uiId);
    answer(res, okEnvelope(Json::str("")));
}

void userInfo(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id");
    if (!uiId)
        return answer(res, failEnvelope("0", Json::emptyObject()));
    const auto user = loadUser(s, *uiId);
    if (!user)
        return answer(res, failEnvelope("1", Json::emptyObject()));
    const auto viewer = f.id("ri_id").value_or(0);
    answer(res, okEnvelope(JObj()
                               .obj("info", userInfoJson(s, *user))
                               .obj("count", userCountJson(s, *uiId))
                               .obj("attention", attentionJson(s, viewer, *uiId))
                               .json()));
}

void followList(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id");
    if (!uiId)
        return answer(res, failEnvelope("0", Json::emptyArray()));
    if (!s.userExists(*uiId))
        return answer(res, failEnvelope("1", Json::emptyArray()));
    const bool fans = f.text("type") == "1";
    const auto size = std::clamp<std::int64_t>(f.id("size").value_or(kDefaultPageSize), 1, 100);
    const auto page = std::max<std::int64_t>(f.id("page").value_or(1), 1);
    const auto viewer = f.id("lu_id").value_or(0);
    Stmt q = s.db().prepare(fans ? "SELECT ui_id FROM follows WHERE ai_id = ? ORDER BY createtime DESC, ua_id DESC LIMIT ? OFFSET ?"
                                 : "SELECT ai_id FROM follows WHERE ui_id = ? ORDER BY createtime DESC, ua_id DESC LIMIT ? OFFSET ?");
    q.args(*uiId, size, (page - 1) * size);
    JArr list;
    while (q.step()) {
        const auto other = loadUser(s, q.i64(0));
        if (!other)
            continue;
        list.add(JObj()
                     .obj("info", userInfoJson(s, *other))
                     .obj("count", userCountJson(s, other->id))
                     .obj("attention", attentionJson(s, viewer, other->id)));
    }
    if (fans && actsAs(s, req, *uiId))
        s.db().run("UPDATE users SET new_fans = 0 WHERE ui_id = ?", *uiId);
    answer(res, okEnvelope(list.json()));
}

void changeFollow(Service &s, const httplib::Request &req, httplib::Response &res, bool follow)
{
    const Form f(req);
    const auto uiId = f.id("ui_id"), aiId = f.id("ai_id");
    if (!uiId || !aiId)
        return answer(res, failEnvelope(!uiId ? "0" : "1"));
    if (!s.userExists(*uiId))
        return answer(res, failEnvelope("2"));
    if (!s.userExists(*aiId) || *aiId == *uiId)
        return answer(res, failEnvelope("3"));
    if (!actsAs(s, req, *uiId))
        return answer(res, failEnvelope(kNotYourSession));
    const std::string relation = follow ? followUser(s, *uiId, *aiId, f.text("name")) : unfollowUser(s, *uiId, *aiId);
    answer(res, okEnvelope(Json::str(relation)));
}

// The text value of a member of a small flat JSON object such as {"province":"..","city":".."}.
std::optional<std::string> jsonMember(const std::string &json, const std::string &name)
{
    std::size_t pos = json.find("\"" + name + "\"");
    if (pos == std::string::npos)
        return std::nullopt;
    pos = json.find_first_not_of(" \t\r\n", pos + name.size() + 2);
    if (pos == std::string::npos || json[pos] != ':')
        return std::nullopt;
    pos = json.find_first_not_of(" \t\r\n", pos + 1);
    if (pos == std::string::npos || json[pos] != '"')
        return std::nullopt;
    std::string value;
    for (++pos; pos < json.size() && json[pos] != '"'; ++pos) {
        if (json[pos] == '\\' && pos + 1 < json.size())
            ++pos;
        value += json[pos];
    }
    if (pos >= json.size())
        return std::nullopt;
    return value;
}

void modifyUserInfo(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id");
    if (!uiId)
        return answer(res, failEnvelope("0", Json::emptyObject()));
    auto user = loadUser(s, *uiId);
    if (!user)
        return answer(res, failEnvelope("1", Json::emptyObject()));
    // A refusal still carries the unchanged profile: the client reads "data" whatever the status.
    const auto refuse = [&](const char *code) { answer(res, failEnvelope(code, userInfoJson(s, *user).json())); };
    if (!actsAs(s, req, *uiId))
        return refuse(kNotYourSession);
    if (f.has("nickname")) {
        const std::string nickname = f.text("nickname");
        if (nickname.empty())
            return refuse("3");
        const auto holder = s.userByNickname(nickname);
        if (holder && *holder != *uiId)
            return refuse("2");
        user->nickname = nickname;
    }
    std::string avatar = user->avatar;
    if (storeUpload(s, f.file("avatar"), MediaKind::Picture, avatar) > Upload::Stored)
        return refuse(kInternalError);
    if (const auto sex = f.id("sex"); sex && *sex >= 0 && *sex <= 2)
        user->sex = *sex;
    if (f.has("birthday"))
        user->birthday = f.text("birthday");
    if (const std::string sign = f.raw("sign"); !sign.empty()) {
        user->province = jsonMember(sign, "province").value_or(user->province);
        user->city = jsonMember(sign, "city").value_or(user->city);
    }
    // The client sends the description part with every save, empty when it did not change.
    if (const std::string description = f.text("discription"); !description.empty())
        user->description = description;
    s.db().run("UPDATE users SET nickname = ?, avatar = ?, sex = ?, birthday = ?, province = ?, city = ?, "
               "description = ?, updatetime = ? WHERE ui_id = ?",
               user->nickname, avatar, user->sex, user->birthday, user->province, user->city, user->description,
               Service::now(), *uiId);
    answer(res, okEnvelope(userInfoJson(s, *loadUser(s, *uiId)).json()));
}

void modifyPassword(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id");
    const std::string password = f.raw("password"), old = f.raw("oldpassword");
    const char *code = !uiId ? "0" : old.empty() ? "1" : password.empty() ? "2" : nullptr;
    if (code)
        return answer(res, failEnvelope(code));
    Stmt q = s.db().prepare("SELECT pw_salt, pw_hash, pw_iterations FROM users WHERE ui_id = ?");
    q.args(*uiId);
    if (!q.step())
        return answer(res, failEnvelope("3"));
    if (!actsAs(s, req, *uiId))
        return answer(res, failEnvelope(kNotYourSession));
    if (!verifyPassword(old, {q.text(0), q.text(1), static_cast<int>(q.i64(2))}))
        return answer(res, failEnvelope("4"));
    const PasswordHash h = hashPassword(password);
    s.db().run("UPDATE users SET pw_salt = ?, pw_hash = ?, pw_iterations = ?, updatetime = ? WHERE ui_id = ?", h.salt,
               h.hash, h.iterations, Service::now(), *uiId);
    refreshPushAccounts(s);  // the new salt gives a new push token: the old one stops working
    answer(res, okEnvelope(Json::str("")));
}

} // namespace

void addUserRoutes(httplib::Server &server, Service &service)
{
    post(server, service, "/reg.do", registerUser);
    post(server, service, "/login", login);
    post(server, service, "/user_log.do", heartbeat);
    post(server, service, "/userinfo", userInfo);
    post(server, service, "/follow", followList);
    post(server, service, "/attention_add.do",
         [](Service &s, const httplib::Request &q, httplib::Response &r) { changeFollow(s, q, r, true); });
    post(server, service, "/attention_del.do",
         [](Service &s, const httplib::Request &q, httplib::Response &r) { changeFollow(s, q, r, false); });
    post(server, service, "/userinfo_upd.do", modifyUserInfo);
    post(server, service, "/userinfo_password.do", modifyPassword);
}

} // namespace velmor::dev
