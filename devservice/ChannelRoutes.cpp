// The programme on air and its schedule, notes to the programme, channels and their visits.

#include "Http.h"
#include "Records.h"
#include "Seed.h"
#include "Service.h"

namespace velmor::dev {
namespace {

constexpr std::int64_t kDefaultChannelPage = 10;
constexpr std::int64_t kMaxChannelPage = 100;
constexpr std::int64_t kDayMs = 24 * 3600 * 1000;

void currentItem(Service &s, const httplib::Request &, httplib::Response &res)
{
    ensureSchedule(s);
    const auto now = Service::now();
    const auto id = s.db().scalar("SELECT if_id FROM items WHERE starttime <= ? AND endtime > ?", now, now);
    if (!id)
        return answer(res, failEnvelope(kInternalError, Json::emptyObject()));
    answer(res, okEnvelope(itemJson(s, *id, false).json()));
}

void schedule(Service &s, const httplib::Request &, httplib::Response &res)
{
    ensureSchedule(s);
    const auto now = Service::now();
    JArr days;
    for (const auto &day : {Service::dayText(now), Service::dayText(now + kDayMs)}) {
        Stmt q = s.db().prepare("SELECT if_id FROM items WHERE date = ? ORDER BY starttime");
        q.args(day);
        JArr items;
        while (q.step())
            items.add(itemJson(s, q.i64(0), true));
        days.add(JObj().str("date", day).add("data", items.json()));
    }
    answer(res, okEnvelope(days.json()));
}

void sendPiece(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto ifId = f.id("if_id"), uiId = f.id("ui_id");
    const std::string content = f.text("content");
    const char *code = !ifId ? "0" : !uiId ? "1" : content.empty() ? "2" : nullptr;
    if (code)
        return answer(res, failEnvelope(code));
    if (!s.userExists(*uiId))
        return answer(res, failEnvelope("3"));
    if (!s.db().scalar("SELECT 1 FROM items WHERE if_id = ?", *ifId))
        return answer(res, failEnvelope("0"));
    if (!actsAs(s, req, *uiId))
        return answer(res, failEnvelope(kNotYourSession));
    s.db().run("INSERT INTO pieces (if_id, ui_id, content, createtime) VALUES (?, ?, ?, ?)", *ifId, *uiId, content,
               Service::now());
    answer(res, okEnvelope(Json::str(std::to_string(s.db().lastId()))));
}

void channels(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto answerList = [&](const std::vector<std::int64_t> &ids, bool isEnd) {
        JArr list;
        for (const auto id : ids)
            list.add(channelEntryJson(s, id));
        answer(res, JObj().str("status", "0").str("error", "").str("isend", isEnd ? "1" : "0").add("data", list.json()));
    };
    if (f.has("ci_id")) {
        const auto ciId = f.id("ci_id");
        if (!ciId || !s.db().scalar("SELECT 1 FROM channels WHERE ci_id = ? AND deleted = 0", *ciId)) {
            // The client reads "isend" from every answer, refusals included.
            return answer(res, JObj().str("status", "1").str("error", "0").str("isend", "1").add("data", Json::emptyArray()));
        }
        return answerList({*ciId}, true);
    }
    const Page page = pageOf(f, kDefaultChannelPage, kMaxChannelPage);
    const auto owner = f.id("ui_id").value_or(0);
    const auto type = f.id("type").value_or(-1);
    // ?1 owner (0: any), ?2 type (-1: any); official channels in their fixed order, user
    // channels newest change first.
    const std::string where = "deleted = 0 AND (?1 = 0 OR ui_id = ?1) AND (?2 = -1 OR type = ?2)";
    const auto total = s.db().scalar("SELECT COUNT(*) FROM channels WHERE " + where, owner, type).value_or(0);
    Stmt q = s.db().prepare("SELECT ci_id FROM channels WHERE " + where
                            + " ORDER BY type DESC, CASE WHEN type = 1 THEN ci_id ELSE -updatetime END LIMIT ?3 OFFSET ?4");
    q.args(owner, type, page.size, page.offset);
    std::vector<std::int64_t> ids;
    while (q.step())
        ids.push_back(q.i64(0));
    answerList(ids, page.offset + page.size >= total);
}

void saveChannel(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id");
    const std::string name = f.text("name");
    if (!uiId || name.empty())
        return answer(res, failEnvelope(!uiId ? "0" : "1", Json::emptyObject()));
    if (!s.userExists(*uiId))
        return answer(res, failEnvelope("4", Json::emptyObject()));
    const auto ciId = f.id("ci_id");
    if (f.has("ci_id") && !f.text("ci_id").empty()) {
        Stmt c = s.db().prepare("SELECT ui_id, type FROM channels WHERE ci_id = ? AND deleted = 0");
        c.args(ciId.value_or(0));
        if (!ciId || !c.step())
            return answer(res, failEnvelope("3", Json::emptyObject()));
        if (c.i64(0) != *uiId || c.i64(1) == 1)
            return answer(res, failEnvelope("5", Json::emptyObject()));
    }
    if (!actsAs(s, req, *uiId))
        return answer(res, failEnvelope("5", Json::emptyObject()));
    if (const auto holder = s.db().scalar("SELECT ci_id FROM channels WHERE name = ? AND deleted = 0", name);
        holder && (!ciId || *holder != *ciId))
        return answer(res, failEnvelope("2", Json::emptyObject()));
    std::string image;
    if (storeUpload(s, f.file("image"), MediaKind::Picture, image) > Upload::Stored)
        return answer(res, failEnvelope(kInternalError, Json::emptyObject()));
    const auto now = Service::now();
    std::int64_t id = 0;
    if (ciId) {
        s.db().run("UPDATE channels SET name = ?, description = ?, tag = ?, image = CASE WHEN ? = '' THEN image ELSE ? END, "
                   "updatetime = ? WHERE ci_id = ?",
                   name, f.text("description"), f.text("tag"), image, image, now, *ciId);
        id = *ciId;
    } else {
        if (image.empty())
            image = defaultChannelPicture(s, name);
        s.db().run("INSERT INTO channels (name, description, image, createtime, ui_id, tag, type, updatetime) "
                   "VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
                   name, f.text("description"), image, now, *uiId, f.text("tag"), now);
        id = s.db().lastId();
    }
    answer(res, okEnvelope(channelInfoJson(s, id).json()));
}

void deleteChannel(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id"), ciId = f.id("ci_id");
    if (!uiId || !ciId)
        return answer(res, failEnvelope(!uiId ? "0" : "1"));
    Stmt c = s.db().prepare("SELECT ui_id, type FROM channels WHERE ci_id = ? AND deleted = 0");
    c.args(*ciId);
    if (!c.step())
        return answer(res, failEnvelope("2"));
    if (c.i64(1) == 1)
        return answer(res, failEnvelope("3"));
    if (c.i64(0) != *uiId || !actsAs(s, req, *uiId))
        return answer(res, failEnvelope(kNotYourSession));
    s.db().run("UPDATE channels SET deleted = 1, updatetime = ? WHERE ci_id = ?", Service::now(), *ciId);
    answer(res, okEnvelope(Json::str("")));
}

void channelLog(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const Form f(req);
    const auto uiId = f.id("ui_id"), ciId = f.id("ci_id");
    if (!uiId || !ciId)
        return answer(res, failEnvelope(!ciId ? "0" : "1"));
    if (!actsAs(s, req, *uiId))
        return answer(res, failEnvelope(kNotYourSession));
    if (!s.db().scalar("SELECT 1 FROM channels WHERE ci_id = ? AND deleted = 0", *ciId))
        return answer(res, failEnvelope("2"));
    s.db().run("INSERT INTO channel_visits (ci_id, ui_id, time) VALUES (?, ?, ?) "
               "ON CONFLICT (ci_id, ui_id) DO UPDATE SET time = excluded.time",
               *ciId, *uiId, Service::now());
    answer(res, okEnvelope(Json::str("")));
}

} // namespace

void addChannelRoutes(httplib::Server &server, Service &service)
{
    post(server, service, "/item", currentItem);
    post(server, service, "/items", schedule);
    post(server, service, "/piece.do", sendPiece);
    post(server, service, "/channel", channels);
    post(server, service, "/channel.do", saveChannel);
    post(server, service, "/channel_del.do", deleteChannel);
    post(server, service, "/channel_log.do", channelLog);
}

} // namespace velmor::dev
