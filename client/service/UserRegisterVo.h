/*
 * Holds the data of a registration call: UserRegister sends the request's email, nickname, flag
 * and password as text parts of a multipart form, and reads the answer into one record with
 * kRegisterFields in declaration order. Every record member is text, the sign included.
 */
#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TUserRegisterRequest : public TBaseRequest
{
public:
    QString email;
    QString nickname;
    QString password;
    QString flag;
};

// A registration answer carries `ui_sign` as plain text.
class TUserRegisterData : public TRecord
{
public:
    QString ui_id;
    QString ui_nickname;
    QString ui_loginname;
    QString ui_avatar;
    QString ui_mood;
    QString ui_sex;
    QString ui_description;
    QString ui_birthday;
    QString ui_constellation;
    QString ui_createtime;
    QString ui_updatetime;
    QString ui_sign;
    QString ui_online_time;
    QString ui_leval;
    QString ui_type;
    QString uc_attention;
    QString uc_fans;
    QString uc_coll_message;
    QString uc_send_message;
    QString uc_channel;
    QString uc_new_at;
    QString uc_new_comment;
    QString uc_new_occasionally;
    QString uc_new_fans;
};

class TUserRegisterResponse : public TBaseResponse
{
public:
    TUserRegisterData data;
};

} // namespace velmor
