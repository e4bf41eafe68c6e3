#pragma once

#include "UserInfoVo.h"

namespace velmor {

class TModifyUserInfoRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString avatar;  // path of a local picture file
    QString sex;
    QString nickname;
    QString birthday;
    QString description;
    QString sign;
};

class TModifyUserInfoResponse : public TBaseResponse
{
public:
    TUserInfoData data;
};

} // namespace velmor
