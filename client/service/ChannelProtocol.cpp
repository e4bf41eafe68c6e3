/*
 * Turns each channel call into an HTTP post to the channel read or write host and decodes its JSON
 * answer into the response records. Requests go out as url-encoded forms, where add leaves out
 * empty values, or as a multipart form when a channel picture is sent. The field tables list the
 * record members read from each JSON object and are shared by the item, schedule and channel
 * decoders. Lists are filled only after the answer's status reads as zero; otherwise just status
 * and error are set.
 */
#include "ChannelProtocol.h"

#include "ServiceCall.h"

namespace velmor {

using namespace service;
using namespace Qt::StringLiterals;

namespace {

// The seventeen item members, used for the single item of GetItemInfo and again for every schedule
// entry in readDay.
constexpr Field<TGetItemInfo> kItemFields[] = {
    VELMOR_FIELD(TGetItemInfo, if_id),        VELMOR_FIELD(TGetItemInfo, ei_nickname),
    VELMOR_FIELD(TGetItemInfo, ei_id),        VELMOR_FIELD(TGetItemInfo, if_guest),
    VELMOR_FIELD(TGetItemInfo, if_content),   VELMOR_FIELD(TGetItemInfo, if_date),
    VELMOR_FIELD(TGetItemInfo, if_starttime), VELMOR_FIELD(TGetItemInfo, if_endtime),
    VELMOR_FIELD(TGetItemInfo, ii_name),      VELMOR_FIELD(TGetItemInfo, ii_description),
    VELMOR_FIELD(TGetItemInfo, ii_image),     VELMOR_FIELD(TGetItemInfo, ii_image_one),
    VELMOR_FIELD(TGetItemInfo, ei_name),      VELMOR_FIELD(TGetItemInfo, ei_phone),
    VELMOR_FIELD(TGetItemInfo, ei_image),     VELMOR_FIELD(TGetItemInfo, ei_createtime),
    VELMOR_FIELD(TGetItemInfo, ei_descriptions),
};

// Members of a channel's info object; CreateChannel reads the record in its answer with the same
// table.
constexpr Field<TGetChannelInfo> kChannelFields[] = {
    VELMOR_FIELD(TGetChannelInfo, ci_id),           VELMOR_FIELD(TGetChannelInfo, ci_name),
    VELMOR_FIELD(TGetChannelInfo, ci_description),  VELMOR_FIELD(TGetChannelInfo, ci_image),
    VELMOR_FIELD(TGetChannelInfo, ci_createtime),   VELMOR_FIELD(TGetChannelInfo, ui_id),
    VELMOR_FIELD(TGetChannelInfo, ci_tag),          VELMOR_FIELD(TGetChannelInfo, ci_type),
    VELMOR_FIELD(TGetChannelInfo, ci_image_one),    VELMOR_FIELD(TGetChannelInfo, ci_image_two),
    VELMOR_FIELD(TGetChannelInfo, ci_updatetime),   VELMOR_FIELD(TGetChannelInfo, ci_message_count),
    VELMOR_FIELD(TGetChannelInfo, ci_blag_tag),     VELMOR_FIELD(TGetChannelInfo, ci_dynamic),
    VELMOR_FIELD(TGetChannelInfo, ci_char),
};

// The five note members; GetPiece reads them straight from the top object of a pushed text, not
// from a data member.
constexpr Field<TGetPieceData> kPieceFields[] = {
    VELMOR_FIELD(TGetPieceData, pi_id),         VELMOR_FIELD(TGetPieceData, pi_content),
    VELMOR_FIELD(TGetPieceData, pi_reply),      VELMOR_FIELD(TGetPieceData, pi_createtime),
    VELMOR_FIELD(TGetPieceData, pi_replytime),
};

// Builds one channel from an element of the answer's data array: the info object, the owner under
// "user", and each element of "rece_user" appended in array order, both kinds of user read with
// SignRule::WhenNotEmpty.
std::unique_ptr<TGetChannel> readChannel(const json::Value &element)
{
    JsonObject channelObject(element);
    auto channel = std::make_unique<TGetChannel>();
    JsonObject info = channelObject.object("info"_L1);
    readFields(info, channel->info, kChannelFields);
    JsonObject owner = channelObject.object("user"_L1);
    readSignedUser(owner, channel->user, SignRule::WhenNotEmpty);
    forEachElement(channelObject.value("rece_user"_L1), [&](const json::Value &userElement) {
        JsonObject userObject(userElement);
        auto user = std::make_unique<TGetChannelUser>();
        readSignedUser(userObject, *user, SignRule::WhenNotEmpty);
        channel->AddReceUser(std::move(user));
    });
    return channel;
}

// Builds one schedule day: its date, then each element of its own data array read as an item plus
// the extra current text.
std::unique_ptr<TGetChannelProgramData> readDay(const json::Value &element)
{
    JsonObject dayObject(element);
    auto day = std::make_unique<TGetChannelProgramData>();
    day->date = dayObject.text("date"_L1);
    forEachElement(dayObject.value(kData), [&](const json::Value &itemElement) {
        JsonObject itemObject(itemElement);
        auto item = std::make_unique<TGetChannelProgram>();
        readFields(itemObject, *item, kItemFields);
        item->current = itemObject.text("current"_L1);
        day->AddProgram(std::move(item));
    });
    return day;
}

} // namespace

void GetItemInfo(const TGetItemInfoRequest &, TGetItemInfoResponse &Response, QString &Text)
{
    // No request fields are sent; the form is empty.
    const QByteArray body = takeBody(post(url(Host::ChannelRead, u"/item"_s), FormFields()), Text);
    decodeRecordAnswer(body, Text, Response, kItemFields);
}

void GetChannelProgram(TGetChannelProgramResponse &Response, QString &Text)
{
    const QByteArray body = takeBody(post(url(Host::ChannelRead, u"/items"_s), FormFields()), Text);
    // The days are added only after a zero status; on any other status the response keeps just
    // status and error.
    decodeOrClear(body, Text, [&](JsonObject &top) {
        readStatus(top, Response.status, Response.error);
        if (!statusIsZero(Response.status))
            return;
        forEachElement(top.value(kData), [&](const json::Value &element) { Response.AddDay(readDay(element)); });
    });
}

void GetChannel(const TGetChannelRequest &Request, TGetChannelResponse &Response, QString &Text)
{
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"ci_id"_s, Request.ci_id);
    form.add(u"name"_s, Request.name);
    form.add(u"description"_s, Request.description);
    form.add(u"tag"_s, Request.tag);
    form.add(u"blag"_s, Request.blag);
    form.add(u"type"_s, Request.type);
    form.add(u"size"_s, Request.size);
    form.add(u"page"_s, Request.page);
    form.add(u"order_type"_s, Request.order_type);
    form.add(u"order_dir"_s, Request.order_dir);
    const QByteArray body = takeBody(post(url(Host::ChannelRead, u"/channel"_s), form), Text);
    // The response keeps Text as takeBody left it, before decoding.
    Response.BodyText = Text;
    decodeOrClear(body, Text, [&](JsonObject &top) {
        readStatus(top, Response.status, Response.error);
        // Read before the status check, so isend is set even when the status is not zero.
        Response.isend = top.text("isend"_L1);
        if (!statusIsZero(Response.status))
            return;
        forEachElement(top.value(kData), [&](const json::Value &element) { Response.AddChannel(readChannel(element)); });
    });
}

