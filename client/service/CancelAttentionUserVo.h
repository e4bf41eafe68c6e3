/*
 * Request and response records of the cancel-attention call: two ids sent, one text back.
 */
#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TCancelAttentionUserRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString ai_id;
};

class TCancelAttentionUserResponse : public TBaseResponse
{
public:
    QString data;
};

} // namespace velmor
