/*
 * Implements the user-side service calls. Each call builds a form from its request, posts it to a
 * host and path through url and post, takes the body with takeBody (which also fills Text), and
 * reads the JSON answer into the response. The field tables in the anonymous namespace list the
 * members each answer carries, in the order readFields reads them from one JSON object. Answers
 * come in three shapes: a single record read by decodeRecordAnswer, a list walked with
 * forEachElement into owned records handed to the response, and a plain answer read by
 * readPlainAnswer. UserRegister and UserLogin pass Request.RequestID in their post options; the
 * other calls pass no request id.
 */
#include "UserProtocol.h"

#include "ServiceCall.h"

namespace velmor {

using namespace service;
using namespace Qt::StringLiterals;

namespace {

// Counter members of a profile's "count" object, read by readProfile in this order.
constexpr Field<TUserCountData> kCountFields[] = {
    VELMOR_FIELD(TUserCountData, uc_attention),    VELMOR_FIELD(TUserCountData, uc_fans),
    VELMOR_FIELD(TUserCountData, uc_coll_message), VELMOR_FIELD(TUserCountData, uc_send_message),
    VELMOR_FIELD(TUserCountData, uc_channel),
};

// Members of a profile's "attention" object; readProfile fills TUserAttentionData from it.
constexpr Field<TUserAttentionData> kAttentionFields[] = {
    VELMOR_FIELD(TUserAttentionData, ua_id),   VELMOR_FIELD(TUserAttentionData, ua_createtime),
    VELMOR_FIELD(TUserAttentionData, ua_type), VELMOR_FIELD(TUserAttentionData, ua_name),
};

// The user members up to `ui_updatetime`, where a login answer has its sign.
constexpr Field<TUserLoginData> kLoginHeadFields[] = {
    VELMOR_FIELD(TUserLoginData, ui_id),          VELMOR_FIELD(TUserLoginData, ui_nickname),
    VELMOR_FIELD(TUserLoginData, ui_loginname),   VELMOR_FIELD(TUserLoginData, ui_avatar),
    VELMOR_FIELD(TUserLoginData, ui_mood),        VELMOR_FIELD(TUserLoginData, ui_sex),
    VELMOR_FIELD(TUserLoginData, ui_description), VELMOR_FIELD(TUserLoginData, ui_birthday),
    VELMOR_FIELD(TUserLoginData, ui_constellation), VELMOR_FIELD(TUserLoginData, ui_createtime),
    VELMOR_FIELD(TUserLoginData, ui_updatetime),
};

// Login members after the sign, read once readSign has filled ui_sign; with kLoginHeadFields this
// covers every TUserLoginData member except ui_sign and push_token.
constexpr Field<TUserLoginData> kLoginTailFields[] = {
    VELMOR_FIELD(TUserLoginData, ui_online_time),  VELMOR_FIELD(TUserLoginData, ui_leval),
    VELMOR_FIELD(TUserLoginData, ui_type),         VELMOR_FIELD(TUserLoginData, uc_attention),
    VELMOR_FIELD(TUserLoginData, uc_fans),         VELMOR_FIELD(TUserLoginData, uc_coll_message),
    VELMOR_FIELD(TUserLoginData, uc_send_message), VELMOR_FIELD(TUserLoginData, uc_channel),
    VELMOR_FIELD(TUserLoginData, uc_new_at),       VELMOR_FIELD(TUserLoginData, uc_new_comment),
    VELMOR_FIELD(TUserLoginData, uc_new_occasionally), VELMOR_FIELD(TUserLoginData, uc_new_fans),
};

// Unlike login, registration keeps ui_sign as a plain text member inside the table, so one
// readFields pass covers all of TUserRegisterData in declaration order.
constexpr Field<TUserRegisterData> kRegisterFields[] = {
    VELMOR_FIELD(TUserRegisterData, ui_id),          VELMOR_FIELD(TUserRegisterData, ui_nickname),
    VELMOR_FIELD(TUserRegisterData, ui_loginname),   VELMOR_FIELD(TUserRegisterData, ui_avatar),
    VELMOR_FIELD(TUserRegisterData, ui_mood),        VELMOR_FIELD(TUserRegisterData, ui_sex),
    VELMOR_FIELD(TUserRegisterData, ui_description), VELMOR_FIELD(TUserRegisterData, ui_birthday),
    VELMOR_FIELD(TUserRegisterData, ui_constellation), VELMOR_FIELD(TUserRegisterData, ui_createtime),
    VELMOR_FIELD(TUserRegisterData, ui_updatetime),  VELMOR_FIELD(TUserRegisterData, ui_sign),
    VELMOR_FIELD(TUserRegisterData, ui_online_time), VELMOR_FIELD(TUserRegisterData, ui_leval),
    VELMOR_FIELD(TUserRegisterData, ui_type),        VELMOR_FIELD(TUserRegisterData, uc_attention),
    VELMOR_FIELD(TUserRegisterData, uc_fans),        VELMOR_FIELD(TUserRegisterData, uc_coll_message),
    VELMOR_FIELD(TUserRegisterData, uc_send_message), VELMOR_FIELD(TUserRegisterData, uc_channel),
    VELMOR_FIELD(TUserRegisterData, uc_new_at),      VELMOR_FIELD(TUserRegisterData, uc_new_comment),
    VELMOR_FIELD(TUserRegisterData, uc_new_occasionally), VELMOR_FIELD(TUserRegisterData, uc_new_fans),
};

// A private message, in record order; GetMessage leaves out the place members.
constexpr Field<TSendMessageData> kMessageFields[] = {
    VELMOR_FIELD(TSendMessageData, oi_id),       VELMOR_FIELD(TSendMessageData, oi_createtime),
    VELMOR_FIELD(TSendMessageData, oi_content),  VELMOR_FIELD(TSendMessageData, oi_image),
    VELMOR_FIELD(TSendMessageData, oi_image_s),  VELMOR_FIELD(TSendMessageData, oi_image_m),
    VELMOR_FIELD(TSendMessageData, oi_duration), VELMOR_FIELD(TSendMessageData, oi_voice),
    VELMOR_FIELD(TSendMessageData, oi_gis),      VELMOR_FIELD(TSendMessageData, oi_map),
    VELMOR_FIELD(TSendMessageData, oi_content_blag), VELMOR_FIELD(TSendMessageData, oi_latlng),
    VELMOR_FIELD(TSendMessageData, oi_flag),     VELMOR_FIELD(TSendMessageData, uo_id),
    VELMOR_FIELD(TSendMessageData, ui_id),       VELMOR_FIELD(TSendMessageData, ui_avatar),
    VELMOR_FIELD(TSendMessageData, ui_nickname),
};

// Same as kMessageFields without oi_gis and oi_map; GetMessage reads each listed message with this
// table.
constexpr Field<TSendMessageData> kListedMessageFields[] = {
    VELMOR_FIELD(TSendMessageData, oi_id),       VELMOR_FIELD(TSendMessageData, oi_createtime),
    VELMOR_FIELD(TSendMessageData, oi_content),  VELMOR_FIELD(TSendMessageData, oi_image),
    VELMOR_FIELD(TSendMessageData, oi_image_s),  VELMOR_FIELD(TSendMessageData, oi_image_m),
    VELMOR_FIELD(TSendMessageData, oi_duration), VELMOR_FIELD(TSendMessageData, oi_voice),
    VELMOR_FIELD(TSendMessageData, oi_content_blag), VELMOR_FIELD(TSendMessageData, oi_latlng),
    VELMOR_FIELD(TSendMessageData, oi_flag),     VELMOR_FIELD(TSendMessageData, uo_id),
    VELMOR_FIELD(TSendMessageData, ui_id),       VELMOR_FIELD(TSendMessageData, ui_avatar),
    VELMOR_FIELD(TSendMessageData, ui_nickname),
};

// Members of one conversation entry in a GetMessageGroup list answer.
constexpr Field<TGetMessageGroupData> kGroupFields[] = {
    VELMOR_FIELD(TGetMessageGroupData, uo_id),      VELMOR_FIELD(TGetMessageGroupData, uo_updatetime),
    VELMOR_FIELD(TGetMessageGroupData, uo_count),   VELMOR_FIELD(TGetMessageGroupData, uo_othercount),
    VELMOR_FIELD(TGetMessageGroupData, uo_content), VELMOR_FIELD(TGetMessageGroupData, ui_id),
    VELMOR_FIELD(TGetMessageGroupData, ui_avatar),  VELMOR_FIELD(TGetMessageGroupData, ui_nickname),
};

// "info", "count" and "attention" of one profile.
void readProfile(JsonObject &profile, TUserInfoData &info, TUserCountData &count,
                 TUserAttentionData &attention, SignRule signRule)
{
    // The three objects are read in order, so if one of the reads throws, the objects after it
    // stay unread.
    JsonObject infoObject = profile.object("info"_L1);
    // signRule is passed through: GetUserInfo requires the sign, while LoadUserInfo uses
    // WhenNotEmpty.
    readSignedUser(infoObject, info, signRule);
    JsonObject countObject = profile.object("count"_L1);
    readFields(countObject, count, kCountFields);
    JsonObject attentionObject = profile.object("attention"_L1);
    readFields(attentionObject, attention, kAttentionFields);
}

// Status, error and the plain "data", whatever the status.
template <class Response>
void readPlainAnswer(JsonObject &top, Response &response)
{
    // "data" is copied even when the status reports failure, unlike the list answers, which return
    // before reading it.
    readStatus(top, response.status, response.error);
    response.data = top.text(kData);
}

} // namespace

void UserRegister(const TUserRegisterRequest &Request, TUserRegisterResponse &Response, QString &Text)
{
    // Registration is sent as a multipart form to the write host.
    MultipartForm form;
    form.addText(u"email"_s, Request.email);
    form.addText(u"nickname"_s, Request.nickname);
    form.addText(u"flag"_s, Request.flag);
    form.addText(u"password"_s, Request.password);
    // takeBody fills Text from the reply; decodeRecordAnswer then reads the single record from the
    // same body with kRegisterFields.
    const QByteArray body = takeBody(post(url(Host::UserWrite, u"/reg.do"_s), form, {Request.RequestID, {}}), Text);
    decodeRecordAnswer(body, Text, Response, kRegisterFields);
}

void UserLogin(const TUserLoginRequest &Request, TUserLoginResponse &Response, QString &Text)
{
    // Login credentials go as text parts of a multipart form.
    MultipartForm form;
    form.addText(u"loginname"_s, Request.loginname);
    form.addText(u"password"_s, Request.password);
    // Login is posted to the read host, not the write host that registration uses, and still
    // carries the request id.
    const QByteArray body = takeBody(post(url(Host::UserRead, u"/login"_s), form, {Request.RequestID, {}}), Text);
    // The record is read in three steps because ui_sign is filled by readSign, which takes a
    // SignRule, rather than as a text member of a field table.
    decodeRecordAnswer(body, Text, Response, [&](JsonObject &data) {
        readFields(data, Response.data, kLoginHeadFields);
        readSign(data, Response.data.ui_sign, SignRule::WhenNotEmpty);
        readFields(data, Response.data, kLoginTailFields);
        // optionalText lets an answer without "push_token" still be read; the member then stays
        // empty, and the push session falls back as its declaration describes.
        Response.data.push_token = data.optionalText("push_token"_L1);
    });
}

void SendHeartbeat(const THeartbeatRequest &Request, QString &Text)
{
    // The heartbeat sends a url-encoded form and has no response object, so Text is all the caller
    // gets back.
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"flag"_s, Request.flag);
    form.add(u"lat"_s, Request.lat);
    form.add(u"lng"_s, Request.lng);
    form.add(u"ip"_s, Request.ip);
    form.add(u"no"_s, Request.no);
    // The body returned by takeBody is dropped; only Text keeps it.
    takeBody(post(url(Host::UserWrite, u"/user_log.do"_s), form), Text);
}

