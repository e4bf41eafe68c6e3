#pragma once

#include "UserInfoVo.h"

namespace velmor {

class TLoadUserInfoRequest : public TBaseRequest
{
public:
    QString ui_id;  // the user whose list is wanted
    QString lu_id;  // the user who asks
    QString type;   // "0" the users this user follows, "1" this user's fans
    QString size;
    QString page;
};

class TUserfollow : public TRecord
{
public:
    TUserInfoData info;
    TUserCountData count;
    TUserAttentionData attention;
};

class TLoadUserInfoResponse : public TBaseResponse
{
public:
    TRecordList<TUserfollow> data;

    void AddFollow(std::unique_ptr<TUserfollow> follow) { data.push_back(std::move(follow)); }
    void FreeFollows() { FreeRecordList(data); }
};

} // namespace velmor
