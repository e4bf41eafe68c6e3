#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TAttentionUserRequest : public TBaseRequest
{
public:
    QString ui_id;  // the user who follows
    QString ai_id;  // the user to follow
    QString name;
};

class TAttentionUserResponse : public TBaseResponse
{
public:
    QString data;
};

} // namespace velmor
