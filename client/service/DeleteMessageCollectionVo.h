/*
 * A request record carrying two ids and a response whose single data field is a string.
 */
#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TDeleteMessageCollectionRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString mi_id;
};

class TDeleteMessageCollectionResponse : public TBaseResponse
{
public:
    QString data;  // left empty
};

} // namespace velmor
