/*
 * Creates first-start development data through the service's database, file store and message
 * functions. seedIfEmpty holds the database mutex and, only when no user exists yet, runs the
 * steps in a fixed order. Users come first, because later steps pick users by index from the
 * returned id list. The programme precedes ensureSchedule, which does nothing without programmes,
 * and the schedule precedes seedNotes, which attaches notes to the item on air now. Pictures are
 * generated and stored as files, and rows refer to them by stored name.
 */
#include "Seed.h"

#include "Events.h"
#include "Media.h"
#include "Security.h"
#include "Service.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace velmor::dev {
namespace {

constexpr std::int64_t kHourMs = 3600 * 1000;
constexpr std::int64_t kDayMs = 24 * kHourMs;
constexpr std::int64_t kZoneMs = 8 * kHourMs;   // the service's days run in UTC+8
// Items per day; ensureSchedule splits each day into this many equal spans of four hours.
constexpr int kItemsPerDay = 6;

// Picks a palette entry by index modulo its size, so any n, even a hash value, maps to an entry.
Rgb colourFor(std::size_t n)
{
    static const Rgb palette[] = {{77, 200, 238}, {238, 130, 90}, {120, 190, 110}, {200, 120, 210},
                                  {240, 200, 80}, {90, 140, 220}, {220, 90, 120},  {100, 200, 180}};
    return palette[n % std::size(palette)];
}

// Generates a square PNG of size pixels from colours n and n + 3, stores it, and returns the name
// the file store gives it.
std::string picture(Service &s, std::size_t n, int size = 96)
{
    return s.files().store(makePicturePng(size, colourFor(n), colourFor(n + 3), 12), "png");
}

// sex, type and locked go into the users columns of the same names; locked 1 seeds an account that
// session lookups reject.
struct SeedUser
{
    const char *nickname, *email, *province, *city, *description;
    int sex, type, locked;
};

const SeedUser kUsers[] = {
    {"Velmor电台", "radio@velmor.local", "上海", "上海", "Velmor社交电台官方账号", 2, 2, 0},
    {"小明", "xiaoming@velmor.local", "北京", "北京", "爱音乐，爱吉他", 0, 1, 0},
    {"小红", "xiaohong@velmor.local", "浙江", "杭州", "读书会发起人", 1, 0, 0},
    {"阿强", "aqiang@velmor.local", "广东", "广州", "摄影爱好者", 0, 0, 0},
    {"林小夕", "linxiaoxi@velmor.local", "四川", "成都", "唱歌给你听", 1, 1, 0},
    {"老王", "laowang@velmor.local", "江苏", "南京", "这个账号已被锁定", 0, 0, 1},
};

// Inserts each kUsers entry with a freshly salted hash of kSeedPassword and a generated avatar,
// and returns the ids in kUsers order, which every later step relies on. Times derive from now:
// created 30 days ago and updated one day ago. online_time is 90·i², e.g. 0, 90 and 360 for the
// first three users, and the birthday for index 2 is 1995-3-12.
std::vector<std::int64_t> seedUsers(Service &s, std::int64_t now)
{
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < std::size(kUsers); ++i) {
        const SeedUser &u = kUsers[i];
        const PasswordHash h = hashPassword(kSeedPassword);
        s.db().run("INSERT INTO users (email, nickname, pw_salt, pw_hash, pw_iterations, avatar, sex, description, "
                   "birthday, province, city, createtime, updatetime, online_time, type, locked) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   u.email, u.nickname, h.salt, h.hash, h.iterations, picture(s, i), u.sex, u.description,
                   "1995-" + std::to_string(i + 1) + "-" + std::to_string(10 + i), u.province, u.city,
                   now - 30 * kDayMs, now - kDayMs, static_cast<std::int64_t>(90 * i * i), u.type, u.locked);
        ids.push_back(s.db().lastId());
    }
    return ids;
}

