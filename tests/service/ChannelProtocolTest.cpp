// ChannelProtocol on the wire and in its answers, against a loopback server.

#include "ChannelProtocol.h"
#include "ServiceAnswers.h"
#include "ServiceTestFixture.h"

#include <functional>

using namespace velmor;
using namespace velmor::test;
using namespace Qt::StringLiterals;

namespace {

// Checks the channel service functions from both sides through the ServiceTest fixture. The wire
// cases run one operation against a canned answer and compare the recorded method, path, multipart
// flag and form fields with those of the case. The remaining tests feed canned JSON through
// answer() and read the decoded response structures. Each WireCase carries a call that receives
// the path of a picture made by makeFile, so cases that upload a file send a real one. GetPiece is
// tested without the server, by decoding a pushed string directly.
struct WireCase
{
    const char *name;
    std::function<void(const QString &picture)> call;
    QByteArray path;
    bool multipart;
    QList<QPair<QString, QString>> fields;
};

std::ostream &operator<<(std::ostream &os, const WireCase &c) { return os << c.name; }

class ChannelWireTest : public ServiceTest, public ::testing::WithParamInterface<WireCase>
{
};

TEST_P(ChannelWireTest, SendsTheDesignedFieldsAndValuesInOrderToItsBase)
{
    // The answer carries every field a list call may read, so the call succeeds and only the
    // request is judged.
    answer(R"({"status":0,"error":"","isend":"0","data":[]})");
    GetParam().call(makeFile(u"cover.png"_s));
    const RecordedRequest r = server.lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path(), GetParam().path);
    EXPECT_EQ(sentMultipart(), GetParam().multipart);
    // Fields are compared as an ordered list of pairs, so both their order and their exact values
    // count.
    EXPECT_EQ(sentFields(), GetParam().fields);
}

// Runs an operation of the common (request, response, text) form and discards the answers, for
// cases where only the request matters.
template <class Req, class Resp>
void run(void (*op)(const Req &, Resp &, QString &), const Req &req)
{
    Resp resp;
    QString text;
    op(req, resp, text);
}

