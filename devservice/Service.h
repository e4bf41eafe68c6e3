#pragma once
// What every part of the service shares: options, the store, uploaded files, the pusher,
// sessions and the URLs of hosted files.

#include "Db.h"
#include "Markup.h"
#include "Options.h"
#include "Pusher.h"
#include "Uploads.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace velmor::dev {

inline constexpr char kSessionCookie[] = "VELMORSID";

struct Session
{
    std::int64_t uiId = 0;
    std::string digest;   // SHA-256 of the token, as stored
};

class Service
{
public:
    explicit Service(const Options &options);

    const Options &options() const { return m_options; }
    Db &db() { return m_db; }
    FileStore &files() { return m_files; }
    Pusher &pusher() { return m_pusher; }
    // Hands a push event to the pusher once the open transaction commits.
    void publish(PushFrame frame);

    static std::int64_t now();
    // Day of a time as "yyyy-MM-dd" in the service's zone (UTC+8).
    static std::string dayText(std::int64_t ms);

    // Stored names become absolute URLs on the picture host; empty stays empty.
    std::string pictureUrl(const std::string &name) const;
    std::string voiceUrl(const std::string &name) const;

    MarkupLookups lookups();

    // Opens a session for a user; returns the token for the cookie.
    std::string openSession(std::int64_t uiId);
    // The session of a Cookie header; a locked user has none.
    std::optional<Session> session(const std::string &cookieHeader);
    // Ends every session of a user except the one whose digest is `kept`.
    void endSessions(std::int64_t uiId, const std::string &kept = {});

    std::optional<std::int64_t> userByNickname(const std::string &nickname);
    bool userExists(std::int64_t uiId);
    // A user id, or a nickname, as the operator typed it.
    std::optional<std::int64_t> resolveUser(const std::string &idOrNickname);

private:
    std::string fileUrl(const char *folder, const std::string &name) const;

    Options m_options;
    Db m_db;
    FileStore m_files;
    Pusher m_pusher;
};

// Runs `work` under the store's mutex in one transaction and hands back its result.
template<typename Work>
auto inTransaction(Service &s, Work &&work)
{
    std::lock_guard lock(s.db().mutex());
    Transaction tx(s.db());
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        tx.commit();
    } else {
        auto result = work();
        tx.commit();
        return result;
    }
}

// Integer value of a text, nothing for empty or non-numeric text.
std::optional<std::int64_t> toInt(const std::string &text);
std::string trim(const std::string &text);

} // namespace velmor::dev