void GetUserInfo(const TUserInfoRequest &Request, TUserInfoResponse &Response, QString &Text)
{
    // The profile asked for (ui_id) and the asking user (ri_id) both go in the form, which lets
    // the answer carry the follow relation between them.
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"ri_id"_s, Request.ri_id);
    // The first PostOptions member is left empty, so this call carries no request id; the second
    // adds an Accept-Charset header for this endpoint only.
    const PostOptions options{{}, {QByteArrayLiteral("Accept-Charset: UTF-8")}};
    const QByteArray body = takeBody(post(url(Host::UserRead, u"/userinfo"_s), form, options), Text);
    decodeOrClear(body, Text, [&](JsonObject &top) {
        // Status and error are read before the status check, so they are filled even when the
        // profile is not.
        readStatus(top, Response.status, Response.error);
        // Here a status that is no number counts as a failure.
        if (!statusIsZero(Response.status, 1))
            return;
        // Only reached on a zero status; the whole profile is read from "data" with the sign
        // required.
        JsonObject data = top.object(kData);
        readProfile(data, Response.data, Response.count, Response.attention, SignRule::Required);
    });
}

void LoadUserInfo(const TLoadUserInfoRequest &Request, TLoadUserInfoResponse &Response, QString &Text)
{
    // The request fields go as a url-encoded form; type, size and page are passed through as the
    // caller set them.
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"lu_id"_s, Request.lu_id);
    form.add(u"type"_s, Request.type);
    form.add(u"size"_s, Request.size);
    form.add(u"page"_s, Request.page);
    const QByteArray body = takeBody(post(url(Host::UserRead, u"/follow"_s), form), Text);
    // BodyText is copied before decodeOrClear runs, so it holds what takeBody put into Text
    // whatever decoding does afterwards.
    Response.BodyText = Text;
    decodeOrClear(body, Text, [&](JsonObject &top) {
        readStatus(top, Response.status, Response.error);
        // A non-zero status leaves the follow list untouched.
        if (!statusIsZero(Response.status))
            return;
        // Each list element is one profile with its own info, count and attention, read under
        // WhenNotEmpty, unlike GetUserInfo.
        forEachElement(top.value(kData), [&](const json::Value &element) {
            JsonObject profile(element);
            // The record is built on the heap before it is read, so if readProfile throws, the
            // unique_ptr frees it and nothing is added to the response.
            auto follow = std::make_unique<TUserfollow>();
            readProfile(profile, follow->info, follow->count, follow->attention, SignRule::WhenNotEmpty);
            Response.AddFollow(std::move(follow));
        });
    });
}

