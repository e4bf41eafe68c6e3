/*
 * Turns a post, a private message, a follow or a note reply into store writes, counter increments
 * and pushed frames. The writers that touch several rows do so inside a Transaction and gather the
 * frames to send, including each raised counter's new value. They publish only after that block
 * has closed, so an exception thrown inside it skips every push. Counters are raised through
 * raiseCounter, which increments a column and reads it back, so a frame carries the stored value
 * and not a guess.
 */
#include "Events.h"

#include "Records.h"
#include "Service.h"

#include <array>
#include <set>
#include <vector>

namespace velmor::dev {
namespace {

// Counter columns raised for a user, by the count type that the push carries.
enum CountType { kMentions = 0, kComments = 1, kPrivate = 2, kFans = 3, kFeed = 4 };

// A column name can't be bound as a parameter, so it is spliced into the SQL text. The allow-list
// keeps that splice to four known columns and throws logic_error for any other name. Returns the
// value after the increment, or 0 when no user has that ui_id: the UPDATE then changes nothing and
// the SELECT finds no row.
std::int64_t raiseCounter(Service &s, std::int64_t uiId, const char *column)
{
    static const std::set<std::string> allowed = {"new_at", "new_comment", "new_fans", "new_feed"};
    if (!allowed.count(column))
        throw std::logic_error("unknown counter");
    const std::string col(column);
    s.db().run("UPDATE users SET " + col + " = " + col + " + 1 WHERE ui_id = ?", uiId);
    return s.db().scalar("SELECT " + col + " FROM users WHERE ui_id = ?", uiId).value_or(0);
}

// One pending counter frame (user, CountType, new value), gathered inside the transaction and
// published after it.
struct Count
{
    std::int64_t uiId;
    int type;
    std::int64_t value;
};

void publishCounts(Service &s, const std::vector<Count> &counts)
{
    for (const Count &c : counts)
        s.publish(userCountFrame(c.uiId, c.type, c.value));
}

} // namespace

// A plain byte-substring search over the UTF-8 text, so a listed word also matches inside a longer
// word, and ASCII entries match case-sensitively.
bool containsBannedWord(const std::string &text)
{
    // The development list; production keeps its list elsewhere.
    static const std::array<std::string, 4> words = {"违禁词", "赌博网站", "代开发票", "badword"};
    for (const auto &w : words)
        if (text.find(w) != std::string::npos)
            return true;
    return false;
}

std::int64_t postMessage(Service &s, const NewMessage &m)
{
    Db &db = s.db();
    const MarkupLookups lookups = s.lookups();
    const auto tokens = findTokens(m.content, lookups);
    // A chat message never gets a channel. Otherwise a text that starts with a known #topic# is
    // filed under that channel, and ci_id is stored as 0 when there is none.
    const auto channel = m.chat ? std::nullopt : leadingChannel(m.content, lookups);
    std::vector<Count> counts;
    std::int64_t id = 0;
    {
        Transaction tx(db);
        db.run("INSERT INTO messages (ui_id, content, blag, kind, chat, ref_id, ci_id, image, voice, duration, "
               "createtime, flag, latlng, model) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               m.uiId, m.content, renderMarkup(tokens), static_cast<int>(m.kind), m.chat ? 1 : 0, m.refId,
               channel.value_or(0), m.image, m.voice, m.duration, Service::now(), m.flag, m.latlng, m.model);
        id = db.lastId();
        for (const Token &t : tokens) {
            // Only mention tokens carry a user id; other kinds yield 0 and are skipped, as is a
            // self-mention. findTokens has already dropped repeated tokens, so each user is
            // counted once per message.
            const auto uid = t.kind == TokenKind::Mention ? std::stoll(t.id) : 0;
            if (uid == 0 || uid == m.uiId)
                continue;
            db.run("INSERT OR IGNORE INTO mentions (mi_id, ui_id) VALUES (?, ?)", id, uid);
            counts.push_back({uid, kMentions, raiseCounter(s, uid, "new_at")});
        }
        if (m.kind == MessageKind::Comment)
            db.run("UPDATE messages SET pl_count = pl_count + 1 WHERE mi_id = ?", m.refId);
        if (m.kind == MessageKind::Forward)
            db.run("UPDATE messages SET zb_count = zb_count + 1 WHERE mi_id = ?", m.refId);
        // Looked up for every kind. When refId names no message the author is 0, so no comment
        // counter is raised for it.
        const auto refAuthor = db.scalar("SELECT ui_id FROM messages WHERE mi_id = ?", m.refId).value_or(0);
        if (m.kind == MessageKind::Comment && refAuthor && refAuthor != m.uiId)
            counts.push_back({refAuthor, kComments, raiseCounter(s, refAuthor, "new_comment")});
        // Originals and forwards outside chat raise new_feed for every follower, that is each
        // follows row whose ai_id is the poster. All ids are read before any counter UPDATE runs,
        // so the SELECT is stepped to its end first.
        if (!m.chat && m.kind != MessageKind::Comment) {
            Stmt fans = db.prepare("SELECT ui_id FROM follows WHERE ai_id = ?");
            fans.args(m.uiId);
            std::vector<std::int64_t> ids;
            while (fans.step())
                ids.push_back(fans.i64(0));
            for (const auto fan : ids)
                counts.push_back({fan, kFeed, raiseCounter(s, fan, "new_feed")});
        }
        tx.commit();
    }
    // Reached only once the transaction block has been left normally.
    publishCounts(s, counts);
    // A chat message is also pushed whole to the chat room, rendered from the stored row.
    if (m.chat)
        s.publish(chatRoomFrame(messageJson(s, id).json().text));
    return id;
}

std::int64_t sendPrivateMessage(Service &s, const NewPrivateMessage &m)
{
    Db &db = s.db();
    // The conversation key is the ordered pair, so both directions share one row: sender 7 and
    // receiver 3 give user_a 3 and user_b 7.
    const auto a = std::min(m.sender, m.receiver), b = std::max(m.sender, m.receiver);
    const auto now = Service::now();
    std::int64_t id = 0;
    {
        Transaction tx(db);
        db.run("INSERT INTO conversations (user_a, user_b, updatetime) VALUES (?, ?, ?) "
               "ON CONFLICT (user_a, user_b) DO UPDATE SET updatetime = excluded.updatetime",
               a, b, now);
        // The upsert either creates the conversation or only bumps its updatetime. On the update
        // path lastId would not give the row, so the uo_id is read back by key.
        const auto uoId = db.scalar("SELECT uo_id FROM conversations WHERE user_a = ? AND user_b = ?", a, b).value_or(0);
        db.run("INSERT INTO private_messages (uo_id, sender, receiver, content, blag, image, voice, duration, latlng, "
               "flag, createtime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               uoId, m.sender, m.receiver, m.content, renderMarkup(findTokens(m.content, s.lookups())), m.image,
               m.voice, m.duration, m.latlng, m.flag, now);
        id = db.lastId();
        tx.commit();
    }
    // Both frames go out after the commit: first the message itself, then the receiver's unread
    // count.
    s.publish(userEventFrame(m.receiver, "user_occasionally", privateMessageJson(s, id).json().text));
    s.publish(userCountFrame(m.receiver, kPrivate, unreadPrivateCount(s, m.receiver)));
    return id;
}

std::string followUser(Service &s, std::int64_t uiId, std::int64_t aiId, const std::string &name)
{
    s.db().run("INSERT OR IGNORE INTO follows (ui_id, ai_id, name, createtime) VALUES (?, ?, ?, ?)", uiId, aiId, name,
               Service::now());
    // changes() reports the INSERT just run. A repeated follow is ignored and leaves 0, so
    // new_fans rises only for a new row.
    if (s.db().changes() > 0)
        publishCounts(s, {{aiId, kFans, raiseCounter(s, aiId, "new_fans")}});
    return relationCode(s, uiId, aiId);
}

std::string unfollowUser(Service &s, std::int64_t uiId, std::int64_t aiId)
{
    // Removing a follow lowers no counter and pushes nothing.
    s.db().run("DELETE FROM follows WHERE ui_id = ? AND ai_id = ?", uiId, aiId);
    return relationCode(s, uiId, aiId);
}

bool replyNote(Service &s, std::int64_t piId, const std::string &reply)
{
    s.db().run("UPDATE pieces SET reply = ?, replytime = ? WHERE pi_id = ?", reply, Service::now(), piId);
    // 0 changed rows means there is no note with that pi_id, and nothing is pushed.
    if (s.db().changes() == 0)
        return false;
    const auto author = s.db().scalar("SELECT ui_id FROM pieces WHERE pi_id = ?", piId).value_or(0);
    s.publish(userEventFrame(author, "user_piece", pieceJson(s, piId).json().text));
    return true;
}

} // namespace velmor::dev