void SendPiece(const TSendPieceRequest &Request, TSendPieceResponse &Response, QString &Text)
{
    FormFields form;
    form.add(u"if_id"_s, Request.if_id);
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"content"_s, Request.content);
    const QByteArray body =
        takeBody(post(url(Host::ChannelWrite, u"/piece.do"_s), form, {Request.RequestID, {}}), Text);
    decodeOrClear(body, Text, [&](JsonObject &top) {
        readStatus(top, Response.status, Response.error);
        // The data text is taken only on a zero status.
        if (statusIsZero(Response.status))
            Response.data = top.text(kData);
    });
}

void CreateChannel(const TCreateChannelRequest &Request, TCreateChannelResponse &Response, QString &Text)
{
    MultipartForm form;
    form.addText(u"ui_id"_s, Request.ui_id);
    form.addText(u"ci_id"_s, Request.ci_id);
    form.addText(u"name"_s, Request.name);
    form.addText(u"description"_s, Request.description);
    form.addText(u"tag"_s, Request.tag);
    // When editing, `image` may be the current picture's URL: no file, so no part.
    form.addFile(u"image"_s, Request.image);
    const QByteArray body = takeBody(post(url(Host::ChannelWrite, u"/channel.do"_s), form), Text);
    decodeRecordAnswer(body, Text, Response, kChannelFields);
}

void DeleteChannel(const TDeleteChannelRequest &Request, TDeleteChannelResponse &Response, QString &Text)
{
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"ci_id"_s, Request.ci_id);
    const QByteArray body = takeBody(post(url(Host::ChannelWrite, u"/channel_del.do"_s), form), Text);
    decodeOrClear(body, Text, [&](JsonObject &top) { readStatus(top, Response.status, Response.error); });
}

void SaveChannelLog(const TSaveChannelLogRequest &Request, TSaveChannelLogResponse &, QString &Text)
{
    FormFields form;
    form.add(u"ci_id"_s, Request.ci_id);
    form.add(u"ui_id"_s, Request.ui_id);
    // The body is taken only for Text and never decoded, so the response is left untouched.
    takeBody(post(url(Host::ChannelWrite, u"/channel_log.do"_s), form), Text);
}

void GetPiece(const QString &Text, TGetPieceResponse &Response)
{
    Answer answer(Text.toUtf8());
    // No status is read from the pushed text; success is set directly and the five members come
    // from the top object.
    Response.status = kStatusSuccess;
    readFields(answer.top(), Response.data, kPieceFields);
}

} // namespace velmor
