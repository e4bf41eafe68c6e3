// Messages: posting to the feed, a channel or the chat room, comments, forwards,
// collections, deletes and the paged lists.

#include "Events.h"
#include "Http.h"
#include "Records.h"
#include "Service.h"

namespace velmor::dev {
namespace {

// Page size of the list routes when the form names none; kMaxPageSize caps what a form may ask.
constexpr std::int64_t kDefaultPageSize = 15;
constexpr std::int64_t kMaxPageSize = 50;

bool messageExists(Service &s, std::int64_t miId)
{
    // Soft-deleted messages count as absent, so every check built on this refuses them.
    return s.db().scalar("SELECT 1 FROM messages WHERE mi_id = ? AND deleted = 0", miId).has_value();
}

bool isLocked(Service &s, std::int64_t uiId)
{
    // An unknown user reads as not locked; callers test existence first.
    return s.db().scalar("SELECT locked FROM users WHERE ui_id = ?", uiId).value_or(0) != 0;
}

// Why user `uiId` may not act on message `miId` (both named and existing, and the caller
// signed in as that user), as the answer's code; nullptr when it may.
const char *refusalOfActOnMessage(Service &s, const httplib::Request &req, std::optional<std::int64_t> uiId,
                                  std::optional<std::int64_t> miId)
{
    // The checks run in this order and the first failure names the code, so a request lacking both
    // ids gets "0".
    if (!uiId)
        return "0";
    if (!miId)
        return "1";
    if (!s.userExists(*uiId))
        return "2";
    if (!messageExists(s, *miId))
        return "3";
    if (!actsAs(s, req, *uiId))
        return kNotYourSession;
    return nullptr;
}

// chat picks the chat room over the feed; both routes share the same checks and codes.
void sendMessage(Service &s, const httplib::Request &req, httplib::Response &res, bool chat)
{
    const Form f(req);
    const auto uiId = f.id("ui_id");
    NewMessage m;
    m.content = f.text("content");
    m.chat = chat;
    // The codes follow the order of the checks: a missing ui_id gives "0" even when content is
    // empty too. flag only has to be present here; a value that is not a number later falls back
    // to 3.
    const char *code = !uiId ? "0" : f.text("flag").empty() ? "1" : m.content.empty() ? "2" : nullptr;
    if (!code && !s.userExists(*uiId))
        code = "3";
    // Before the session test: a lock ends the user's sessions, and the user should learn why.
    if (!code && isLocked(s, *uiId))
        code = "7";
    if (!code && !actsAs(s, req, *uiId))
        code = kNotYourSession;
    if (!code && containsBannedWord(m.content))
        code = "4";
    // Uploads start only after every check passes, so a refused request stores no file.
    if (code)
        return answer(res, failEnvelope(code, Json::emptyObject()));
    const Upload picture = storeUpload(s, f.file("image"), MediaKind::Picture, m.image);
    // Outcomes other than TooLarge and NotThatKind go on; storeUpload writes the stored picture
    // into m.image.
    if (picture == Upload::TooLarge || picture == Upload::NotThatKind)
        return answer(res, failEnvelope(picture == Upload::TooLarge ? "5" : kInternalError, Json::emptyObject()));
    const Upload voice = storeUpload(s, f.file("voice"), MediaKind::Voice, m.voice);
    if (voice == Upload::TooLarge || voice == Upload::NotThatKind)
        return answer(res, failEnvelope(voice == Upload::TooLarge ? "6" : "8", Json::emptyObject()));
    m.uiId = *uiId;
    m.flag = f.id("flag").value_or(3);
    // Without a voice piece the duration is 0, and a negative one becomes 0, so "-5" sent with a
    // voice gives 0.
    m.duration = m.voice.empty() ? 0 : std::max<std::int64_t>(f.id("duration").value_or(0), 0);
    m.latlng = f.text("latlng");
    m.model = f.text("model");
    answer(res, okEnvelope(messagePairJson(s, postMessage(s, m)).json()));
}

// Forwards message mi_id into the chat room; the forward carries no text of its own.
void chatForward(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id"), miId = f.id("mi_id");
    const char *code = refusalOfActOnMessage(s, req, uiId, miId);
    if (code)
        return answer(res, failEnvelope(code, Json::emptyObject()));
    NewMessage m;
    m.uiId = *uiId;
    m.kind = MessageKind::Forward;
    m.chat = true;
    m.refId = *miId;
    answer(res, okEnvelope(messagePairJson(s, postMessage(s, m)).json()));
}

void commentOrForward(Service &s, const httplib::Request &req, httplib::Response &res, MessageKind kind)
{
    const Form f(req);
    const auto uiId = f.id("ui_id"), miId = f.id("mi_id");
    NewMessage m;
    m.content = f.text("content");
    // The codes differ from sendMessage: here "3" is a missing mi_id, "4" an unknown user, "5" a
    // missing message and "6" a banned word.
    const char *code = !uiId ? "0" : f.text("flag").empty() ? "1" : m.content.empty() ? "2" : !miId ? "3" : nullptr;
    if (!code && !s.userExists(*uiId))
        code = "4";
    if (!code && !messageExists(s, *miId))
        code = "5";
    if (!code && isLocked(s, *uiId))
        code = "7";
    if (!code && !actsAs(s, req, *uiId))
        code = kNotYourSession;
    if (!code && containsBannedWord(m.content))
        code = "6";
    if (code)
        return answer(res, failEnvelope(code, Json::emptyObject()));
    m.uiId = *uiId;
    m.kind = kind;
    m.refId = *miId;
    m.flag = f.id("flag").value_or(3);
    m.model = f.text("model");
    // id is the comment's own, and the answer describes it even when a forward follows.
    const auto id = postMessage(s, m);
    // A comment may also be passed on to the commenter's followers as a forward.
    if (kind == MessageKind::Comment && f.text("isforward") == "1") {
        // The same NewMessage is posted again with only its kind changed, so the forward carries
        // the comment's content, flag and reference.
        m.kind = MessageKind::Forward;
        postMessage(s, m);
    }
    answer(res, okEnvelope(commentPairJson(s, id).json()));
}

void collect(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id"), miId = f.id("mi_id");
    const char *code = refusalOfActOnMessage(s, req, uiId, miId);
    // A message collected twice is refused with "4" rather than stored again.
    if (!code && s.db().scalar("SELECT 1 FROM collections WHERE ui_id = ? AND mi_id = ?", *uiId, *miId))
        code = "4";
    if (code)
        return answer(res, failEnvelope(code));
    s.db().run("INSERT INTO collections (ui_id, mi_id, createtime) VALUES (?, ?, ?)", *uiId, *miId, Service::now());
    answer(res, okEnvelope(Json::str("")));
}

void deleteCollection(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id"), miId = f.id("mi_id");
    // The message itself need not exist, so collections of deleted messages can still be removed.
    if (!uiId || !miId)
        return answer(res, failEnvelope(!uiId ? "0" : "1"));
    if (!actsAs(s, req, *uiId))
        return answer(res, failEnvelope(kNotYourSession));
    s.db().run("DELETE FROM collections WHERE ui_id = ? AND mi_id = ?", *uiId, *miId);
    // No row removed means the pair was never collected, which answers "2".
    if (s.db().changes() == 0)
        return answer(res, failEnvelope("2"));
    answer(res, okEnvelope(Json::str("")));
}

void deleteMessage(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id"), miId = f.id("mi_id");
    if (!uiId || !miId)
        return answer(res, failEnvelope(!uiId ? "0" : "1"));
    Stmt q = s.db().prepare("SELECT ui_id, kind, ref_id FROM messages WHERE mi_id = ? AND deleted = 0");
    q.args(*miId);
    if (!q.step())
        return answer(res, failEnvelope("2"));
    // Someone else's message and a wrong session share code "3", so the answer does not tell them
    // apart.
    if (q.i64(0) != *uiId || !actsAs(s, req, *uiId))
        return answer(res, failEnvelope("3"));
    const auto kind = static_cast<MessageKind>(q.i64(1));
    const auto ref = q.i64(2);
    // Deletion only sets the flag; the row stays in place.
    s.db().run("UPDATE messages SET deleted = 1 WHERE mi_id = ?", *miId);
    // The parent's comment or forward count drops by one, never below 0.
    if (kind == MessageKind::Comment)
        s.db().run("UPDATE messages SET pl_count = MAX(pl_count - 1, 0) WHERE mi_id = ?", ref);
    if (kind == MessageKind::Forward)
        s.db().run("UPDATE messages SET zb_count = MAX(zb_count - 1, 0) WHERE mi_id = ?", ref);
    answer(res, okEnvelope(Json::str("")));
}

// The list of each type, selecting over "m"; ?1 is the user, ?2 the channel.
const char *listCondition(const std::string &type)
{
    // Numbered parameters let ?1 appear twice in one condition while args binds each value once. A
    // type not listed here, such as "1", yields nullptr.
    if (type == "0")
        return "m.chat = 0 AND m.ci_id = ?2";
    if (type == "2")
        return "m.chat = 0 AND m.kind != 1 AND m.ui_id = ?1";
    if (type == "3")
        return "m.mi_id IN (SELECT mi_id FROM mentions WHERE ui_id = ?1)";
    if (type == "4")
        return "m.kind = 1 AND m.ui_id != ?1 AND m.ref_id IN (SELECT mi_id FROM messages WHERE ui_id = ?1)";
    if (type == "5")
        return "m.mi_id IN (SELECT mi_id FROM collections WHERE ui_id = ?1)";
    if (type == "6")
        return "m.kind = 1 AND m.ui_id = ?1";
    if (type == "7")
        return "m.chat = 0 AND m.kind != 1 AND (m.ui_id = ?1 OR m.ui_id IN (SELECT ai_id FROM follows WHERE ui_id = ?1))";
    if (type == "8")
        return "m.chat = 1";
    return nullptr;
}

// Unread counters that a first page of a list clears for its owner.
const char *counterOf(const std::string &type)
{
    // Only lists 3, 4 and 7 have a counter; every other type yields nullptr.
    return type == "3" ? "UPDATE users SET new_at = 0 WHERE ui_id = ?"
         : type == "4" ? "UPDATE users SET new_comment = 0 WHERE ui_id = ?"
         : type == "7" ? "UPDATE users SET new_feed = 0 WHERE ui_id = ?"
                       : nullptr;
}

void loadList(Service &s, const httplib::Request &req, httplib::Response &res, const std::string &action)
{
    const Form f(req);
    const std::string type = f.text("type");
    const char *condition = listCondition(type);
    // The client reads "make" from every "/loadmore" answer, refusals included.
    const auto refuse = [&res](const char *code) {
        // status "1" with make "2" tells the client that nothing further is to be loaded.
        answer(res, JObj().str("status", "1").str("error", code).str("make", "2").add("data", Json::emptyArray()));
    };
    if (!condition)
        return refuse("0");
    const auto uiId = f.id("ui_id").value_or(0);
    // A size of 500 gives 50, 0 gives 1, and none gives 15.
    const auto size = std::clamp<std::int64_t>(f.id("size").value_or(kDefaultPageSize), 1, kMaxPageSize);
    const auto timeline = f.id("timeline");
    // "/load" starts from the newest message and ignores timeline; the other two page against it
    // and refuse without it.
    if (action != "/load" && !timeline)
        return refuse("1");
    std::string sql = std::string("SELECT m.mi_id FROM messages m WHERE m.deleted = 0 AND ") + condition;
    // loadmore reads messages older than timeline and loadnew newer ones; both return the newest
    // rows first.
    if (action == "/loadmore")
        sql += " AND m.createtime < ?3";
    else if (action == "/loadnew")
        sql += " AND m.createtime > ?3";
    sql += " ORDER BY m.createtime DESC, m.mi_id DESC LIMIT ?4";
    Stmt q = s.db().prepare(sql);
    // One row more than the page tells whether older messages remain.
    q.args(uiId, f.id("ci_id").value_or(0), timeline.value_or(0), size + 1);
    // ?3 is bound to 0 when no timeline was given, which only "/load" can reach, and "/load" never
    // reads it.
    std::vector<std::int64_t> ids;
    while (q.step())
        ids.push_back(q.i64(0));
    // With size 15 and 16 rows found, the 16th is dropped and make becomes "1"; 15 rows or fewer
    // give "2".
    const bool more = static_cast<std::int64_t>(ids.size()) > size;
    if (more)
        ids.pop_back();
    JArr list;
    for (const auto id : ids)
        list.add(messagePairJson(s, id));
    // Counters clear only on "/load" and only when the caller is signed in as ui_id, so another
    // viewer's read leaves them set.
    if (const char *reset = counterOf(type); reset && action == "/load" && actsAs(s, req, uiId))
        s.db().run(reset, uiId);
    answer(res, JObj().str("status", "0").str("error", "").str("make", more ? "1" : "2").add("data", list.json()));
}

} // namespace

void addMessageRoutes(httplib::Server &server, Service &service)
{
    using Req = const httplib::Request;
    using Res = httplib::Response;
    post(server, service, "/message_send.do", [](Service &s, Req &q, Res &r) { sendMessage(s, q, r, false); });
    post(server, service, "/message_send_chat.do", [](Service &s, Req &q, Res &r) { sendMessage(s, q, r, true); });
    post(server, service, "/message_chat.do", chatForward);
    post(server, service, "/message_comment.do",
         [](Service &s, Req &q, Res &r) { commentOrForward(s, q, r, MessageKind::Comment); });
    post(server, service, "/message_forward.do",
         [](Service &s, Req &q, Res &r) { commentOrForward(s, q, r, MessageKind::Forward); });
    post(server, service, "/message_collection.do", collect);
    post(server, service, "/message_del.do", deleteMessage);
    post(server, service, "/message_del_collection.do", deleteCollection);
    // Each lambda captures its own copy of action, so the three routes keep distinct paths after
    // the loop ends.
    for (const std::string action : {"/load", "/loadmore", "/loadnew"})
        post(server, service, action, [action](Service &s, Req &q, Res &r) { loadList(s, q, r, action); });
}

} // namespace velmor::dev