// Each field gets a distinct short value, so the wire case can see every field and its order.
TGetChannelRequest fullChannelRequest()
{
    TGetChannelRequest q;
    q.ui_id = u"1"_s; q.ci_id = u"2"_s; q.name = u"n"_s; q.description = u"d"_s; q.tag = u"t"_s;
    q.blag = u"b"_s; q.type = u"0"_s; q.size = u"10"_s; q.page = u"1"_s; q.order_type = u"o"_s;
    q.order_dir = u"r"_s;
    return q;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ChannelWireTest,
    ::testing::Values(
        WireCase{"GetItemInfoSendsNothing", [](auto) { run(GetItemInfo, TGetItemInfoRequest()); }, "/channelread/item", false, {}},
        WireCase{"GetChannelProgramSendsNothing", [](auto) {
                     TGetChannelProgramResponse resp;
                     QString text;
                     GetChannelProgram(resp, text);
                 }, "/channelread/items", false, {}},
        WireCase{"GetChannelAllFields", [](auto) { run(GetChannel, fullChannelRequest()); }, "/channelread/channel", false,
                 {{u"ui_id"_s, u"1"_s}, {u"ci_id"_s, u"2"_s}, {u"name"_s, u"n"_s}, {u"description"_s, u"d"_s},
                  {u"tag"_s, u"t"_s}, {u"blag"_s, u"b"_s}, {u"type"_s, u"0"_s}, {u"size"_s, u"10"_s}, {u"page"_s, u"1"_s},
                  {u"order_type"_s, u"o"_s}, {u"order_dir"_s, u"r"_s}}},
        WireCase{"GetChannelEmptyRequest", [](auto) { run(GetChannel, TGetChannelRequest()); }, "/channelread/channel", false, {}},
        WireCase{"SendPiece", [](auto) {
                     TSendPieceRequest q;
                     // flag is set here but must not appear among the sent fields. The content,
                     // which has & and Chinese text, must arrive as written.
                     q.if_id = u"5"_s; q.ui_id = u"7"_s; q.content = u"点歌 & 问好"_s; q.flag = u"3"_s;
                     run(SendPiece, q);
                 }, "/channelwrite/piece.do", false, {{u"if_id"_s, u"5"_s}, {u"ui_id"_s, u"7"_s}, {u"content"_s, u"点歌 & 问好"_s}}},
        WireCase{"CreateChannelWithPicture", [](const QString &picture) {
                     TCreateChannelRequest q;
                     // image holds the local path of the picture, so the request goes multipart,
                     // and the recorded fields show the file as @cover.png.
                     q.ui_id = u"7"_s; q.name = u"夜航"_s; q.description = u"d"_s; q.tag = u"t"_s; q.image = picture;
                     run(CreateChannel, q);
                 }, "/channelwrite/channel.do", true,
                 {{u"ui_id"_s, u"7"_s}, {u"name"_s, u"夜航"_s}, {u"description"_s, u"d"_s}, {u"tag"_s, u"t"_s},
                  {u"image"_s, u"@cover.png"_s}}},
        WireCase{"EditChannelKeepingItsPictureUrl", [](auto) {
                     TCreateChannelRequest q;
                     // An image given as an http URL is neither uploaded nor sent as a field,
                     // though the request is still multipart. The empty description and tag are
                     // left out.
                     q.ui_id = u"7"_s; q.ci_id = u"3"_s; q.name = u"夜航"_s; q.image = u"http://img/c.png"_s;
                     run(CreateChannel, q);
                 }, "/channelwrite/channel.do", true, {{u"ui_id"_s, u"7"_s}, {u"ci_id"_s, u"3"_s}, {u"name"_s, u"夜航"_s}}},
        WireCase{"DeleteChannel", [](auto) {
                     TDeleteChannelRequest q;
                     q.ui_id = u"7"_s; q.ci_id = u"3"_s;
                     run(DeleteChannel, q);
                 }, "/channelwrite/channel_del.do", false, {{u"ui_id"_s, u"7"_s}, {u"ci_id"_s, u"3"_s}}},
        WireCase{"SaveChannelLog", [](auto) {
                     TSaveChannelLogRequest q;
                     q.ci_id = u"3"_s; q.ui_id = u"7"_s;
                     TSaveChannelLogResponse resp;
                     QString text;
                     SaveChannelLog(q, resp, text);
                 }, "/channelwrite/channel_log.do", false, {{u"ci_id"_s, u"3"_s}, {u"ui_id"_s, u"7"_s}}}),
    [](const auto &info) { return std::string(info.param.name); });

using ChannelProtocolTest = ServiceTest;

TEST_F(ChannelProtocolTest, NoteTextArrivesIntact)
{
    answer(R"({"status":0,"error":"","data":"17"})");
    TSendPieceRequest q;
    q.if_id = u"5"_s;
    // Characters that form encoding must escape (&, =, space, %), CJK text and a character outside
    // the BMP, so any lossy encoding shows in the decoded form value.
    q.content = u"a&b=c 100% 中文 😀"_s;
    TSendPieceResponse resp;
    QString text;
    SendPiece(q, resp, text);
    EXPECT_EQ(formValue(server.lastRequest().body, u"content"_s), q.content);
    EXPECT_EQ(resp.data, u"17"_s);
}

// Numbers in the JSON, such as ids, counts and times, are expected back as decimal strings:
// ci_message_count 12 is read as "12".
const QByteArray kChannelInfo =
    R"({"ci_id":3,"ci_name":"夜航","ci_description":"深夜节目","ci_image":"http://img/c.png","ci_createtime":1700000000001,)"
    R"("ui_id":7,"ci_tag":"音乐","ci_type":0,"ci_image_one":"","ci_image_two":"","ci_updatetime":1700000000002,)"
    R"("ci_message_count":12,"ci_blag_tag":"","ci_dynamic":"","ci_char":""})";

