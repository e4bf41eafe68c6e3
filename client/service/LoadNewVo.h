#pragma once

#include "MyBaseVo.h"

namespace velmor {

// Loads a page of a message list; the list action ("/load", "/loadmore", "/loadnew")
// travels in `Context1`.
class TLoadNewRequest : public TBaseRequest
{
public:
    QString ci_id;
    QString ui_id;
    QString timeline;
    QString size;
    QString type;
};

class TGisInfo : public TRecord
{
public:
    QString address;
    QString province;
    QString country;
    QString city;
};

class TLoadNewInfoData : public SignedUserMembers
{
};

class TLoadNewInfo : public MessageMembers
{
public:
    TGisInfo mi_gis;
    QString mi_duration;
    TLoadNewInfoData info;
};

// The data object of every feed and chat-room list: a message and the message it refers to.
class TLoadNewData : public TRecord
{
public:
    TLoadNewInfo message;
    TLoadNewInfo comment;
};

class TLoadNewResponse : public TBaseResponse
{
public:
    QString make;  // "2" on "/loadmore": no older page exists
    TRecordList<TLoadNewData> data;

    void AddLoadNew(std::unique_ptr<TLoadNewData> item) { data.push_back(std::move(item)); }
    void FreeLoadNewList() { FreeRecordList(data); }
};

} // namespace velmor
