// Registration, login, heartbeat, profiles, follows and profile changes.

#include "Events.h"
#include "Http.h"
#include "PushAccounts.h"
#include "Records.h"
#include "Security.h"
#include "Service.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace velmor::dev {
namespace {

// A beat counts toward online time only if the previous one came at most 6 minutes earlier.
constexpr std::int64_t kBeatGapMs = 6 * 60 * 1000;
// Upper bound on the minutes credited per day.
constexpr std::int64_t kMaxOnlineMinutesPerDay = 120;
constexpr std::int64_t kDefaultPageSize = 15;
constexpr std::int64_t kMaxPageSize = 100;

// local@domain in plain ASCII: a dot-separated domain of letters, digits and hyphens.
bool isEmailAddress(const std::string &text)
{
    constexpr std::size_t kMaxEmailBytes = 254;
    const auto at = text.find('@');
    // At most 254 bytes, with at least one character on each side of the first '@'.
    if (text.size() > kMaxEmailBytes || at == 0 || at == std::string::npos || at + 1 == text.size())
        return false;
    // The local part allows printable ASCII without spaces, quotes, brackets or a second '@'.
    const auto localChar = [](unsigned char c) { return c > ' ' && c < 127 && !std::strchr("\"(),:;<>@[\\]", c); };
    if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), localChar))
        return false;
    const std::string domain = text.substr(at + 1);
    // The domain needs a dot, may not start or end with one, and has no empty labels.
    if (domain.find('.') == std::string::npos || domain.front() == '.' || domain.back() == '.'
        || domain.find("..") != std::string::npos)
        return false;
    return std::all_of(domain.begin(), domain.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; });
}

// Login takes an e-mail or a nickname, so no text may be one user's e-mail and another
// user's nickname: the login would find the wrong one.
bool loginNameTaken(Service &s, const std::string &name, std::int64_t exceptUiId = 0)
{
    // The nickname is compared without case and the e-mail exactly; the text is tested against
    // both columns, so an e-mail equal to someone's nickname counts as taken. exceptUiId leaves
    // the caller's own row out when a user renames themselves.
    return s.db()
        .scalar("SELECT 1 FROM users WHERE (email = ?1 OR nickname = ?1 COLLATE NOCASE) AND ui_id != ?2", name,
                exceptUiId)
        .has_value();
}

const char *registrationRefusal(Service &s, const std::string &email, const std::string &nickname)
{
    // Code "0" means the e-mail clashes, "1" the nickname; null means both are free.
    if (loginNameTaken(s, email))
        return "0";
    if (loginNameTaken(s, nickname))
        return "1";
    return nullptr;
}

void registerUser(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const std::string email = f.text("email"), nickname = f.text("nickname"), password = f.raw("password");
    // Checked in order: empty e-mail "3", empty nickname "4", empty password "2".
    const char *code = email.empty() ? "3" : nickname.empty() ? "4" : password.empty() ? "2" : nullptr;
    if (!code && (!isEmailAddress(email) || nickname.size() > kMaxNicknameBytes))
        code = kBadInput;
    if (!code)
        code = inTransaction(s, [&] { return registrationRefusal(s, email, nickname); });
    if (code)
        return answer(res, failEnvelope(code, Json::emptyObject()));
    // Hashed outside any transaction so the store's mutex is not held while it runs.
    const PasswordHash h = hashPassword(password);
    inTransaction(s, [&] {
        // Asked again: another registration may have taken a name while the hash was made.
        if (const char *taken = registrationRefusal(s, email, nickname))
            return answer(res, failEnvelope(taken, Json::emptyObject()));
        const auto now = Service::now();
        s.db().run("INSERT INTO users (email, nickname, pw_salt, pw_hash, pw_iterations, createtime, updatetime) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)",
                   email, nickname, h.salt, h.hash, h.iterations, now, now);
        refreshPushAccounts(s);
        // The new row's id is read in the same transaction, so lastId is the insert just made.
        answer(res, okEnvelope(userLoginJson(s, *loadUser(s, s.db().lastId())).json()));
    });
}

struct Account
{
    std::int64_t uiId = 0;
    PasswordHash password;
    bool locked = false;
};

std::optional<Account> findAccount(Service &s, const std::string &loginName)
{
    Stmt q = s.db().prepare("SELECT ui_id, pw_salt, pw_hash, pw_iterations, locked FROM users "
                            "WHERE email = ? OR nickname = ? ORDER BY email = ? DESC LIMIT 1");
    q.args(loginName, loginName, loginName);
    if (!q.step())
        return std::nullopt;
    return Account{q.i64(0), {q.text(1), q.text(2), static_cast<int>(q.i64(3))}, q.i64(4) != 0};
}

void openLoginSession(Service &s, std::int64_t uiId, httplib::Response &res)
{
    const std::string token = s.openSession(uiId);
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    JObj data = userLoginJson(s, *loadUser(s, uiId));
    addPushCredentials(s, data, uiId);
    answer(res, okEnvelope(data.json()));
}

