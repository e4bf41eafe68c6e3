/*
 * Request with the user and conversation ids, and a response holding one text.
 */
#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TDeleteMessageGroupRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString uo_id;
};

class TDeleteMessageGroupResponse : public TBaseResponse
{
public:
    QString data;
};

} // namespace velmor
