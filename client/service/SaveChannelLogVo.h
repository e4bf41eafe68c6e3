#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TSaveChannelLogRequest : public TRecord
{
public:
    QString ci_id;
    QString ui_id;
};

// Never filled: the visit log's answer is not read.
class TSaveChannelLogResponse : public TRecord
{
public:
    QString status;
    QString error;
    QString data;
};

} // namespace velmor
