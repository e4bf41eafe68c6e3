/*
 * Implements the message-side service calls: sending, forwarding, commenting, collecting, deleting
 * and loading message lists, plus decoding a pushed message. Each call posts a form to the
 * MessageWrite or MessageRead host, keeps the body text in Text through takeBody, and reads the
 * JSON answer inside decodeOrClear. A message record is read as the kMessageHeadFields members,
 * then place data and duration, then its author from "info". Sent and replied messages carry place
 * data as text, while listed messages carry an object read by readGis. LoadNew hands its body to
 * ReadLoadNewAnswer, which drops unreadable list elements one at a time.
 */
#include "WeiboProtocol.h"

#include "ServiceCall.h"

namespace velmor {

using namespace service;
using namespace Qt::StringLiterals;

namespace {

// The message members up to `mi_content_blag`.
constexpr Field<MessageMembers> kMessageHeadFields[] = {
    VELMOR_FIELD(MessageMembers, mi_id),        VELMOR_FIELD(MessageMembers, mi_content),
    VELMOR_FIELD(MessageMembers, mi_type),      VELMOR_FIELD(MessageMembers, mi_image_b),
    VELMOR_FIELD(MessageMembers, mi_image_s),   VELMOR_FIELD(MessageMembers, mi_image_m),
    VELMOR_FIELD(MessageMembers, mi_voice),     VELMOR_FIELD(MessageMembers, mi_createtime),
    VELMOR_FIELD(MessageMembers, ui_id),        VELMOR_FIELD(MessageMembers, mi_zb_count),
    VELMOR_FIELD(MessageMembers, mi_pl_count),  VELMOR_FIELD(MessageMembers, mi_link),
    VELMOR_FIELD(MessageMembers, mi_map),       VELMOR_FIELD(MessageMembers, mi_latlng),
    VELMOR_FIELD(MessageMembers, mi_flag),      VELMOR_FIELD(MessageMembers, mi_content_blag),
};

// Members of a listed message's mi_gis object.
constexpr Field<TGisInfo> kGisFields[] = {
    VELMOR_FIELD(TGisInfo, address), VELMOR_FIELD(TGisInfo, province),
    VELMOR_FIELD(TGisInfo, country), VELMOR_FIELD(TGisInfo, city),
};

// The user members after `ui_id`, for a pushed message whose author id is top-level.
constexpr Field<UserMembers> kAuthorTailFields[] = {
    VELMOR_FIELD(UserMembers, ui_nickname),    VELMOR_FIELD(UserMembers, ui_loginname),
    VELMOR_FIELD(UserMembers, ui_avatar),      VELMOR_FIELD(UserMembers, ui_mood),
    VELMOR_FIELD(UserMembers, ui_sex),         VELMOR_FIELD(UserMembers, ui_description),
    VELMOR_FIELD(UserMembers, ui_birthday),    VELMOR_FIELD(UserMembers, ui_constellation),
    VELMOR_FIELD(UserMembers, ui_createtime),  VELMOR_FIELD(UserMembers, ui_updatetime),
    VELMOR_FIELD(UserMembers, ui_online_time), VELMOR_FIELD(UserMembers, ui_leval),
    VELMOR_FIELD(UserMembers, ui_type),
};

// Keys for a message, the message it refers to, and its author object.
constexpr auto kMessage = "message"_L1;
constexpr auto kComment = "comment"_L1;
constexpr auto kInfo = "info"_L1;

// The two readAuthor overloads let readTextGisMessage serve authors with and without a sign;
// overload resolution picks one by the type of message.info.
void readAuthor(JsonObject &info, SignedUserMembers &author, SignRule rule)
{
    readSignedUser(info, author, rule);
}

// An author without a sign ignores the rule.
void readAuthor(JsonObject &info, UserMembers &author, SignRule)
{
    readUser(info, author);
}

// A message whose place data is text, then its author from "info".
template <class Info>
void readTextGisMessage(JsonObject &object, TextGisMessage<Info> &message, SignRule signRule)
{
    // Head members first, then place data and duration as plain text.
    readFields(object, message, kMessageHeadFields);
    message.mi_gis = object.text("mi_gis"_L1);
    message.mi_duration = object.text("mi_duration"_L1);
    JsonObject info = object.object(kInfo);
    // The author comes from the nested "info" object under the caller's sign rule.
    readAuthor(info, message.info, signRule);
}

// `mi_gis` of a listed message: read only when it has members.
void readGis(JsonObject &object, TGisInfo &gis)
{
    static constexpr auto kGis = "mi_gis"_L1;
    // A mi_gis without members leaves gis as it was, so place data is optional for listed
    // messages.
    if (!object.hasMembers(kGis))
        return;
    JsonObject gisObject = object.object(kGis);
    readFields(gisObject, gis, kGisFields);
}

void readListedMessage(JsonObject &object, TLoadNewInfo &message)
{
    // Same order as readTextGisMessage, but mi_gis is read as an object.
    readFields(object, message, kMessageHeadFields);
    readGis(object, message.mi_gis);
    message.mi_duration = object.text("mi_duration"_L1);
    JsonObject info = object.object(kInfo);
    // Listed messages read the author's sign under SignRule::Required.
    readSignedUser(info, message.info, SignRule::Required);
}

// One element of a list answer; throws when it cannot be read.
std::unique_ptr<TLoadNewData> readListItem(const json::Value &element)
{
    // "message" and "comment" are each optional; an element with neither still yields an empty
    // record that is returned and added.
    JsonObject itemObject(element);
    auto item = std::make_unique<TLoadNewData>();
    if (itemObject.hasMembers(kMessage)) {
        JsonObject message = itemObject.object(kMessage);
        readListedMessage(message, item->message);
    }
    if (itemObject.hasMembers(kComment)) {
        JsonObject comment = itemObject.object(kComment);
        readListedMessage(comment, item->comment);
    }
    return item;
}

// The answer of a sent or forwarded message: the message itself, and the one it refers
// to when there is one.
void readSendWeiboAnswer(JsonObject &top, TSendWeiboMessageResponse &Response)
{
    // Status and error are filled before the check, so they are set even when the message is not.
    readStatus(top, Response.status, Response.error);
    if (!statusIsZero(Response.status))
        return;
    // "message" is read without a hasMembers check, so a successful answer has to carry it;
    // "comment" is optional.
    JsonObject data = top.object(kData);
    JsonObject message = data.object(kMessage);
    readTextGisMessage(message, Response.data.message, SignRule::Required);
    if (data.hasMembers(kComment)) {
        JsonObject comment = data.object(kComment);
        readTextGisMessage(comment, Response.data.comment, SignRule::Required);
    }
}

// Comments and forwards: each half only when it has members; no signs.
template <class Response>
void readReplyAnswer(JsonObject &top, Response &response)
{
    // Same early return on a non-zero status as readSendWeiboAnswer.
    readStatus(top, response.status, response.error);
    if (!statusIsZero(response.status))
        return;
    JsonObject data = top.object(kData);
    if (data.hasMembers(kMessage)) {
        JsonObject message = data.object(kMessage);
        // SignRule::Skip: comment and forward answers have no author signs to read.
        readTextGisMessage(message, response.data.message, SignRule::Skip);
    }
    if (data.hasMembers(kComment)) {
        JsonObject comment = data.object(kComment);
        readTextGisMessage(comment, response.data.comment, SignRule::Skip);
    }
}

// Comment and forward share their form; "isforward" goes before "flag".
template <class Request>
FormFields replyForm(const Request &request)
{
    // All six members go as url-encoded fields of one form.
    FormFields form;
    form.add(u"ui_id"_s, request.ui_id);
    form.add(u"mi_id"_s, request.mi_id);
    form.add(u"content"_s, request.content);
    form.add(u"isforward"_s, request.isforward);
    form.add(u"flag"_s, request.flag);
    form.add(u"model"_s, request.model);
    return form;
}

void readStatusOnly(const QByteArray &body, QString &Text, TBaseResponse &Response)
{
    // Only status and error are read; any "data" in these answers is ignored.
    decodeOrClear(body, Text, [&](JsonObject &top) { readStatus(top, Response.status, Response.error); });
}

} // namespace

void SendWeiboMessage(const TSendWeiboMessageRequest &Request, TSendWeiboMessageResponse &Response,
                      const QString &Path, QString &Text)
{
    // The message is multipart because image and voice travel as file parts.
    MultipartForm form;
    form.addText(u"ui_id"_s, Request.ui_id);
    form.addText(u"content"_s, Request.content);
    form.addText(u"flag"_s, Request.flag);
    form.addFile(u"image"_s, Request.image);
    form.addFile(u"voice"_s, Request.voice);
    form.addText(u"latlng"_s, Request.latlng);
    form.addText(u"duration"_s, Request.duration);
    form.addText(u"model"_s, Request.model);
    // Path comes from the caller, so one routine serves each sending endpoint; the request id goes
    // in the post options.
    const QByteArray body = takeBody(post(url(Host::MessageWrite, Path), form, {Request.RequestID, {}}), Text);
    decodeOrClear(body, Text, [&](JsonObject &top) { readSendWeiboAnswer(top, Response); });
}

void ChatRoomMessageforward(const TChatRoomMessageforwardRequest &Request,
                            TChatRoomMessageforwardResponse &Response, QString &Text)
{
    MultipartForm form;
    form.addText(u"ui_id"_s, Request.ui_id);
    form.addText(u"mi_id"_s, Request.mi_id);
    // Forwarding into a chat room is answered like a sent message, so it shares
    // readSendWeiboAnswer; no request id is passed.
    const QByteArray body = takeBody(post(url(Host::MessageWrite, u"/message_chat.do"_s), form), Text);
    decodeOrClear(body, Text, [&](JsonObject &top) { readSendWeiboAnswer(top, Response); });
}

void SendComment(const TSendCommentRequest &Request, TSendCommentResponse &Response, QString &Text)
{
    // The comment form comes from replyForm and is posted with the request id.
    const QByteArray body = takeBody(
        post(url(Host::MessageWrite, u"/message_comment.do"_s), replyForm(Request), {Request.RequestID, {}}), Text);
    decodeOrClear(body, Text, [&](JsonObject &top) { readReplyAnswer(top, Response); });
}

void SendWeiboForward(const TSendWeiboForwardRequest &Request, TSendWeiboForwardResponse &Response,
                      QString &Text)
{
    const QByteArray body = takeBody(
        post(url(Host::MessageWrite, u"/message_forward.do"_s), replyForm(Request), {Request.RequestID, {}}), Text);
    decodeOrClear(body, Text, [&](JsonObject &top) { readReplyAnswer(top, Response); });
}

void WeiboCollection(const TWeiboCollectionRequest &Request, TWeiboCollectionResponse &Response,
                     QString &Text)
{
    FormFields form;
    form.add(u"mi_id"_s, Request.mi_id);
    form.add(u"ui_id"_s, Request.ui_id);
    // Collecting reads only status and error, so Response.data stays empty.
    readStatusOnly(takeBody(post(url(Host::MessageWrite, u"/message_collection.do"_s), form), Text), Text, Response);
}

void DeleteMessage(const TDeleteMessageRequest &Request, TDeleteMessageResponse &Response, QString &Text)
{
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    // ci_id and mi_id both go in the form alongside the user.
    form.add(u"ci_id"_s, Request.ci_id);
    form.add(u"mi_id"_s, Request.mi_id);
    readStatusOnly(takeBody(post(url(Host::MessageWrite, u"/message_del.do"_s), form), Text), Text, Response);
}

void DeleteMessageCollection(const TDeleteMessageCollectionRequest &Request,
                             TDeleteMessageCollectionResponse &Response, QString &Text)
{
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"mi_id"_s, Request.mi_id);
    readStatusOnly(takeBody(post(url(Host::MessageWrite, u"/message_del_collection.do"_s), form), Text), Text,
                   Response);
}

