/*
 * Schedule records: the response owns its days, each day owns its items in a TRecordList, and each
 * item is a full item record plus a current text, filled by readDay.
 */
#pragma once

#include "GetItemInfoVo.h"

namespace velmor {

class TGetChannelProgram : public TGetItemInfo
{
public:
    QString current;
};

// One day of the schedule.
class TGetChannelProgramData : public TRecord
{
public:
    QString date;
    TRecordList<TGetChannelProgram> data;

    void AddProgram(std::unique_ptr<TGetChannelProgram> item) { data.push_back(std::move(item)); }
};

class TGetChannelProgramResponse : public TBaseResponse
{
public:
    TRecordList<TGetChannelProgramData> data;

    void AddDay(std::unique_ptr<TGetChannelProgramData> day) { data.push_back(std::move(day)); }
};

} // namespace velmor
