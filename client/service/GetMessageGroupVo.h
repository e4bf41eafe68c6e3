#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TGetMessageGroupRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString size;
    QString page;
};

// One conversation: its last change, counts, last text, and the other user.
class TGetMessageGroupData : public TRecord
{
public:
    QString uo_id;
    QString uo_updatetime;
    QString uo_count;
    QString uo_othercount;
    QString uo_content;
    QString ui_id;
    QString ui_avatar;
    QString ui_nickname;
};

class TGetMessageGroupResponse : public TBaseResponse
{
public:
    TRecordList<TGetMessageGroupData> data;

    void AddGroup(std::unique_ptr<TGetMessageGroupData> group) { data.push_back(std::move(group)); }
    void FreeGroups() { FreeRecordList(data); }
};

} // namespace velmor