// The list is asked for by ci_id, user, timeline, size and type.
void LoadNew(const TLoadNewRequest &Request, TLoadNewResponse &Response, QString &Text)
{
    FormFields form;
    form.add(u"ci_id"_s, Request.ci_id);
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"timeline"_s, Request.timeline);
    form.add(u"size"_s, Request.size);
    form.add(u"type"_s, Request.type);
    // Context1 serves as the read path and then as the action that ReadLoadNewAnswer compares with
    // kLoadMoreAction.
    const QByteArray body = takeBody(post(url(Host::MessageRead, Request.Context1), form), Text);
    // BodyText keeps the body text before decoding starts.
    Response.BodyText = Text;
    ReadLoadNewAnswer(body, Request.Context1, Response, Text);
}

void ReadLoadNewAnswer(const QByteArray &Body, const QString &Action, TLoadNewResponse &Response, QString &Text)
{
    decodeOrClear(Body, Text, [&](JsonObject &top) {
        readStatus(top, Response.status, Response.error);
        // "make" is read only for the load-more action and before the status check, so it is set
        // even on a failing status.
        if (Action == kLoadMoreAction)
            Response.make = top.text("make"_L1);
        if (!statusIsZero(Response.status))
            return;
        forEachElement(top.value(kData), [&](const json::Value &element) {
            // AddLoadNew receives an item only when readListItem returned; on ServiceError the
            // partly read item is freed by its unique_ptr.
            try {
                Response.AddLoadNew(readListItem(element));
            } catch (const ServiceError &) {
                // One unreadable message does not cost the others.
            }
        });
    });
}

void LoadNewData(const QString &Input, TLoadNewData &Data, QString &Text)
{
    // Text starts as the input and is cleared if any std::exception escapes, so an empty Text
    // marks a failed decode while members read before the failure stay in Data.
    Text = Input;
    try {
        Answer answer(Input.toUtf8());
        JsonObject &top = answer.top();
        TLoadNewInfo &message = Data.message;
        // A pushed message carries its members at the top level, read with the same head table and
        // readGis as a listed message.
        readFields(top, message, kMessageHeadFields);
        readGis(top, message.mi_gis);
        message.mi_duration = top.text("mi_duration"_L1);
        // The author id sits at the top level of a pushed message, so it is read there and the
        // remaining author members come from "info" through kAuthorTailFields.
        message.info.ui_id = top.text("ui_id"_L1);
        JsonObject info = top.object(kInfo);
        readFields(info, message.info, kAuthorTailFields);
        // The author's sign is read last and is required.
        readSign(info, message.info.ui_sign, SignRule::Required);
    } catch (const std::exception &) {
        Text.clear();
    }
}

} // namespace velmor