void AttentionUser(const TAttentionUserRequest &Request, TAttentionUserResponse &Response, QString &Text)
{
    // Follow request: the asking user, the user to follow and a name go as a url-encoded form.
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"ai_id"_s, Request.ai_id);
    form.add(u"name"_s, Request.name);
    // readOrThrow takes the reply itself rather than a body from takeBody; readPlainAnswer then
    // copies status, error and data whatever the status.
    readOrThrow(post(url(Host::UserWrite, u"/attention_add.do"_s), form), Text,
                [&](JsonObject &top) { readPlainAnswer(top, Response); });
}

void CancelAttentionUser(const TCancelAttentionUserRequest &Request,
                         TCancelAttentionUserResponse &Response, QString &Text)
{
    // Same form as AttentionUser without the name field.
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"ai_id"_s, Request.ai_id);
    // Answer handling matches AttentionUser.
    readOrThrow(post(url(Host::UserWrite, u"/attention_del.do"_s), form), Text,
                [&](JsonObject &top) { readPlainAnswer(top, Response); });
}

void ModifyUserInfo(const TModifyUserInfoRequest &Request, TModifyUserInfoResponse &Response, QString &Text)
{
    // The profile change is multipart because the avatar travels as a file part.
    MultipartForm form;
    form.addText(u"ui_id"_s, Request.ui_id);
    // avatar is the only file part; every other member goes as a text part.
    form.addFile(u"avatar"_s, Request.avatar);
    form.addText(u"sex"_s, Request.sex);
    form.addText(u"nickname"_s, Request.nickname);
    form.addText(u"birthday"_s, Request.birthday);
    form.addText(u"sign"_s, Request.sign);
    // description is the only part added with addTextAlways, where every other text part uses
    // addText.
    form.addTextAlways(u"discription"_s, Request.description);  // spelled so on the wire
    const QByteArray body = takeBody(post(url(Host::UserWrite, u"/userinfo_upd.do"_s), form), Text);
    decodeOrClear(body, Text, [&](JsonObject &top) {
        // There is no status check here: "data" is read whatever the status, unlike GetUserInfo
        // and LoadUserInfo.
        readStatus(top, Response.status, Response.error);
        JsonObject data = top.object(kData);
        readSignedUser(data, Response.data, SignRule::WhenNotEmpty);
    });
}