// A channel whose owner 7 has the given sign, and two visitors: 8 with userJson's default sign and
// 9 with an empty sign object.
QByteArray channelJson(const QByteArray &ownerSign)
{
    return R"({"info":)" + kChannelInfo + R"(,"user":)" + userJson("7", ownerSign) + R"(,"rece_user":[)" +
           userJson("8") + "," + userJson("9", "{}") + "]}";
}

TEST_F(ChannelProtocolTest, ChannelListReadsOwnersVisitorsAndIsend)
{
    answer(R"({"status":0,"error":"","isend":"1","data":[)" + channelJson("{}") + "," + channelJson(
               R"({"city":"北京","province":"北京"})") + "]}");
    TGetChannelResponse resp;
    QString text;
    GetChannel(TGetChannelRequest(), resp, text);
    ASSERT_FALSE(text.isEmpty());
    // On success the text is filled and equals the BodyText kept in the response.
    EXPECT_EQ(resp.BodyText, text);
    EXPECT_EQ(resp.isend, u"1"_s);
    ASSERT_EQ(resp.data.size(), 2u);
    const TGetChannel &first = *resp.data[0];
    EXPECT_EQ(first.info.ci_name, u"夜航"_s);
    EXPECT_EQ(first.info.ci_createtime, u"1700000000001"_s);
    EXPECT_TRUE(first.user.ui_sign.city.isEmpty());
    ASSERT_EQ(first.rece_user.size(), 2u);
    EXPECT_EQ(first.rece_user[0]->ui_sign.city, u"杭州"_s);
    EXPECT_EQ(first.rece_user[1]->ui_id, u"9"_s);
    EXPECT_EQ(resp.data[1]->user.ui_sign.city, u"北京"_s);

    // FreeChannels releases the decoded channels and leaves the list empty.
    resp.FreeChannels();
    EXPECT_TRUE(resp.data.empty());
}

