#pragma once

#include "MyBaseVo.h"

namespace velmor {

// A note to the programme on air.
class TSendPieceRequest : public TBaseRequest
{
public:
    QString if_id;  // the programme item
    QString ui_id;
    QString content;
    QString latlng; // not sent
    QString flag;   // not sent; callers put "3" here
};

class TSendPieceResponse : public TBaseResponse
{
public:
    QString data;
};

} // namespace velmor