// Each channel takes its owner from the id list by index and a picture from palette index 10
// onward. Users 1 to 4 each visit every channel, user v doing so v hours before now.
void seedChannels(Service &s, const std::vector<std::int64_t> &u, std::int64_t now)
{
    struct C { const char *name, *description, *tag; std::size_t owner; int type; };
    const C channels[] = {
        {"音乐之声", "每天不一样的好歌", "音乐", 0, 1},
        {"夜话电台", "深夜陪你聊聊天", "情感", 0, 1},
        {"旅行日记", "在路上的声音", "旅行", 0, 1},
        {"小明的吉他", "吉他弹唱与和弦分享", "吉他", 1, 0},
        {"读书会", "每周共读一本书", "读书", 2, 0},
    };
    std::size_t n = 10;
    for (const C &c : channels) {
        s.db().run("INSERT INTO channels (name, description, image, createtime, ui_id, tag, type, updatetime) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   c.name, c.description, picture(s, n++, 120), now - 20 * kDayMs, u[c.owner], c.tag, c.type,
                   now - 2 * kDayMs);
        const auto ci = s.db().lastId();
        for (std::size_t v = 1; v < 5; ++v)
            s.db().run("INSERT INTO channel_visits (ci_id, ui_id, time) VALUES (?, ?, ?)", ci, u[v],
                       now - static_cast<std::int64_t>(v) * kHourMs);
    }
}

// Inserts three presenters with ei_id 1 to 3 and six programmes with ii_id 1 to 6, giving
// programme i to presenter i % 3 + 1; e.g. ii_id 4 (i = 3) goes to presenter 1. image and
// image_one get the same stored picture.
void seedProgramme(Service &s)
{
    struct P { const char *nickname, *name, *phone, *description; };
    const P presenters[] = {{"阿木", "李木", "021-0000001", "早间节目主持人"},
                            {"小雨", "王雨", "021-0000002", "音乐节目主持人"},
                            {"大海", "陈海", "021-0000003", "夜间节目主持人"}};
    for (std::size_t i = 0; i < std::size(presenters); ++i) {
        const P &p = presenters[i];
        s.db().run("INSERT INTO presenters (ei_id, nickname, name, phone, image, createtime, descriptions) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)",
                   static_cast<std::int64_t>(i + 1), p.nickname, p.name, p.phone, picture(s, 20 + i, 78),
                   Service::now() - 100 * kDayMs, p.description);
    }
    const char *const names[kItemsPerDay][2] = {
        {"夜色温柔", "午夜的轻音乐"},  {"早安Velmor", "新一天的好心情"}, {"音乐下午茶", "午后的流行金曲"},
        {"城市故事", "听众来信与故事"}, {"晚高峰", "路上的陪伴"},          {"夜话", "深夜谈心"}};
    for (int i = 0; i < kItemsPerDay; ++i) {
        const std::string image = picture(s, 30 + static_cast<std::size_t>(i), 78);
        s.db().run("INSERT INTO programmes (ii_id, name, description, image, image_one, ei_id) VALUES (?, ?, ?, ?, ?, ?)",
                   i + 1, names[i][0], names[i][1], image, image, i % 3 + 1);
    }
}

// One message to post; author indexes the seeded users. Since the fields are set in aggregate
// order, an entry must give kind and ref before it can set chat, withPicture or withVoice.
struct SeedMessage
{
    std::size_t author;
    const char *content;
    MessageKind kind = MessageKind::Original;
    int ref = -1;          // index of an earlier seeded message
    bool chat = false;
    bool withPicture = false;
    bool withVoice = false;
};

// Uses the file named by the voiceSample option only when it opens, reads fully and sniffExtension
// recognises it as voice. Otherwise, or when the option is empty, it falls back to a generated
// silent MP3; the same 5 is set as each voice message's duration.
std::string voiceSample(Service &s)
{
    const std::string &path = s.options().voiceSample;
    if (!path.empty()) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream buf;
        buf << in.rdbuf();
        if (in && sniffExtension(buf.str(), MediaKind::Voice))
            return buf.str();
    }
    return makeSilentMp3(5);
}

