#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TSendWeiboMessageRequest : public TBaseRequest
{
public:
    QString ui_id;  // the sender
    QString content;
    QString flag;
    QString image;  // path of a local picture file
    QString voice;  // path of a local sound file
    QString latlng;
    QString duration;  // voice length in seconds
    QString model;
};

class TSendWeiboDataInfo : public SignedUserMembers
{
};

class TSendWeibo : public TextGisMessage<TSendWeiboDataInfo>
{
};

// The message sent and, for a forward, the message it refers to.
class TSendWeiboData : public TRecord
{
public:
    TSendWeibo message;
    TSendWeibo comment;
};

class TSendWeiboMessageResponse : public TBaseResponse
{
public:
    TSendWeiboData data;
};

} // namespace velmor
