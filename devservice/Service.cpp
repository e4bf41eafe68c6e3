/*
 * Holds the service object's shared parts (options, database, file store and pusher) and the
 * helpers around them: number parsing and trimming, millisecond times and UTC+8 day text, file
 * URLs, name lookups for markup, and sessions. The client receives a session token made of 32
 * random bytes as hex, while the database stores only its SHA-256 digest. session finds that
 * digest again from the cookie header and ignores locked users. Pushed frames reach the pusher
 * only through the database's after-commit callback.
 */
#include "Service.h"

#include "Security.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace velmor::dev {

// Accepts, after trimming, an optional leading minus and digits, at most 18 characters with the
// sign, so stoll cannot overflow; e.g. "-12" gives -12, while "+5", "1.0" and "" give nullopt.
std::optional<std::int64_t> toInt(const std::string &text)
{
    const std::string t = trim(text);
    if (t.empty() || t.size() > 18)
        return std::nullopt;
    std::size_t i = t[0] == '-' ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    for (std::size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9')
            return std::nullopt;
    return std::stoll(t);
}

// Strips spaces, tabs, CR and LF at both ends; an all-blank text gives an empty string.
std::string trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// create_directories runs inside m_db's initializer through the comma operator, so the data
// directory exists before the database is opened at dbPath().
Service::Service(const Options &options)
    : m_options(options)
    , m_db((std::filesystem::create_directories(options.dataDir), options.dbPath()))
    , m_files(options.fileFolder())
    , m_pusher(options.broker)
{
}

// The frame is moved into a callback that the database runs after commit, and only that callback
// passes it on to the pusher.
void Service::publish(PushFrame frame)
{
    m_db.afterCommit([this, frame = std::move(frame)]() mutable { m_pusher.publish(std::move(frame)); });
}

std::int64_t Service::now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Shifts by eight hours and formats the UTC date, which gives the YYYY-MM-DD day in UTC+8; e.g.
// 23:00 UTC is already the next day's date.
std::string Service::dayText(std::int64_t ms)
{
    const std::time_t t = static_cast<std::time_t>(ms / 1000 + 8 * 3600);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

std::string Service::fileUrl(const char *folder, const std::string &name) const
{
    if (name.empty())
        return {};
    return "http://" + m_options.imageHost + ":" + std::to_string(m_options.port) + "/" + folder + "/" + name;
}

std::string Service::pictureUrl(const std::string &name) const
{
    return fileUrl("pic", name);
}

std::string Service::voiceUrl(const std::string &name) const
{
    return fileUrl("voice", name);
}

// Both lambdas capture this, so the lookups must not outlive the service; the channel lookup skips
// deleted channels.
MarkupLookups Service::lookups()
{
    return {[this](const std::string &nick) { return userByNickname(nick); },
            [this](const std::string &name) {
                return m_db.scalar("SELECT ci_id FROM channels WHERE name = ? AND deleted = 0", name);
            }};
}

std::string Service::openSession(std::int64_t uiId)
{
    const std::string token = randomHex(32);
    m_db.run("INSERT INTO sessions (token_hash, ui_id, createtime) VALUES (?, ?, ?)", sha256Hex(token), uiId, now());
    return token;
}

// A match counts only at the start of the header or after a space or semicolon, so a cookie whose
// name merely ends with the key is passed over. The value runs to the next semicolon and is
// trimmed. The first such cookie decides: an unknown digest or a locked user gives nullopt.
std::optional<Session> Service::session(const std::string &cookieHeader)
{
    const std::string key = std::string(kSessionCookie) + "=";
    std::size_t pos = 0;
    while ((pos = cookieHeader.find(key, pos)) != std::string::npos) {
        if (pos == 0 || cookieHeader[pos - 1] == ' ' || cookieHeader[pos - 1] == ';') {
            const auto start = pos + key.size();
            const auto end = cookieHeader.find(';', start);
            const std::string token = trim(cookieHeader.substr(start, end == std::string::npos ? end : end - start));
            const std::string digest = sha256Hex(token);
            const auto uiId = m_db.scalar("SELECT s.ui_id FROM sessions s JOIN users u ON u.ui_id = s.ui_id "
                                          "WHERE s.token_hash = ? AND u.locked = 0",
                                          digest);
            if (!uiId)
                return std::nullopt;
            return Session{*uiId, digest};
        }
        pos += key.size();
    }
    return std::nullopt;
}

// Deletes every session of the user except the one whose digest equals kept.
void Service::endSessions(std::int64_t uiId, const std::string &kept)
{
    m_db.run("DELETE FROM sessions WHERE ui_id = ? AND token_hash != ?", uiId, kept);
}

std::optional<std::int64_t> Service::userByNickname(const std::string &nickname)
{
    return m_db.scalar("SELECT ui_id FROM users WHERE nickname = ?", nickname);
}

bool Service::userExists(std::int64_t uiId)
{
    return m_db.scalar("SELECT 1 FROM users WHERE ui_id = ?", uiId).has_value();
}

// A text that parses as an existing user's id wins; otherwise it is looked up as a nickname, so a
// numeric nickname is found this way only when no user has that id.
std::optional<std::int64_t> Service::resolveUser(const std::string &idOrNickname)
{
    if (const auto id = toInt(idOrNickname); id && userExists(*id))
        return id;
    return userByNickname(idOrNickname);
}

} // namespace velmor::dev