void ModifyUserPassword(const TModifyUserPasswordRequest &Request,
                        TModifyUserPasswordResponse &Response, QString &Text)
{
    // The new and old passwords go as a url-encoded form.
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"password"_s, Request.password);
    form.add(u"oldpassword"_s, Request.oldpassword);
    // Posted to the Password host rather than the write host the other changes use; answer
    // handling matches AttentionUser.
    readOrThrow(post(url(Host::Password, u"/userinfo_password.do"_s), form), Text,
                [&](JsonObject &top) { readPlainAnswer(top, Response); });
}

void SendMessage(const TSendMessageRequest &Request, TSendMessageResponse &Response, QString &Text)
{
    // The message is multipart because image and voice travel as file parts.
    MultipartForm form;
    form.addText(u"ui_id"_s, Request.ui_id);
    form.addText(u"content"_s, Request.content);
    form.addText(u"flag"_s, Request.flag);
    form.addText(u"accept_name"_s, Request.accept_name);
    form.addFile(u"image"_s, Request.image);
    form.addFile(u"voice"_s, Request.voice);
    form.addText(u"latlng"_s, Request.latlng);
    form.addText(u"duration"_s, Request.duration);
    const QByteArray body = takeBody(post(url(Host::UserWrite, u"/occasionally.do"_s), form), Text);
    // The answer record is read with the full kMessageFields, place members included, the same
    // table DecodeMessage uses for pushed messages.
    decodeRecordAnswer(body, Text, Response, kMessageFields);
}

