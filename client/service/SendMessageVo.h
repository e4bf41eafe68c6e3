#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TSendMessageRequest : public TBaseRequest
{
public:
    QString ui_id;  // the sender
    QString content;
    QString flag;
    QString image;  // path of a local file
    QString voice;  // path of a local file
    QString latlng;
    QString duration;
    QString accept_name;
};

// One private message.
class TSendMessageData : public TRecord
{
public:
    QString oi_id;
    QString oi_createtime;
    QString oi_content;
    QString oi_image;
    QString oi_image_s;
    QString oi_image_m;
    QString oi_duration;
    QString oi_voice;
    QString oi_gis;
    QString oi_map;
    QString oi_content_blag;
    QString oi_latlng;
    QString oi_flag;
    QString uo_id;
    QString ui_id;
    QString ui_avatar;
    QString ui_nickname;
};

class TSendMessageResponse : public TBaseResponse
{
public:
    TSendMessageData data;
};

} // namespace velmor
