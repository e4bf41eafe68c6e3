/*
 * Request naming a user, a channel and a message by id, with a plain text-data response.
 */
#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TDeleteMessageRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString ci_id;
    QString mi_id;
};

class TDeleteMessageResponse : public TBaseResponse
{
public:
    QString data;  // left empty
};

} // namespace velmor
