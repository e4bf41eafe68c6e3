/*
 * Request and response for collecting one message; only status and error get read.
 */
#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TWeiboCollectionRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString mi_id;
};

class TWeiboCollectionResponse : public TBaseResponse
{
public:
    QString data;  // left empty
};

} // namespace velmor
