/*
 * Request and answer records for commenting on a message: the answer's data holds the new comment
 * and the message, both of one type whose user record also carries ui_sign.
 */
#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TSendCommentRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString mi_id;  // the message commented on
    QString content;
    QString flag;
    QString isforward;
    QString model;
};

class TSendCommentInfo : public SignedUserMembers
{
};

class TSendCommentData : public TextGisMessage<TSendCommentInfo>
{
};

class TSendComment : public TRecord
{
public:
    TSendCommentData comment;
    TSendCommentData message;
};

class TSendCommentResponse : public TBaseResponse
{
public:
    TSendComment data;
};

} // namespace velmor
