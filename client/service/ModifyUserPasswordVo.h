/*
 * Request and response records of a password change: user id, old and new password, and a text
 * answer.
 */
#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TModifyUserPasswordRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString password;  // the new one
    QString oldpassword;
};

class TModifyUserPasswordResponse : public TBaseResponse
{
public:
    QString data;
};

} // namespace velmor