TEST_F(ChannelProtocolTest, ChannelListEdgeCases)
{
    QString text;
    // A status given as the string "0" is accepted like the number 0.
    answer(R"({"status":"0","error":"","isend":"1","data":[]})");
    TGetChannelResponse empty;
    GetChannel(TGetChannelRequest(), empty, text);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(empty.data.empty());
    EXPECT_EQ(empty.isend, u"1"_s);

    // With status 1 the error code is kept and the data list is not read, even though the body
    // carries a channel.
    answer(R"({"status":1,"error":"0","isend":"0","data":[)" + channelJson("{}") + "]}");
    TGetChannelResponse missing;
    GetChannel(TGetChannelRequest(), missing, text);
    EXPECT_EQ(missing.error, u"0"_s);
    EXPECT_TRUE(missing.data.empty());

    // The second channel is broken: the first stays, the call fails, the page is kept.
    answer(R"({"status":0,"error":"","isend":"0","data":[)" + channelJson("{}") + R"(,{"info":{}}]})");
    TGetChannelResponse broken;
    GetChannel(TGetChannelRequest(), broken, text);
    // A failed decode, like the non-JSON page below, leaves text empty while BodyText still holds
    // the body.
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(broken.data.size(), 1u);
    EXPECT_FALSE(broken.BodyText.isEmpty());

    answer("<html><body>502 Bad Gateway</body></html>");
    TGetChannelResponse page;
    GetChannel(TGetChannelRequest(), page, text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(page.BodyText, u"<html><body>502 Bad Gateway</body></html>"_s);
}

QByteArray itemJson(const QByteArray &id, const QByteArray &extra = {})
{
    return R"({"if_id":)" + id + R"(,"ei_nickname":"阿杰","ei_id":2,"if_guest":"","if_content":"晚间新闻",)"
           R"("if_date":"2026-12-12","if_starttime":"20:00","if_endtime":"21:00","ii_name":"夜航",)"
           R"("ii_description":"d","ii_image":"i","ii_image_one":"i1","ei_name":"杰","ei_phone":"","ei_image":"e",)"
           R"("ei_createtime":1700000000000,"ei_descriptions":"主持人")" + extra + "}";
}

TEST_F(ChannelProtocolTest, ItemOnAirAndSchedule)
{
    QString text;
    answer(R"({"status":0,"error":"","data":)" + itemJson("88") + "}");
    TGetItemInfoResponse item;
    GetItemInfo(TGetItemInfoRequest(), item, text);
    EXPECT_EQ(item.data.if_id, u"88"_s);
    EXPECT_EQ(item.data.ei_descriptions, u"主持人"_s);

    // A failure status leaves the item unread but still returns text, unlike a broken list, where
    // text is empty.
    answer(R"({"status":1,"error":"-1","data":)" + itemJson("88") + "}");
    TGetItemInfoResponse failed;
    GetItemInfo(TGetItemInfoRequest(), failed, text);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(failed.error, u"-1"_s);
    EXPECT_TRUE(failed.data.if_id.isEmpty());

    // The schedule nests: each day is a date with its own list of items, and an empty day still
    // appears as an entry.
    answer(R"({"status":0,"error":"","data":[{"date":"2026-12-12","data":[)" + itemJson("1", R"(,"current":1)") +
           "," + itemJson("2", R"(,"current":0)") + R"(]},{"date":"2026-12-13","data":[]}]})");
    TGetChannelProgramResponse schedule;
    GetChannelProgram(schedule, text);
    ASSERT_EQ(schedule.data.size(), 2u);
    EXPECT_EQ(schedule.data[0]->date, u"2026-12-12"_s);
    ASSERT_EQ(schedule.data[0]->data.size(), 2u);
    // current is read from a number into the string "1".
    EXPECT_EQ(schedule.data[0]->data[0]->current, u"1"_s);
    EXPECT_EQ(schedule.data[0]->data[1]->if_id, u"2"_s);
    EXPECT_TRUE(schedule.data[1]->data.empty());
}

TEST_F(ChannelProtocolTest, CreatedChannelIsRead)
{
    answer(R"({"status":0,"error":"","data":)" + kChannelInfo + "}");
    TCreateChannelResponse resp;
    QString text;
    CreateChannel(TCreateChannelRequest(), resp, text);
    EXPECT_EQ(resp.data.ci_message_count, u"12"_s);

    // A failure answer without data keeps its error code and leaves data empty.
    answer(R"({"status":1,"error":"2"})");
    TDeleteChannelResponse deleted;
    DeleteChannel(TDeleteChannelRequest(), deleted, text);
    EXPECT_EQ(deleted.error, u"2"_s);
    EXPECT_TRUE(deleted.data.isEmpty());
}

TEST(GetPieceTest, DecodesAPushedReplyOrThrows)
{
    TGetPieceResponse reply;
    // GetPiece decodes a pushed JSON string without any request. On success it sets status to "0"
    // itself, since the string carries no status.
    GetPiece(uR"({"pi_id":5,"pi_content":"想听周杰伦","pi_reply":"马上安排","pi_createtime":1733990400000,"pi_replytime":1733990460000})"_s,
             reply);
    EXPECT_EQ(reply.status, u"0"_s);
    EXPECT_EQ(reply.data.pi_reply, u"马上安排"_s);
    EXPECT_EQ(reply.data.pi_replytime, u"1733990460000"_s);

    TGetPieceResponse partial;
    // A piece with missing fields throws ServiceError yet keeps the fields already read; a JSON
    // array in place of an object throws too.
    EXPECT_THROW(GetPiece(uR"({"pi_id":5,"pi_content":"x"})"_s, partial), ServiceError);
    EXPECT_EQ(partial.data.pi_content, u"x"_s);
    TGetPieceResponse none;
    EXPECT_THROW(GetPiece(u"[1,2]"_s, none), ServiceError);
}

} // namespace
