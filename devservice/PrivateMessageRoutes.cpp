// Private messages ("occasionally" on the wire): sending, conversation groups, messages
// and their deletion. A conversation is one id shared by its two users; each user hides
// messages for themselves only.

#include "Events.h"
#include "Http.h"
#include "Records.h"
#include "Service.h"

namespace velmor::dev {
namespace {

// The conversation window asks without a size for the whole list: it gets the newest this many.
constexpr std::int64_t kMaxListSize = 200;

// Messages of a conversation as one of its users sees them.
const char kVisibleTo[] = "((sender = ?1 AND hidden_sender = 0) OR (receiver = ?1 AND hidden_receiver = 0))";

// One conversation row; other gives a member's partner.
struct Conversation
{
    std::int64_t id = 0, userA = 0, userB = 0, updatetime = 0;
    bool has(std::int64_t u) const { return u == userA || u == userB; }
    // For an id that is neither member this returns userA, so callers test has first.
    std::int64_t other(std::int64_t u) const { return u == userA ? userB : userA; }
};

// Empty when no conversation has that id.
std::optional<Conversation> loadConversation(Service &s, std::int64_t uoId)
{
    Stmt q = s.db().prepare("SELECT uo_id, user_a, user_b, updatetime FROM conversations WHERE uo_id = ?");
    q.args(uoId);
    if (!q.step())
        return std::nullopt;
    return Conversation{q.i64(0), q.i64(1), q.i64(2), q.i64(3)};
}

void sendMessage(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id");
    const std::string receiverName = f.text("accept_name"), content = f.text("content");
    // Missing fields are reported before the session is checked: "0" for ui_id, "1" for the
    // receiver's nickname, "2" for content.
    const char *code = !uiId ? "0" : receiverName.empty() ? "1" : content.empty() ? "2" : nullptr;
    if (code)
        return answer(res, failEnvelope(code, Json::emptyObject()));
    if (!actsAs(s, req, *uiId))
        return answer(res, failEnvelope(kNotYourSession, Json::emptyObject()));
    const auto receiver = s.userByNickname(receiverName);
    // An unknown nickname and a message to oneself both get "3".
    if (!receiver || *receiver == *uiId)
        return answer(res, failEnvelope("3", Json::emptyObject()));
    NewPrivateMessage m = NewPrivateMessage::text(*uiId, *receiver, content);
    m.latlng = f.text("latlng");
    m.flag = f.id("flag").value_or(3);
    const Upload picture = storeUpload(s, f.file("image"), MediaKind::Picture, m.image);
    // Any outcome besides None and Stored is refused: TooLarge as "4" for pictures and "5" for
    // voice, anything else as an internal error.
    if (picture != Upload::None && picture != Upload::Stored)
        return answer(res, failEnvelope(picture == Upload::TooLarge ? "4" : kInternalError, Json::emptyObject()));
    const Upload voice = storeUpload(s, f.file("voice"), MediaKind::Voice, m.voice);
    if (voice != Upload::None && voice != Upload::Stored)
        return answer(res, failEnvelope(voice == Upload::TooLarge ? "5" : kInternalError, Json::emptyObject()));
    // Without a voice piece the duration is forced to 0.
    m.duration = m.voice.empty() ? 0 : f.id("duration").value_or(0);
    const auto oiId = sendPrivateMessage(s, m);
    answer(res, okEnvelope(privateMessageJson(s, oiId).json()));
}

// In each query ?1 is owner and ?2 the conversation, so counts and preview cover only messages the
// owner has not hidden. uo_othercount counts the owner's unread received messages. uo_content is
// the newest visible text, or "" when there is none. A partner that does not load leaves the user
// fields at 0 and "".
JObj groupJson(Service &s, const Conversation &c, std::int64_t owner)
{
    const auto other = loadUser(s, c.other(owner));
    const std::string visible = std::string("uo_id = ?2 AND ") + kVisibleTo;
    Db &db = s.db();
    return JObj()
        .num("uo_id", c.id)
        .num("uo_updatetime", c.updatetime)
        .num("uo_count", db.scalar("SELECT COUNT(*) FROM private_messages WHERE " + visible, owner, c.id).value_or(0))
        .num("uo_othercount",
             db.scalar("SELECT COUNT(*) FROM private_messages WHERE unread = 1 AND receiver = ?1 AND " + visible, owner, c.id)
                 .value_or(0))
        .str("uo_content",
             db.scalarText("SELECT content FROM private_messages WHERE " + visible + " ORDER BY oi_id DESC LIMIT 1", owner, c.id)
                 .value_or(""))
        .num("ui_id", other ? other->id : 0)
        .str("ui_avatar", other ? s.pictureUrl(other->avatar) : "")
        .str("ui_nickname", other ? other->nickname : "");
}

void messageGroups(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id");
    if (!uiId)
        return answer(res, failEnvelope("0", Json::emptyArray()));
    // ui_id names whose list is read, the session who reads it; without a session the answer is
    // "2".
    const auto viewer = sessionOf(s, req);
    if (!viewer)
        return answer(res, failEnvelope("2", Json::emptyArray()));
    // Another user's list is only ever shown as the one conversation that user has with the
    // viewer: the conversation window finds its conversation id this way.
    const std::string sql = std::string("SELECT uo_id FROM conversations c WHERE (user_a = ?1 OR user_b = ?1) ")
                          + "AND (?1 = ?2 OR user_a = ?2 OR user_b = ?2) AND EXISTS (SELECT 1 FROM private_messages "
                          + "WHERE uo_id = c.uo_id AND " + kVisibleTo + ") ORDER BY updatetime DESC, uo_id DESC LIMIT ?3 OFFSET ?4";
    // When ui_id is the viewer, the query returns all of the viewer's conversations, otherwise at
    // most the one shared with the viewer. The EXISTS test drops conversations in which every
    // message is hidden from ui_id, as deleteGroup leaves them. The most recently updated come
    // first.
    const Page page = pageOf(f, kMaxListSize, kMaxListSize);
    Stmt q = s.db().prepare(sql);
    q.args(*uiId, *viewer, page.size, page.offset);
    JArr groups;
    while (q.step()) {
        // A conversation id that no longer loads is skipped rather than failing the list.
        if (const auto c = loadConversation(s, q.i64(0)))
            groups.add(groupJson(s, *c, *uiId));
    }
    answer(res, okEnvelope(groups.json()));
}

void messages(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id"), uoId = f.id("uo_id");
    if (!uiId || !uoId)
        return answer(res, failEnvelope(!uiId ? "0" : "1", Json::emptyArray()));
    const auto c = loadConversation(s, *uoId);
    // A missing conversation, a non-member and a wrong session all get "2".
    if (!c || !c->has(*uiId) || !actsAs(s, req, *uiId))
        return answer(res, failEnvelope("2", Json::emptyArray()));
    const Page page = pageOf(f, kMaxListSize, kMaxListSize);
    // The newest page, handed out oldest first: the window puts each at the top in turn.
    Stmt q = s.db().prepare(std::string("SELECT oi_id FROM (SELECT oi_id FROM private_messages WHERE uo_id = ?2 AND ")
                            + kVisibleTo + " ORDER BY oi_id DESC LIMIT ?3 OFFSET ?4) ORDER BY oi_id");
    // With 250 visible messages, size 200 and offset 0, the inner query takes the newest 200 and
    // the outer one returns them oldest first.
    q.args(*uiId, *uoId, page.size, page.offset);
    JArr list;
    while (q.step())
        list.add(privateMessageJson(s, q.i64(0)));
    // Runs after the page is built and marks every unread message that ui_id received in the
    // conversation as read, including those outside the page.
    s.db().run("UPDATE private_messages SET unread = 0 WHERE uo_id = ? AND receiver = ?", *uoId, *uiId);
    answer(res, okEnvelope(list.json()));
}

void deleteGroup(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id"), uoId = f.id("uo_id");
    if (!uiId || !uoId)
        return answer(res, failEnvelope(!uiId ? "0" : "1"));
    const auto c = loadConversation(s, *uoId);
    if (!c)
        return answer(res, failEnvelope("2"));
    if (!c->has(*uiId) || !actsAs(s, req, *uiId))
        return answer(res, failEnvelope("3"));
    // Only ui_id's side is hidden, so the partner still sees every message; received ones are also
    // marked read and leave the unread count.
    s.db().run("UPDATE private_messages SET hidden_sender = 1 WHERE uo_id = ? AND sender = ?", *uoId, *uiId);
    s.db().run("UPDATE private_messages SET hidden_receiver = 1, unread = 0 WHERE uo_id = ? AND receiver = ?", *uoId, *uiId);
    answer(res, okEnvelope(Json::str("")));
}

void deleteMessage(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id"), oiId = f.id("oi_id");
    if (!uiId || !oiId)
        return answer(res, failEnvelope(!uiId ? "0" : "1"));
    Stmt q = s.db().prepare("SELECT sender, receiver, hidden_sender, hidden_receiver FROM private_messages WHERE oi_id = ?");
    q.args(*oiId);
    if (!q.step())
        return answer(res, failEnvelope("2"));
    // When ui_id is both sender and receiver, it is handled as the sender.
    const bool isSender = q.i64(0) == *uiId, isReceiver = q.i64(1) == *uiId;
    if ((!isSender && !isReceiver) || !actsAs(s, req, *uiId))
        return answer(res, failEnvelope("3"));
    // A message already hidden from this side answers "2", as if it were missing.
    if ((isSender && q.i64(2)) || (isReceiver && !isSender && q.i64(3)))
        return answer(res, failEnvelope("2"));
    s.db().run(isSender ? "UPDATE private_messages SET hidden_sender = 1 WHERE oi_id = ?"
                        : "UPDATE private_messages SET hidden_receiver = 1, unread = 0 WHERE oi_id = ?",
               *oiId);
    answer(res, okEnvelope(Json::str("")));
}

} // namespace

void addPrivateMessageRoutes(httplib::Server &server, Service &service)
{
    post(server, service, "/occasionally.do", sendMessage);
    post(server, service, "/occasionally_group", messageGroups);
    post(server, service, "/occasionally_info", messages);
    post(server, service, "/occasionally_group_del.do", deleteGroup);
    post(server, service, "/occasionally_del.do", deleteMessage);
}

} // namespace velmor::dev
