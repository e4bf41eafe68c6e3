#pragma once

#include "SendWeiboMessageVo.h"

namespace velmor {

class TChatRoomMessageforwardRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString mi_id;  // the message to put into the chat room
};

class TChatRoomMessageforwardResponse : public TSendWeiboMessageResponse
{
};

} // namespace velmor
