/*
 * Records of the message-listing call: paging fields for one conversation, and a response owning a
 * list of records shaped exactly like a sent message.
 */
#pragma once

#include "SendMessageVo.h"

namespace velmor {

class TGetMessageRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString uo_id;  // the conversation
    QString size;
    QString page;
};

class TGetMessageData : public TSendMessageData
{
};

class TGetMessageResponse : public TBaseResponse
{
public:
    TRecordList<TGetMessageData> data;

    void AddMessage(std::unique_ptr<TGetMessageData> message) { data.push_back(std::move(message)); }
};

} // namespace velmor
