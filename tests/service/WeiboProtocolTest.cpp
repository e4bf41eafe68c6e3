// WeiboProtocol on the wire and in its answers, against a loopback server.

#include "ServiceAnswers.h"
#include "ServiceTestFixture.h"
#include "WeiboProtocol.h"

#include <functional>

using namespace velmor;
using namespace velmor::test;
using namespace Qt::StringLiterals;

namespace {

// The text mixes characters a form encoder must escape ('&', '=', space, '%', '#'), CJK text and
// an emoji outside the BMP, and ends in a space. Comparing it after decoding shows that nothing
// was lost, split or trimmed in either the form body or a multipart part.
const QString kTyped = u"a&b=c 100% 中文 😀 #夜航# "_s;

// Describes one operation's expected request. The callable performs the call, given the path of a
// picture file the fixture makes. The other members hold the URL path, whether the body is
// multipart, and the (name, value) fields in the order they must appear.
struct WireCase
{
    const char *name;
    std::function<void(const QString &picture)> call;
    QByteArray path;
    bool multipart;
    QList<QPair<QString, QString>> fields;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
std::ostream &operator<<(std::ostream &os, const WireCase &c) { return os << c.name; }

class WeiboWireTest : public ServiceTest, public ::testing::WithParamInterface<WireCase>
{
};

// The answer is only a minimal status reply so the call can finish. The checks look at the last
// request the loopback server recorded: method, path, body kind and the ordered field list. Cases
// that need no picture take `auto` and ignore it.
TEST_P(WeiboWireTest, SendsTheDesignedFieldsAndValuesInOrderToItsBase)
{
    answer(R"({"status":1,"error":"0"})");
    GetParam().call(makeFile(u"photo.jpg"_s));
    const RecordedRequest r = server.lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path(), GetParam().path);
    EXPECT_EQ(sentMultipart(), GetParam().multipart);
    EXPECT_EQ(sentFields(), GetParam().fields);
}

// Calls any operation that has the (request, response, text out) signature and throws away the
// results, since the wire tests look only at the request. Req is deduced from both the function
// pointer and `req`, so the two must agree. For example, `run(SendComment,
// replyRequest<TSendCommentRequest>())` deduces TSendCommentRequest from both.
template <class Req, class Resp>
void run(void (*op)(const Req &, Resp &, QString &), const Req &req)
{
    Resp resp;
    QString text;
    op(req, resp, text);
}

template <class Req>
Req replyRequest()
{
    Req q;
    // The fields are assigned with flag before isforward, while kReplyFields expects isforward
    // before flag. A passing test therefore shows that the protocol sets the order, not the order
    // of assignment.
    q.ui_id = u"7"_s; q.mi_id = u"99"_s; q.content = kTyped; q.flag = u"3"_s; q.isforward = u"1"_s; q.model = u"m"_s;
    return q;
}

// This list is shared by the comment and forward cases, which send the same six fields in the same
// order.
const QList<QPair<QString, QString>> kReplyFields{{u"ui_id"_s, u"7"_s},   {u"mi_id"_s, u"99"_s},
                                                  {u"content"_s, kTyped},  {u"isforward"_s, u"1"_s},
                                                  {u"flag"_s, u"3"_s},     {u"model"_s, u"m"_s}};

TLoadNewRequest loadRequest(const QString &action)
{
    TLoadNewRequest q;
    // Context1 carries the action constant that picks the path (/load, /loadnew or /loadmore). It
    // never appears among the sent fields, as kLoadFields shows.
    q.Context1 = action;
    q.ci_id = u"3"_s; q.ui_id = u"7"_s; q.timeline = u"1733990400123"_s; q.size = u"15"_s; q.type = u"0"_s;
    return q;
}

// Expected for both the loadmore and loadnew cases; only the path differs between them.
const QList<QPair<QString, QString>> kLoadFields{{u"ci_id"_s, u"3"_s}, {u"ui_id"_s, u"7"_s},
                                                 {u"timeline"_s, u"1733990400123"_s}, {u"size"_s, u"15"_s},
                                                 {u"type"_s, u"0"_s}};

// The name generator uses WireCase::name, so each case name must be a valid gtest identifier.
INSTANTIATE_TEST_SUITE_P(
    Operations, WeiboWireTest,
    ::testing::Values(
        WireCase{"SendWeiboMessageWithPictureButNoVoiceFile", [](const QString &picture) {
                     TSendWeiboMessageRequest q;
                     q.ui_id = u"7"_s; q.content = kTyped; q.flag = u"3"_s; q.image = picture;
                     // The voice path names a file that is never created. The expected fields
                     // contain no voice entry, so a missing voice file is left out while duration
                     // is still sent. latlng and model are left empty here and are absent from the
                     // expected list too. File parts appear in the expected list as '@' followed
                     // by the file's name.
                     q.voice = picture + u".missing.mp3"_s; q.duration = u"4"_s;
                     TSendWeiboMessageResponse resp;
                     QString text;
                     SendWeiboMessage(q, resp, kMessageSendPath, text);
                 }, "/messagewrite/message_send.do", true,
                 {{u"ui_id"_s, u"7"_s}, {u"content"_s, kTyped}, {u"flag"_s, u"3"_s}, {u"image"_s, u"@photo.jpg"_s},
                  {u"duration"_s, u"4"_s}}},
        WireCase{"SendChatRoomMessageAllParts", [](const QString &picture) {
                     TSendWeiboMessageRequest q;
                     // Every part is set, and voice reuses the picture so that both file parts
                     // exist. Only the path constant passed to SendWeiboMessage separates this
                     // from a normal send.
                     q.ui_id = u"7"_s; q.content = u"hi"_s; q.flag = u"3"_s; q.image = picture; q.voice = picture;
                     q.latlng = u"1,2"_s; q.duration = u"4"_s; q.model = u"m"_s;
                     TSendWeiboMessageResponse resp;
                     QString text;
                     SendWeiboMessage(q, resp, kMessageSendChatPath, text);
                 }, "/messagewrite/message_send_chat.do", true,
                 {{u"ui_id"_s, u"7"_s}, {u"content"_s, u"hi"_s}, {u"flag"_s, u"3"_s}, {u"image"_s, u"@photo.jpg"_s},
                  {u"voice"_s, u"@photo.jpg"_s}, {u"latlng"_s, u"1,2"_s}, {u"duration"_s, u"4"_s}, {u"model"_s, u"m"_s}}},
        WireCase{"ChatRoomMessageforward", [](auto) {
                     // This request is multipart even though it carries only two text fields.
                     TChatRoomMessageforwardRequest q;
                     q.ui_id = u"7"_s; q.mi_id = u"99"_s;
                     run(ChatRoomMessageforward, q);
                 }, "/messagewrite/message_chat.do", true, {{u"ui_id"_s, u"7"_s}, {u"mi_id"_s, u"99"_s}}},
        WireCase{"SendCommentIsforwardBeforeFlag", [](auto) { run(SendComment, replyRequest<TSendCommentRequest>()); },
                 "/messagewrite/message_comment.do", false, kReplyFields},
        WireCase{"SendWeiboForwardIsforwardBeforeFlag",
                 [](auto) { run(SendWeiboForward, replyRequest<TSendWeiboForwardRequest>()); }, "/messagewrite/message_forward.do",
                 false, kReplyFields},
        WireCase{"WeiboCollectionMiIdThenUiId", [](auto) {
                     // The collection request is the one operation here that sends mi_id before
                     // ui_id.
                     TWeiboCollectionRequest q;
                     q.ui_id = u"7"_s; q.mi_id = u"99"_s;
                     run(WeiboCollection, q);
                 }, "/messagewrite/message_collection.do", false, {{u"mi_id"_s, u"99"_s}, {u"ui_id"_s, u"7"_s}}},
        WireCase{"DeleteMessage", [](auto) {
                     TDeleteMessageRequest q;
                     q.ui_id = u"7"_s; q.ci_id = u"3"_s; q.mi_id = u"99"_s;
                     run(DeleteMessage, q);
                 }, "/messagewrite/message_del.do", false, {{u"ui_id"_s, u"7"_s}, {u"ci_id"_s, u"3"_s}, {u"mi_id"_s, u"99"_s}}},
        WireCase{"DeleteMessageCollection", [](auto) {
                     TDeleteMessageCollectionRequest q;
                     q.ui_id = u"7"_s; q.mi_id = u"99"_s;
                     run(DeleteMessageCollection, q);
                 }, "/messagewrite/message_del_collection.do", false, {{u"ui_id"_s, u"7"_s}, {u"mi_id"_s, u"99"_s}}},
        WireCase{"LoadMore", [](auto) { run(LoadNew, loadRequest(kLoadMoreAction)); }, "/messageread/loadmore", false,
                 kLoadFields},
        WireCase{"LoadNewer", [](auto) { run(LoadNew, loadRequest(kLoadNewAction)); }, "/messageread/loadnew", false,
                 kLoadFields},
        WireCase{"LoadWithEmptyRequest", [](auto) {
                     // A request with only the action set sends a body with no fields at all, so
                     // empty values are not sent as empty pairs.
                     TLoadNewRequest q;
                     q.Context1 = kLoadAction;
                     run(LoadNew, q);
                 }, "/messageread/load", false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

using WeiboProtocolTest = ServiceTest;

TEST_F(WeiboProtocolTest, TypedTextArrivesIntactInFormsAndParts)
{
    // Error "6" in the answer must come back in resp.error, which shows the reply was read after
    // the form was sent.
    answer(R"({"status":1,"error":"6"})");
    TSendCommentResponse resp;
    QString text;
    SendComment(replyRequest<TSendCommentRequest>(), resp, text);
    EXPECT_EQ(formValue(server.lastRequest().body, u"content"_s), kTyped);
    EXPECT_EQ(resp.error, u"6"_s);

    // Only content is set, so exactly one part is expected, and its raw bytes must decode as UTF-8
    // back to kTyped.
    TSendWeiboMessageRequest q;
    q.content = kTyped;
    TSendWeiboMessageResponse sent;
    SendWeiboMessage(q, sent, kMessageSendPath, text);
    const RecordedRequest r = server.lastRequest();
    const auto parts = parseMultipart(r.header("Content-Type"), r.body);
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(QString::fromUtf8(parts[0].data), kTyped);
}

TEST_F(WeiboProtocolTest, ListReadsRichMessagesInOrder)
{
    answer(loadNewAnswer(3));
    TLoadNewResponse resp;
    QString text;
    LoadNew(loadRequest(kLoadAction), resp, text);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(resp.BodyText, text);
    EXPECT_TRUE(resp.make.isEmpty()) << "make is read on /loadmore only";
    ASSERT_EQ(resp.data.size(), 3u);
    // Item 0 carries the rich fixture values: a long id and timestamp kept as strings, markup
    // content, a place and a nested user with a sign. The second item's empty comment object
    // leaves its comment fields empty.
    const TLoadNewInfo &m = resp.data[0]->message;
    EXPECT_EQ(m.mi_id, u"1000000000000"_s);
    EXPECT_EQ(m.mi_createtime, u"1733990400123"_s);
    EXPECT_EQ(m.mi_content_blag, u"<m><t>今天的节目真好听</t><f n=\"1\"/><a u=\"8\">@小红</a></m>"_s);
    EXPECT_EQ(m.mi_gis.city, u"杭州"_s);
    EXPECT_EQ(m.mi_duration, u"42"_s);
    EXPECT_EQ(m.info.ui_nickname, u"小明"_s);
    EXPECT_EQ(m.info.ui_sign.province, u"浙江"_s);
    EXPECT_EQ(resp.data[0]->comment.mi_gis.city, u"上海"_s);
    EXPECT_EQ(resp.data[0]->comment.info.ui_id, u"8"_s);
    EXPECT_TRUE(resp.data[1]->comment.mi_id.isEmpty()) << "an empty comment object is skipped";
    EXPECT_EQ(resp.data[2]->message.mi_id, u"1000000000002"_s);
}

TEST_F(WeiboProtocolTest, BadElementIsDroppedAndTheRestKept)
{
    // Item 2's "info" key is renamed so the message has no author. Together with the trailing item
    // that has only an empty comment, there are five entries, and exactly the three good ones must
    // remain in order. The text is still non-empty, so dropping elements does not fail the whole
    // list.
    QByteArray noInfo = listItemJson(2);
    noInfo.replace(R"("info":)" + userJson("7"), R"("other":{})");
    answer(R"({"status":0,"error":"","data":[)" + listItemJson(0) + "," + listItemJson(1) + "," + noInfo + "," +
           listItemJson(3) + R"(,{"comment":{}}]})");
    TLoadNewResponse resp;
    QString text;
    LoadNew(loadRequest(kLoadAction), resp, text);
    EXPECT_FALSE(text.isEmpty());
    ASSERT_EQ(resp.data.size(), 3u);
    EXPECT_EQ(resp.data[0]->message.mi_id, u"1000000000000"_s);
    EXPECT_EQ(resp.data[1]->message.mi_id, u"1000000000001"_s);
    EXPECT_EQ(resp.data[2]->message.mi_id, u"1000000000003"_s);
    // data holds pointers, and FreeLoadNewList must also leave the vector empty.
    resp.FreeLoadNewList();
    EXPECT_TRUE(resp.data.empty());
}

TEST_F(WeiboProtocolTest, EmptyPlaceStaysEmptyAndTheReferredPlaceNeverLeaksIn)
{
    // The message's gis is an empty object, while the comment has a full place. The check is that
    // the message's city and address stay empty instead of taking the comment's values.
    const QByteArray item = R"({"message":)" + messageJson("1", "{}", userJson("7")) + R"(,"comment":)" +
                            messageJson("2", gisJson("上海"), userJson("8")) + "}";
    answer(R"({"status":0,"error":"","data":[)" + item + "]}");
    TLoadNewResponse resp;
    QString text;
    LoadNew(loadRequest(kLoadAction), resp, text);
    ASSERT_EQ(resp.data.size(), 1u);
    EXPECT_TRUE(resp.data[0]->message.mi_gis.city.isEmpty());
    EXPECT_TRUE(resp.data[0]->message.mi_gis.address.isEmpty());
    EXPECT_EQ(resp.data[0]->comment.mi_gis.city, u"上海"_s);
}

TEST_F(WeiboProtocolTest, LoadMoreReadsMakeAndStillDeliversItsPage)
{
    QByteArray body = loadNewAnswer(15);
    // make is turned from a string into the number 2 and must still read as "2". All 15 items are
    // kept alongside it.
    body.replace(R"("make":"1")", R"("make":2)");
    answer(body);
    TLoadNewResponse resp;
    QString text;
    LoadNew(loadRequest(kLoadMoreAction), resp, text);
    EXPECT_EQ(resp.make, u"2"_s);
    EXPECT_EQ(resp.data.size(), 15u);

    // A loadmore answer with an empty list and no make leaves text empty.
    answer(R"({"status":0,"error":"","data":[]})");
    TLoadNewResponse noMake;
    LoadNew(loadRequest(kLoadMoreAction), noMake, text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(WeiboProtocolTest, ListFailuresKeepTheBody)
{
    QString text;
    // Status 1 reports a failure. text is still filled and error is kept, but the data item is not
    // read even though it is present.
    answer(R"({"status":1,"error":"-1","data":[)" + listItemJson(0) + "]}");
    TLoadNewResponse failed;
    LoadNew(loadRequest(kLoadAction), failed, text);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(failed.error, u"-1"_s);
    EXPECT_TRUE(failed.data.empty());

    // A body that is not JSON gives empty text, but BodyText still holds the raw body. Because
    // text is reused across the three calls, each call must set it afresh.
    answer("<html>gateway</html>");
    TLoadNewResponse page;
    LoadNew(loadRequest(kLoadAction), page, text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(page.BodyText, u"<html>gateway</html>"_s);

    answer("");
    TLoadNewResponse empty;
    LoadNew(loadRequest(kLoadAction), empty, text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(WeiboProtocolTest, SentMessageAndReferredMessageAreRead)
{
    // The empty string in the gis position stands in for a message with no place. Here data is a
    // single object, not a list.
    QByteArray message = messageJson("55", R"("")", userJson("7"));
    answer(R"({"status":0,"error":"","data":{"message":)" + message + R"(,"comment":{}}})");
    TSendWeiboMessageResponse sent;
    QString text;
    SendWeiboMessage(TSendWeiboMessageRequest(), sent, kMessageSendPath, text);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(sent.data.message.mi_id, u"55"_s);
    EXPECT_EQ(sent.data.message.info.ui_sign.city, u"杭州"_s);
    EXPECT_TRUE(sent.data.comment.mi_id.isEmpty());

    answer(R"({"status":0,"error":"","data":{"message":)" + message + R"(,"comment":)" +
           messageJson("56", R"("")", userJson("9")) + "}}");
    TChatRoomMessageforwardResponse forwarded;
    // For a forwarded chat message, the referred message and its author are read from the comment
    // half.
    ChatRoomMessageforward(TChatRoomMessageforwardRequest(), forwarded, text);
    EXPECT_EQ(forwarded.data.comment.mi_id, u"56"_s);
    EXPECT_EQ(forwarded.data.comment.info.ui_id, u"9"_s);
}

TEST_F(WeiboProtocolTest, CommentAndForwardReadBothHalvesWithoutSigns)
{
    const QByteArray mine = messageJson("60", R"("")", userJson("7", {}));
    const QByteArray theirs = messageJson("61", R"("")", userJson("8", {}));
    answer(R"({"status":"0","error":"","data":{"message":)" + mine + R"(,"comment":)" + theirs + "}}");
    TSendCommentResponse comment;
    QString text;
    SendComment(TSendCommentRequest(), comment, text);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(comment.data.message.mi_id, u"60"_s);
    EXPECT_EQ(comment.data.comment.mi_id, u"61"_s);
    EXPECT_TRUE(comment.data.comment.info.ui_sign.city.isEmpty());

    // An empty message object gives an empty message, while the comment half is still read in
    // full.
    answer(R"({"status":0,"error":"","data":{"message":{},"comment":)" + theirs + "}}");
    TSendWeiboForwardResponse forward;
    SendWeiboForward(TSendWeiboForwardRequest(), forward, text);
    EXPECT_TRUE(forward.data.message.mi_id.isEmpty());
    EXPECT_EQ(forward.data.comment.info.ui_nickname, u"小明"_s);
}

TEST_F(WeiboProtocolTest, CollectionReportsItsCode)
{
    // Numeric status and error values are read back as strings: 1 becomes "1" and 4 becomes "4".
    answer(R"({"status":1,"error":4})");
    TWeiboCollectionResponse resp;
    QString text;
    WeiboCollection(TWeiboCollectionRequest(), resp, text);
    EXPECT_EQ(resp.status, u"1"_s);
    EXPECT_EQ(resp.error, u"4"_s);
}

TEST(LoadNewDataTest, DecodesAPushedMessage)
{
    QByteArray flat = messageJson("70", gisJson("苏州"), userJson("7"));
    // Only the top-level ui_id, the one that comes just before mi_zb_count, becomes 70007. The
    // nested user keeps 7, so info.ui_id equal to 70007 proves the author id is taken from the top
    // level.
    flat.replace(R"("ui_id":7,"mi_zb_count")", R"("ui_id":70007,"mi_zb_count")");
    const QString input = QString::fromUtf8(flat);
    TLoadNewData data;
    QString text;
    // On success, text echoes the input exactly.
    LoadNewData(input, data, text);
    EXPECT_EQ(text, input);
    EXPECT_EQ(data.message.mi_id, u"70"_s);
    EXPECT_EQ(data.message.mi_gis.city, u"苏州"_s);
    EXPECT_EQ(data.message.info.ui_id, u"70007"_s) << "the author id comes from the top level";
    EXPECT_EQ(data.message.info.ui_nickname, u"小明"_s);
    EXPECT_EQ(data.message.info.ui_sign.city, u"杭州"_s);
    EXPECT_TRUE(data.comment.mi_id.isEmpty());

    TLoadNewData partial;
    // A message missing most fields gives empty text, yet mi_content is still filled from what was
    // present.
    LoadNewData(u"{\"mi_id\":\"71\",\"mi_content\":\"x\"}"_s, partial, text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(partial.message.mi_content, u"x"_s);

    TLoadNewData none;
    LoadNewData(u"<html/>"_s, none, text);
    EXPECT_TRUE(text.isEmpty());
}

} // namespace
