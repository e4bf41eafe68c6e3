#pragma once

#include "MyBaseVo.h"

namespace velmor {

class THeartbeatRequest : public TRecord
{
public:
    QString ui_id;
    QString flag;
    QString lat;
    QString lng;
    QString ip;
    QString no;
};

class THeartbeatData : public TRecord
{
};

// Never filled: the heartbeat's answer is not read.
class THeartbeatResponse : public TRecord
{
public:
    QString status;
    QString error;
    THeartbeatData data;
};

} // namespace velmor
