/*
 * Request and answer records for forwarding a message; the answer's data holds two records of one
 * type whose user part is the plain user members, with no ui_sign, unlike the comment answer.
 */
#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TSendWeiboForwardRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString mi_id;  // the message forwarded
    QString content;
    QString flag;
    QString isforward;
    QString model;
};

class TSendWeiboForwardInfo : public UserMembers
{
};

class TSendWeiboForwardData : public TextGisMessage<TSendWeiboForwardInfo>
{
};

class TSendWeiboForward : public TRecord
{
public:
    TSendWeiboForwardData comment;
    TSendWeiboForwardData message;
};

class TSendWeiboForwardResponse : public TBaseResponse
{
public:
    TSendWeiboForward data;
};

} // namespace velmor
