#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TDeleteChannelRequest : public TBaseRequest
{
public:
    QString ui_id;  // the channel's owner
    QString ci_id;
};

class TDeleteChannelResponse : public TBaseResponse
{
public:
    QString data;  // left empty
};

} // namespace velmor