void login(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const std::string name = f.text("loginname"), password = f.raw("password");
    if (name.empty() || password.empty())
        return answer(res, failEnvelope(name.empty() ? "1" : "2", Json::emptyObject()));
    const auto account = inTransaction(s, [&] { return findAccount(s, name); });
    // An unknown name and a wrong password both answer "0", so the reply does not tell which was
    // wrong.
    if (!account || !verifyPassword(password, account->password))
        return answer(res, failEnvelope("0", Json::emptyObject()));
    // The lock is reported only after the password verifies.
    if (account->locked)
        return answer(res, failEnvelope("3", Json::emptyObject()));
    // The session, cookie and reply are made in one transaction so the user row read for the reply
    // matches the session just opened.
    inTransaction(s, [&] { openLoginSession(s, account->uiId, res); });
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
    // Minutes counted earlier today are kept; a stored day other than today starts again from 0.
    std::int64_t todayMinutes = q.text(1) == today ? q.i64(2) : 0;
    std::int64_t added = 0;
    // A last_beat of 0 means no earlier beat, so nothing is credited. Example: last beat 5.9
    // minutes ago and 118 minutes today gives min(5, 2) = 2, making 120.
    if (q.i64(0) > 0 && now - q.i64(0) <= kBeatGapMs)
        added = std::min((now - q.i64(0)) / 60000, kMaxOnlineMinutesPerDay - todayMinutes);
    // The cap can go negative once today's minutes exceed it, so the credit is clamped at 0.
    todayMinutes += std::max<std::int64_t>(added, 0);
    // The beat time is stored even when nothing is credited, so the next beat measures from now.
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
    // The viewer id is optional; 0 is passed when it is missing.
    const auto viewer = f.id("ri_id").value_or(0);
    // The owner view is chosen only when the request's session acts as this user.
    const Audience audience = actsAs(s, req, *uiId) ? Audience::Owner : Audience::Public;
    answer(res, okEnvelope(JObj()
                               .obj("info", userInfoJson(s, *user, audience))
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
    // Type "1" lists fans, rows whose ai_id is this user; anything else lists the users this user
    // follows.
    const bool fans = f.text("type") == "1";
    const Page page = pageOf(f, kDefaultPageSize, kMaxPageSize);
    const auto viewer = f.id("lu_id").value_or(0);
    // ua_id breaks ties between follows made at the same time, so paging stays stable.
    Stmt q = s.db().prepare(fans ? "SELECT ui_id FROM follows WHERE ai_id = ? ORDER BY createtime DESC, ua_id DESC LIMIT ? OFFSET ?"
                                 : "SELECT ai_id FROM follows WHERE ui_id = ? ORDER BY createtime DESC, ua_id DESC LIMIT ? OFFSET ?");
    q.args(*uiId, page.size, page.offset);
    JArr list;
    while (q.step()) {
        const auto other = loadUser(s, q.i64(0));
        // Rows pointing at users that no longer load are skipped, so a page can hold fewer than
        // page.size entries.
        if (!other)
            continue;
        list.add(JObj()
                     .obj("info", userInfoJson(s, *other))
                     .obj("count", userCountJson(s, other->id))
                     .obj("attention", attentionJson(s, viewer, other->id)));
    }
    // The unseen-fans counter is cleared only when the owners view their own fans.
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
    // The reply carries the relation text returned by followUser or unfollowUser.
    const std::string relation = follow ? followUser(s, *uiId, *aiId, f.text("name")) : unfollowUser(s, *uiId, *aiId);
    answer(res, okEnvelope(Json::str(relation)));
}

// The text value of a member of a small flat JSON object such as {"province":"..","city":".."}.
std::optional<std::string> jsonMember(const std::string &json, const std::string &name)
{
    // Finds the first quoted occurrence of the name; whitespace is then allowed before the colon
    // and before the opening quote.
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
        // A backslash keeps the next character as it stands, so an escaped quote becomes a plain
        // quote and does not end the value.
        if (json[pos] == '\\' && pos + 1 < json.size())
            ++pos;
        value += json[pos];
    }
    // A value with no closing quote gives nothing.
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
    const bool own = actsAs(s, req, *uiId);
    const Audience audience = own ? Audience::Owner : Audience::Public;
    // A refusal still carries the unchanged profile: the client reads "data" whatever the status.
    const auto refuse = [&](const char *code) { answer(res, failEnvelope(code, userInfoJson(s, *user, audience).json())); };
    if (!own)
        return refuse(kNotYourSession);
    if (f.has("nickname")) {
        const std::string nickname = f.text("nickname");
        if (nickname.empty())
            return refuse("3");
        if (nickname.size() > kMaxNicknameBytes)
            return refuse(kBadInput);
        if (loginNameTaken(s, nickname, *uiId))
            return refuse("2");
        user->nickname = nickname;
    }
    std::string avatar = user->avatar;
    // Any result ranked above Upload::Stored refuses the whole change before anything is written;
    // otherwise avatar keeps the old name unless a new file was stored.
    if (storeUpload(s, f.file("avatar"), MediaKind::Picture, avatar) > Upload::Stored)
        return refuse(kInternalError);
    // Sex values outside 0 to 2 are ignored and the old value stays.
    if (const auto sex = f.id("sex"); sex && *sex >= 0 && *sex <= 2)
        user->sex = *sex;
    if (f.has("birthday"))
        user->birthday = f.text("birthday");
    // Each place member that is missing keeps its old value.
    if (const std::string sign = f.raw("sign"); !sign.empty()) {
        user->province = jsonMember(sign, "province").value_or(user->province);
        user->city = jsonMember(sign, "city").value_or(user->city);
    }
    // The client sends the description part with every save, empty when it did not change.
    if (const std::string description = f.text("discription"); !description.empty())
        user->description = description;
    // Every column is written back each time, changed or not, from the loaded user and the fields
    // above.
    s.db().run("UPDATE users SET nickname = ?, avatar = ?, sex = ?, birthday = ?, province = ?, city = ?, "
               "description = ?, updatetime = ? WHERE ui_id = ?",
               user->nickname, avatar, user->sex, user->birthday, user->province, user->city, user->description,
               Service::now(), *uiId);
    // Reloaded so the reply shows the row as stored.
    answer(res, okEnvelope(userInfoJson(s, *loadUser(s, *uiId), Audience::Owner).json()));
}

std::optional<PasswordHash> storedPassword(Service &s, std::int64_t uiId)
{
    Stmt q = s.db().prepare("SELECT pw_salt, pw_hash, pw_iterations FROM users WHERE ui_id = ?");
    q.args(uiId);
    if (!q.step())
        return std::nullopt;
    return PasswordHash{q.text(0), q.text(1), static_cast<int>(q.i64(2))};
}

void modifyPassword(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id");
    const std::string password = f.raw("password"), old = f.raw("oldpassword");
    // Codes: "0" no ui_id, "1" no old password, "2" no new password.
    const char *code = !uiId ? "0" : old.empty() ? "1" : password.empty() ? "2" : nullptr;
    if (code)
        return answer(res, failEnvelope(code));
    std::optional<PasswordHash> stored;
    // The row read and the session check share one transaction; "3" means the user does not exist.
    code = inTransaction(s, [&]() -> const char * {
        stored = storedPassword(s, *uiId);
        return !stored ? "3" : !actsAs(s, req, *uiId) ? kNotYourSession : nullptr;
    });
    if (code)
        return answer(res, failEnvelope(code));
    // Verification and the new hash run outside any transaction, so the store's mutex is not held
    // while they run.
    if (!verifyPassword(old, *stored))
        return answer(res, failEnvelope("4"));
    const PasswordHash h = hashPassword(password);
    inTransaction(s, [&] {
        // The session may have ended while the hash was made (a lock, another change).
        if (!actsAs(s, req, *uiId))
            return answer(res, failEnvelope(kNotYourSession));
        // Changed by another call since it was checked: the old password no longer holds.
        s.db().run("UPDATE users SET pw_salt = ?, pw_hash = ?, pw_iterations = ?, updatetime = ? "
                   "WHERE ui_id = ? AND pw_hash = ?",
                   h.salt, h.hash, h.iterations, Service::now(), *uiId, stored->hash);
        // No row changed means the hash differs from the one verified, so the old password is
        // reported wrong with "4".
        if (s.db().changes() == 0)
            return answer(res, failEnvelope("4"));
        // Whoever else held a session with the old password loses it.
        endOtherSessions(s, req, *uiId);
        refreshPushAccounts(s); // the new salt gives a new push token: the old one stops working
        answer(res, okEnvelope(Json::str("")));
    });
}

} // namespace

void addUserRoutes(httplib::Server &server, Service &service)
{
    // The three routes that verify or hash passwords go through postHashing; the others use post.
    postHashing(server, service, "/reg.do", registerUser);
    postHashing(server, service, "/login", login);
    post(server, service, "/user_log.do", heartbeat);
    post(server, service, "/userinfo", userInfo);
    post(server, service, "/follow", followList);
    post(server, service, "/attention_add.do",
         [](Service &s, const httplib::Request &q, httplib::Response &r) { changeFollow(s, q, r, true); });
    post(server, service, "/attention_del.do",
         [](Service &s, const httplib::Request &q, httplib::Response &r) { changeFollow(s, q, r, false); });
    post(server, service, "/userinfo_upd.do", modifyUserInfo);
    postHashing(server, service, "/userinfo_password.do", modifyPassword);
}

} // namespace velmor::dev
