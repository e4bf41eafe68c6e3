#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TUserLoginRequest : public TBaseRequest
{
public:
    QString loginname;
    QString password;
};

class TUserLoginData : public TRecord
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
    TUserSign ui_sign;
    // The user's own broker passcode (its login is `ui_id`); empty from a service that issues
    // none, and the push session then uses the shared login of the settings.
    QString push_token;
};

class TUserLoginResponse : public TBaseResponse
{
public:
    TUserLoginData data;
};

} // namespace velmor
