#pragma once

#include "MyBaseVo.h"

namespace velmor {

// The host's reply to a note, as pushed.
class TGetPieceData : public TRecord
{
public:
    QString pi_id;
    QString pi_content;
    QString pi_reply;
    QString pi_createtime;
    QString pi_replytime;
};

class TGetPieceResponse : public TRecord
{
public:
    QString status;
    QString error;
    TGetPieceData data;
};

} // namespace velmor