void GetMessageGroup(const TGetMessageGroupRequest &Request, TGetMessageGroupResponse &Response, QString &Text)
{
    // ui_id, size and page go as a url-encoded form.
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"size"_s, Request.size);
    form.add(u"page"_s, Request.page);
    const QByteArray body = takeBody(post(url(Host::UserRead, u"/occasionally_group"_s), form), Text);
    // As in LoadUserInfo, BodyText keeps the body text before decoding starts.
    Response.BodyText = Text;
    decodeOrClear(body, Text, [&](JsonObject &top) {
        readStatus(top, Response.status, Response.error);
        // A non-zero status leaves the group list untouched.
        if (!statusIsZero(Response.status))
            return;
        // Each element becomes an owned TGetMessageGroupData handed to AddGroup; a throwing read
        // frees it before it is added.
        forEachElement(top.value(kData), [&](const json::Value &element) {
            JsonObject groupObject(element);
            auto group = std::make_unique<TGetMessageGroupData>();
            readFields(groupObject, *group, kGroupFields);
            Response.AddGroup(std::move(group));
        });
    });
}

void GetMessage(const TGetMessageRequest &Request, TGetMessageResponse &Response, QString &Text)
{
    // uo_id names the conversation whose messages are paged by size and page.
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"uo_id"_s, Request.uo_id);
    form.add(u"size"_s, Request.size);
    form.add(u"page"_s, Request.page);
    // Unlike GetMessageGroup, this call keeps no BodyText copy.
    const QByteArray body = takeBody(post(url(Host::UserRead, u"/occasionally_info"_s), form), Text);
    decodeOrClear(body, Text, [&](JsonObject &top) {
        readStatus(top, Response.status, Response.error);
        // The status is read but not checked; whatever it is, "data" has to be a list.
        const json::Value data = top.value(kData);
        // A "data" that is not an array throws ServiceError out of the lambda, a check the other
        // list calls do not make.
        if (!data.isArray())
            throw ServiceError(u"\"data\" is not a list"_s);
        forEachElement(data, [&](const json::Value &element) {
            JsonObject messageObject(element);
            auto message = std::make_unique<TGetMessageData>();
            // Each listed message is read without the place members oi_gis and oi_map.
            readFields(messageObject, *message, kListedMessageFields);
            Response.AddMessage(std::move(message));
        });
    });
}

void DeleteMessageGroup(const TDeleteMessageGroupRequest &Request,
                        TDeleteMessageGroupResponse &Response, QString &Text)
{
    // Plain answers here go through takeBody and decodeOrClear, not readOrThrow as in the follow
    // and password calls.
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"uo_id"_s, Request.uo_id);
    // The conversation to delete is named by uo_id for the user ui_id.
    const QByteArray body = takeBody(post(url(Host::UserWrite, u"/occasionally_group_del.do"_s), form), Text);
    decodeOrClear(body, Text, [&](JsonObject &top) { readPlainAnswer(top, Response); });
}

void DeleteOccasionally(const TDeleteOccasionallyRequest &Request,
                        TDeleteOccasionallyResponse &Response, QString &Text)
{
    // A single message is named by oi_id.
    FormFields form;
    form.add(u"ui_id"_s, Request.ui_id);
    form.add(u"oi_id"_s, Request.oi_id);
    // Answer handling matches DeleteMessageGroup.
    const QByteArray body = takeBody(post(url(Host::UserWrite, u"/occasionally_del.do"_s), form), Text);
    decodeOrClear(body, Text, [&](JsonObject &top) { readPlainAnswer(top, Response); });
}

void DecodeMessage(const QString &Text, TSendMessageData &Data)
{
    // Answer parses the UTF-8 bytes of Text directly; there is no network step, and Text is not
    // changed.
    Answer answer(Text.toUtf8());
    // The pushed message is read from the top-level object with the full kMessageFields table.
    readFields(answer.top(), Data, kMessageFields);
}

} // namespace velmor
