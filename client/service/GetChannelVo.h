/*
 * Records of the channel listing call. The request's filters, paging and ordering travel as text
 * form fields, where empty values are left out of the form. Each listed channel holds its info,
 * its owner and an owned list of further users, and the response adds the isend text read from the
 * answer's top level.
 */
#pragma once

#include "MyBaseVo.h"

namespace velmor {

class TGetChannelRequest : public TBaseRequest
{
public:
    QString ui_id;
    QString ci_id;
    QString name;
    QString description;
    QString tag;
    QString blag;
    QString type;
    QString size;
    QString page;
    QString order_type;
    QString order_dir;
};

class TGetChannelInfo : public TRecord
{
public:
    QString ci_id;
    QString ci_name;
    QString ci_description;
    QString ci_image;
    QString ci_createtime;
    QString ui_id;  // the owner
    QString ci_tag;
    QString ci_type;
    QString ci_image_one;
    QString ci_image_two;
    QString ci_updatetime;
    QString ci_message_count;
    QString ci_blag_tag;
    QString ci_dynamic;
    QString ci_char;
};

class TGetChannelUser : public SignedUserMembers
{
};

class TGetChannel : public TRecord
{
public:
    TGetChannelInfo info;
    TGetChannelUser user;  // the owner
    TRecordList<TGetChannelUser> rece_user;

    void AddReceUser(std::unique_ptr<TGetChannelUser> u) { rece_user.push_back(std::move(u)); }
};

class TGetChannelResponse : public TBaseResponse
{
public:
    QString isend;
    TRecordList<TGetChannel> data;

    void AddChannel(std::unique_ptr<TGetChannel> channel) { data.push_back(std::move(channel)); }
    // Releases the owned channel records through FreeRecordList.
    void FreeChannels() { FreeRecordList(data); }
};

} // namespace velmor