// Posts the fixed list and then the extra entries through postMessage in list order, so each ref
// points to an id that is already in ids.
void seedMessages(Service &s, const std::vector<std::int64_t> &u, std::int64_t now)
{
    using K = MessageKind;
    std::vector<SeedMessage> list = {
        {0, "欢迎收听Velmor社交电台！[开心] 节目单见 https://velmor.example/schedule"},
        {1, "#音乐之声# 今天的歌单太棒了[大笑]，@小红 你听了吗？"},
        {2, "@小明 听了！[爱心] 特别喜欢第三首"},
        {3, "随手拍的晚霞[太阳]", K::Original, -1, false, true},
        {4, "给大家唱一段[害羞]", K::Original, -1, false, false, true},
        {1, "#小明的吉他# 新学的和弦，欢迎指点[强]"},
        {2, "#读书会# 本周共读《小王子》，@林小夕 @阿强 一起来吧[玫瑰]"},
        {3, "今天好累[睡觉]"},
        {1, "好美[色]", K::Forward, 3},
        {2, "同感[同意]", K::Comment, 1},
        {3, "@小明 弹得不错[给力]", K::Comment, 5},
        {4, "我报名！[可爱]", K::Comment, 6},
        {1, "谢谢支持[爱心]", K::Comment, 2},
        {0, "大家好，聊天室开张啦[开心]", K::Original, -1, true},
        {1, "今晚的节目是什么？[疑问]", K::Original, -1, true},
        {2, "@Velmor电台 点一首《晴天》[玫瑰]", K::Original, -1, true},
        {4, "晚上好[太阳]", K::Original, -1, true},
        {0, "正在播出：夜话 http://127.0.0.1/live", K::Original, -1, true},
    };
    const char *const thoughts[] = {"早上的咖啡[开心]", "下雨了[下雨]", "加班中[压力]", "周末去哪儿？[疑问]",
                                    "新买的耳机[给力]", "听歌打卡[强]",  "好饿[饥饿]",    "晚安[睡觉]"};
    // Sixteen extra entries: authors cycle through users 1 to 4, and the eight thoughts are used
    // twice.
    for (std::size_t i = 0; i < 16; ++i)
        list.push_back({1 + i % 4, thoughts[i % std::size(thoughts)]});

    const std::string voice = voiceSample(s);
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const SeedMessage &m = list[i];
        NewMessage n;
        n.uiId = u[m.author];
        n.content = m.content;
        n.kind = m.kind;
        n.chat = m.chat;
        n.refId = m.ref >= 0 ? ids[static_cast<std::size_t>(m.ref)] : 0;
        if (m.withPicture)
            n.image = s.files().store(makePicturePng(240, {250, 170, 90}, {255, 230, 120}, 20), "png");
        if (m.withVoice) {
            n.voice = s.files().store(voice, "mp3");
            n.duration = 5;
        }
        ids.push_back(postMessage(s, n));
        // Seeded messages lie minutes apart in the past, so that paging by time has steps.
        s.db().run("UPDATE messages SET createtime = ? WHERE mi_id = ?",
                   now - static_cast<std::int64_t>(list.size() - i) * 7 * 60 * 1000, ids.back());
    }
    // Index 3 is the list's picture message. It gets a location and is collected by user 1, while
    // user 2 collects index 1.
    s.db().run("UPDATE messages SET latlng = '30.27,120.15', gis_address = '西湖边', gis_province = '浙江', "
               "gis_country = '中国', gis_city = '杭州' WHERE mi_id = ?",
               ids[3]);
    s.db().run("INSERT INTO collections (ui_id, mi_id, createtime) VALUES (?, ?, ?)", u[1], ids[3], now);
    s.db().run("INSERT INTO collections (ui_id, mi_id, createtime) VALUES (?, ?, ?)", u[2], ids[1], now);
}

