#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TUserInfoRequest : public TBaseRequest
{
public:
    QString ui_id;  // the user whose profile is wanted
    QString ri_id;  // the user who asks
};

class TUserInfoData : public SignedUserMembers
{
};

class TUserCountData : public TRecord
{
public:
    QString uc_attention;
    QString uc_fans;
    QString uc_coll_message;
    QString uc_send_message;
    QString uc_channel;
};

// The follow relation between the asking user and this user.
class TUserAttentionData : public TRecord
{
public:
    QString ua_id;
    QString ua_createtime;
    QString ua_type;
    QString ua_name;
};

class TUserInfoResponse : public TBaseResponse
{
public:
    TUserInfoData data;
    TUserCountData count;
    TUserAttentionData attention;
};

} // namespace velmor
