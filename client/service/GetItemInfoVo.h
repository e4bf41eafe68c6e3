/*
 * Records of the on-air item call: the request carries no fields, and the response holds one item
 * record of seventeen text fields, which schedule entries also inherit.
 */
#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TGetItemInfoRequest : public TBaseRequest
{
};

// A programme item (`if_`), its programme (`ii_`) and its presenter (`ei_`).
class TGetItemInfo : public TRecord
{
public:
    QString if_id;
    QString ei_nickname;
    QString ei_id;
    QString if_guest;
    QString if_content;
    QString if_date;
    QString if_starttime;
    QString if_endtime;
    QString ii_name;
    QString ii_description;
    QString ii_image;
    QString ii_image_one;
    QString ei_name;
    QString ei_phone;
    QString ei_image;
    QString ei_createtime;
    QString ei_descriptions;
};

class TGetItemInfoResponse : public TBaseResponse
{
public:
    TGetItemInfo data;
};

} // namespace velmor