// Each follow pair is passed to followUser in order, first index then second; {1, 2} and {2, 1}
// make one mutual pair. The private messages are dated 5 minutes apart, the last one 5 minutes
// before now, so with four messages the first is 20 minutes old.
void seedSocial(Service &s, const std::vector<std::int64_t> &u)
{
    const std::pair<std::size_t, std::size_t> follows[] = {{1, 2}, {2, 1}, {3, 1}, {4, 1}, {1, 0}, {2, 4}, {3, 0}};
    for (const auto &[a, b] : follows)
        followUser(s, u[a], u[b], "");
    const struct { std::size_t from, to; const char *text; } pms[] = {
        {2, 1, "明天一起去听现场吗？[开心]"},
        {1, 2, "好呀！几点？"},
        {2, 1, "晚上七点，老地方见"},
        {3, 1, "借我的吉他什么时候还？[坏笑]"},
    };
    const auto now = Service::now();
    for (std::size_t i = 0; i < std::size(pms); ++i) {
        const auto id = sendPrivateMessage(s, NewPrivateMessage::text(u[pms[i].from], u[pms[i].to], pms[i].text));
        s.db().run("UPDATE private_messages SET createtime = ? WHERE oi_id = ?",
                   now - static_cast<std::int64_t>(std::size(pms) - i) * 5 * 60 * 1000, id);
    }
}

// Attaches two notes to the item whose span holds now: one with a reply half an hour after it, one
// without. When no item covers now, if_id 0 is stored.
void seedNotes(Service &s, const std::vector<std::int64_t> &u, std::int64_t now)
{
    const auto item = s.db().scalar("SELECT if_id FROM items WHERE starttime <= ? AND endtime > ?", now, now).value_or(0);
    s.db().run("INSERT INTO pieces (if_id, ui_id, content, reply, createtime, replytime) VALUES (?, ?, ?, ?, ?, ?)", item,
               u[1], "主持人好！想点一首《晴天》", "好的，马上为你播放！", now - kHourMs, now - kHourMs / 2);
    s.db().run("INSERT INTO pieces (if_id, ui_id, content, createtime) VALUES (?, ?, ?, ?)", item, u[2],
               "今天的节目真好听", now - kHourMs / 4);
}

} // namespace

// Creates items for yesterday, today and tomorrow in the service's UTC+8 days, skipping any date
// that already has an item; without programmes it does nothing. Each day gets six four-hour items:
// item i runs from dayStart + i·4 h, and odd i get a guest text.
void ensureSchedule(Service &s)
{
    if (!s.db().scalar("SELECT 1 FROM programmes LIMIT 1"))
        return;
    const auto now = Service::now();
    // Floors to local midnight: shift into UTC+8, cut to whole days, then shift back. E.g. 20:00
    // UTC is 04:00 the next local day, so todayStart is 16:00 UTC of the same UTC day.
    const auto todayStart = (now + kZoneMs) / kDayMs * kDayMs - kZoneMs;
    for (int d = -1; d <= 1; ++d) {
        const auto dayStart = todayStart + d * kDayMs;
        const std::string date = Service::dayText(dayStart);
        if (s.db().scalar("SELECT 1 FROM items WHERE date = ?", date))
            continue;
        const std::int64_t span = kDayMs / kItemsPerDay;
        for (int i = 0; i < kItemsPerDay; ++i) {
            // A row the table's constraints reject is skipped instead of failing the insert.
            s.db().run("INSERT OR IGNORE INTO items (ii_id, guest, content, date, starttime, endtime) VALUES (?, ?, ?, ?, ?, ?)",
                       i + 1, i % 2 ? "特邀嘉宾" : "", "本期内容：听众点歌与互动", date, dayStart + i * span,
                       dayStart + (i + 1) * span);
        }
    }
}

// The name's hash picks the colours, so within one program run the same name always gets the same
// colours.
std::string defaultChannelPicture(Service &s, const std::string &name)
{
    return picture(s, std::hash<std::string>{}(name), 120);
}

// The database mutex is held across both the emptiness check and the seeding, so two callers in
// the process cannot both find the store empty and seed it twice.
void seedIfEmpty(Service &s)
{
    std::lock_guard lock(s.db().mutex());
    if (s.db().scalar("SELECT 1 FROM users LIMIT 1"))
        return;
    const auto now = Service::now();
    const auto users = seedUsers(s, now);
    seedChannels(s, users, now);
    seedProgramme(s);
    ensureSchedule(s);
    seedMessages(s, users, now);
    seedSocial(s, users);
    seedNotes(s, users, now);
}

} // namespace velmor::dev
