/*
 * Request and response records of the delete-occasionally call: two ids in, one text out.
 */
#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TDeleteOccasionallyRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString oi_id;  // the message
};

class TDeleteOccasionallyResponse : public TBaseResponse
{
public:
    QString data;
};

} // namespace velmor
