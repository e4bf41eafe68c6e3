/*
 * Builds the JSON objects of the client API from database rows: users, messages, channels,
 * programme items, private messages and pieces. loadUser reads one user row into a UserRow, and
 * userInfoJson and userLoginJson assemble it from the shared head and tail helpers; the login form
 * adds counts and unread numbers. Each record builder returns an empty JObj when its row is
 * missing, and messageJson also does so for a deleted message. Nested builders depend on this:
 * messageJson embeds userJsonById, and pairJson embeds messageJson twice. Image members of
 * different sizes all carry the same picture URL.
 */
#include "Records.h"

#include "Service.h"

#include <algorithm>

namespace velmor::dev {
namespace {

// loadUser reads these columns by position 0 to 19, so any change here needs matching index
// changes there.
const char kUserColumns[] =
    "SELECT ui_id, nickname, email, avatar, mood, sex, description, birthday, constellation, createtime, "
    "updatetime, online_time, type, province, city, locked, new_at, new_comment, new_fans, new_feed "
    "FROM users WHERE ui_id = ?";

JObj signJson(const UserRow &u)
{
    return JObj().str("city", u.city).str("province", u.province);
}

// The members from ui_id to ui_updatetime.
void addUserHead(Service &s, JObj &o, const UserRow &u, Audience audience)
{
    o.num("ui_id", u.id)
        .str("ui_nickname", u.nickname)
        .str("ui_loginname", audience == Audience::Owner ? u.email : std::string())
        .str("ui_avatar", s.pictureUrl(u.avatar))
        .str("ui_mood", u.mood)
        .num("ui_sex", u.sex)
        .str("ui_description", u.description)
        .str("ui_birthday", u.birthday)
        .str("ui_constellation", u.constellation)
        .num("ui_createtime", u.createtime)
        .num("ui_updatetime", u.updatetime);
}

void addUserTail(JObj &o, const UserRow &u)
{
    o.num("ui_online_time", u.onlineTime).num("ui_leval", levelOf(u.onlineTime)).num("ui_type", u.type);
}

void addCounts(Service &s, JObj &o, std::int64_t uiId)
{
    Db &db = s.db();
    // uc_attention counts the rows where the user is the follower (ui_id), and uc_fans the rows
    // where the user is followed (ai_id).
    o.num("uc_attention", db.scalar("SELECT COUNT(*) FROM follows WHERE ui_id = ?", uiId).value_or(0))
        .num("uc_fans", db.scalar("SELECT COUNT(*) FROM follows WHERE ai_id = ?", uiId).value_or(0))
        .num("uc_coll_message",
             db.scalar("SELECT COUNT(*) FROM collections c JOIN messages m ON m.mi_id = c.mi_id "
                       "WHERE c.ui_id = ? AND m.deleted = 0", uiId).value_or(0))
        .num("uc_send_message",
             db.scalar("SELECT COUNT(*) FROM messages WHERE ui_id = ? AND deleted = 0 AND chat = 0", uiId).value_or(0))
        .num("uc_channel", db.scalar("SELECT COUNT(*) FROM channels WHERE ui_id = ? AND deleted = 0", uiId).value_or(0));
}

void addUnread(Service &s, JObj &o, const UserRow &u)
{
    o.num("uc_new_at", u.newAt)
        .num("uc_new_comment", u.newComment)
        .num("uc_new_occasionally", unreadPrivateCount(s, u.id))
        .num("uc_new_fans", u.newFans);
}

JObj userJsonById(Service &s, std::int64_t uiId)
{
    const auto u = loadUser(s, uiId);
    // A missing user gives an empty object, which messageJson then places under "info".
    return u ? userInfoJson(s, *u) : JObj();
}

JObj gisJson(const Stmt &m, int first)
{
    const std::string address = m.text(first), province = m.text(first + 1), country = m.text(first + 2),
                      city = m.text(first + 3);
    // When all four columns are empty, the result is an empty object rather than four empty
    // strings.
    if (address.empty() && province.empty() && country.empty() && city.empty())
        return {};
    return JObj().str("address", address).str("province", province).str("country", country).str("city", city);
}

JObj pairJson(Service &s, std::int64_t miId, bool commentFirst)
{
    const JObj message = messageJson(s, miId);
    // The ref_id lookup ignores the deleted flag; a ref_id of 0, or no row at all, leaves
    // "comment" empty.
    const auto ref = s.db().scalar("SELECT ref_id FROM messages WHERE mi_id = ?", miId).value_or(0);
    const JObj referred = ref ? messageJson(s, ref) : JObj();
    // In both forms "comment" holds the referred message; only the order in which the two members
    // are added differs.
    if (commentFirst)
        return JObj().obj("comment", referred).obj("message", message);
    return JObj().obj("message", message).obj("comment", referred);
}

} // namespace

std::optional<UserRow> loadUser(Service &s, std::int64_t uiId)
{
    Stmt q = s.db().prepare(kUserColumns);
    q.args(uiId);
    // No row for the id gives nullopt.
    if (!q.step())
        return std::nullopt;
    UserRow u;
    u.id = q.i64(0);
    u.nickname = q.text(1);
    u.email = q.text(2);
    u.avatar = q.text(3);
    u.mood = q.text(4);
    u.sex = q.i64(5);
    u.description = q.text(6);
    u.birthday = q.text(7);
    u.constellation = q.text(8);
    u.createtime = q.i64(9);
    u.updatetime = q.i64(10);
    u.onlineTime = q.i64(11);
    u.type = q.i64(12);
    u.province = q.text(13);
    u.city = q.text(14);
    u.locked = q.i64(15);
    u.newAt = q.i64(16);
    u.newComment = q.i64(17);
    u.newFans = q.i64(18);
    u.newFeed = q.i64(19);
    return u;
}

std::int64_t levelOf(std::int64_t onlineMinutes)
{
    // One level per ten hours online, as the profile's badge hint explains it.
    return std::min<std::int64_t>(1 + onlineMinutes / 600, 30);
}

std::int64_t unreadPrivateCount(Service &s, std::int64_t uiId)
{
    return s.db()
        .scalar("SELECT COUNT(*) FROM private_messages WHERE receiver = ? AND unread = 1 AND hidden_receiver = 0", uiId)
        .value_or(0);
}

JObj userInfoJson(Service &s, const UserRow &u, Audience audience)
{
    JObj o;
    addUserHead(s, o, u, audience);
    addUserTail(o, u);
    // Here ui_sign follows the tail members, while userLoginJson adds it before them.
    o.obj("ui_sign", signJson(u));
    return o;
}

JObj userLoginJson(Service &s, const UserRow &u)
{
    JObj o;
    addUserHead(s, o, u, Audience::Owner);
    o.obj("ui_sign", signJson(u));
    addUserTail(o, u);
    // Only the login form carries the counts and unread numbers.
    addCounts(s, o, u.id);
    addUnread(s, o, u);
    return o;
}

JObj userCountJson(Service &s, std::int64_t uiId)
{
    JObj o;
    addCounts(s, o, uiId);
    return o;
}

std::string relationCode(Service &s, std::int64_t viewer, std::int64_t user)
{
    const bool follows = s.db().scalar("SELECT 1 FROM follows WHERE ui_id = ? AND ai_id = ?", viewer, user).has_value();
    const bool followed = s.db().scalar("SELECT 1 FROM follows WHERE ui_id = ? AND ai_id = ?", user, viewer).has_value();
    // "2" means each follows the other, "0" means only the viewer follows, "1" means only the user
    // follows the viewer, and "-1" means neither.
    return follows && followed ? "2" : follows ? "0" : followed ? "1" : "-1";
}

JObj attentionJson(Service &s, std::int64_t viewer, std::int64_t user)
{
    Stmt q = s.db().prepare("SELECT ua_id, createtime, name FROM follows WHERE ui_id = ? AND ai_id = ?");
    q.args(viewer, user);
    // Without a follow row, ua_id and ua_createtime are 0 and ua_name is empty, but ua_type is
    // still computed.
    const bool found = q.step();
    return JObj()
        .num("ua_id", found ? q.i64(0) : 0)
        .num("ua_createtime", found ? q.i64(1) : 0)
        .str("ua_type", relationCode(s, viewer, user))
        .str("ua_name", found ? q.text(2) : std::string());
}

JObj messageJson(Service &s, std::int64_t miId)
{
    Stmt m = s.db().prepare(
        "SELECT mi_id, content, kind, image, voice, createtime, ui_id, zb_count, pl_count, latlng, flag, blag, "
        "gis_address, gis_province, gis_country, gis_city, duration FROM messages WHERE mi_id = ? AND deleted = 0");
    m.args(miId);
    if (!m.step())
        return {};
    // One URL fills all three image-size members.
    const std::string image = s.pictureUrl(m.text(3));
    return JObj()
        .num("mi_id", m.i64(0))
        .str("mi_content", m.text(1))
        .num("mi_type", m.i64(2))
        .str("mi_image_b", image)
        .str("mi_image_s", image)
        .str("mi_image_m", image)
        .str("mi_voice", s.voiceUrl(m.text(4)))
        .num("mi_createtime", m.i64(5))
        .num("ui_id", m.i64(6))
        .num("mi_zb_count", m.i64(7))
        .num("mi_pl_count", m.i64(8))
        .str("mi_link", "")
        .str("mi_map", "")
        .str("mi_latlng", m.text(9))
        .num("mi_flag", m.i64(10))
        .str("mi_content_blag", m.text(11))
        .obj("mi_gis", gisJson(m, 12))
        .num("mi_duration", m.i64(16))
        .obj("info", userJsonById(s, m.i64(6)));
}

JObj messagePairJson(Service &s, std::int64_t miId)
{
    return pairJson(s, miId, false);
}

JObj commentPairJson(Service &s, std::int64_t miId)
{
    return pairJson(s, miId, true);
}

JObj channelInfoJson(Service &s, std::int64_t ciId)
{
    Stmt c = s.db().prepare(
        "SELECT ci_id, name, description, image, createtime, ui_id, tag, type, updatetime FROM channels WHERE ci_id = ?");
    c.args(ciId);
    if (!c.step())
        return {};
    const std::string image = s.pictureUrl(c.text(3));
    // The message count leaves out deleted messages.
    const auto count = s.db().scalar("SELECT COUNT(*) FROM messages WHERE ci_id = ? AND deleted = 0", ciId).value_or(0);
    return JObj()
        .num("ci_id", c.i64(0))
        .str("ci_name", c.text(1))
        .str("ci_description", c.text(2))
        .str("ci_image", image)
        .num("ci_createtime", c.i64(4))
        .num("ui_id", c.i64(5))
        .str("ci_tag", c.text(6))
        .num("ci_type", c.i64(7))
        .str("ci_image_one", image)
        .str("ci_image_two", image)
        .num("ci_updatetime", c.i64(8))
        .num("ci_message_count", count)
        .str("ci_blag_tag", "")
        .str("ci_dynamic", "")
        .str("ci_char", "");
}

JObj channelEntryJson(Service &s, std::int64_t ciId)
{
    // A missing channel gives owner 0.
    const auto owner = s.db().scalar("SELECT ui_id FROM channels WHERE ci_id = ?", ciId).value_or(0);
    JArr visitors;
    // Only the ten most recent visits are read, and visitors whose user row is missing are
    // skipped.
    Stmt v = s.db().prepare("SELECT ui_id FROM channel_visits WHERE ci_id = ? ORDER BY time DESC LIMIT 10");
    v.args(ciId);
    while (v.step()) {
        if (const auto u = loadUser(s, v.i64(0)))
            visitors.add(userInfoJson(s, *u));
    }
    // rece_user is added from the array's JSON value rather than as a JObj.
    return JObj().obj("info", channelInfoJson(s, ciId)).obj("user", userJsonById(s, owner)).add("rece_user", visitors.json());
}

JObj itemJson(Service &s, std::int64_t ifId, bool withCurrent)
{
    Stmt q = s.db().prepare(
        "SELECT i.if_id, e.nickname, e.ei_id, i.guest, i.content, i.date, i.starttime, i.endtime, p.name, "
        "p.description, p.image, p.image_one, e.name, e.phone, e.image, e.createtime, e.descriptions "
        "FROM items i JOIN programmes p ON p.ii_id = i.ii_id JOIN presenters e ON e.ei_id = p.ei_id "
        "WHERE i.if_id = ?");
    q.args(ifId);
    if (!q.step())
        return {};
    JObj o;
    o.num("if_id", q.i64(0))
        .str("ei_nickname", q.text(1))
        .num("ei_id", q.i64(2))
        .str("if_guest", q.text(3))
        .str("if_content", q.text(4))
        .str("if_date", q.text(5))
        .num("if_starttime", q.i64(6))
        .num("if_endtime", q.i64(7))
        .str("ii_name", q.text(8))
        .str("ii_description", q.text(9))
        .str("ii_image", s.pictureUrl(q.text(10)))
        .str("ii_image_one", s.pictureUrl(q.text(11)))
        .str("ei_name", q.text(12))
        .str("ei_phone", q.text(13))
        .str("ei_image", s.pictureUrl(q.text(14)))
        .num("ei_createtime", q.i64(15))
        .str("ei_descriptions", q.text(16));
    // The item is current when its start time is at or before now and now is before its end time;
    // with start 100 and end 200, now = 200 gives "0".
    if (withCurrent) {
        const auto now = Service::now();
        o.str("current", q.i64(6) <= now && now < q.i64(7) ? "1" : "0");
    }
    return o;
}

JObj privateMessageJson(Service &s, std::int64_t oiId)
{
    // The join on users makes a message whose sender has no user row return an empty object.
    Stmt q = s.db().prepare(
        "SELECT p.oi_id, p.createtime, p.content, p.image, p.duration, p.voice, p.blag, p.latlng, p.flag, p.uo_id, "
        "p.sender, u.avatar, u.nickname FROM private_messages p JOIN users u ON u.ui_id = p.sender WHERE p.oi_id = ?");
    q.args(oiId);
    if (!q.step())
        return {};
    const std::string image = s.pictureUrl(q.text(3));
    return JObj()
        .num("oi_id", q.i64(0))
        .num("oi_createtime", q.i64(1))
        .str("oi_content", q.text(2))
        .str("oi_image", image)
        .str("oi_image_s", image)
        .str("oi_image_m", image)
        .num("oi_duration", q.i64(4))
        .str("oi_voice", s.voiceUrl(q.text(5)))
        .str("oi_gis", "")
        .str("oi_map", "")
        .str("oi_content_blag", q.text(6))
        .str("oi_latlng", q.text(7))
        .num("oi_flag", q.i64(8))
        .num("uo_id", q.i64(9))
        .num("ui_id", q.i64(10))
        .str("ui_avatar", s.pictureUrl(q.text(11)))
        .str("ui_nickname", q.text(12));
}

JObj pieceJson(Service &s, std::int64_t piId)
{
    Stmt q = s.db().prepare("SELECT pi_id, content, reply, createtime, replytime FROM pieces WHERE pi_id = ?");
    q.args(piId);
    if (!q.step())
        return {};
    return JObj()
        .num("pi_id", q.i64(0))
        .str("pi_content", q.text(1))
        .str("pi_reply", q.text(2))
        .num("pi_createtime", q.i64(3))
        .num("pi_replytime", q.i64(4));
}

} // namespace velmor::dev
