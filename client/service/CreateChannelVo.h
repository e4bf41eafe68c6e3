#pragma once

#include "GetChannelVo.h"

namespace velmor {

// Creates a channel, or edits one when `ci_id` is set.
class TCreateChannelRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString ci_id;
    QString name;
    QString description;
    QString tag;
    QString image;  // a local picture file, or the current picture's URL when editing
};

class TCreateChannelData : public TGetChannelInfo
{
};

class TCreateChannelResponse : public TBaseResponse
{
public:
    TCreateChannelData data;
};

} // namespace velmor
