#pragma once
// What the channel window tests share: the channel and message hosts on a loopback server,
// user 7 logged in, and an empty first page for every channel list.

#include "AppSettings.h"
#include "LoopbackHttpServer.h"
#include "uPublicData.h"
#include "UserLoginVo.h"

#include <memory>

namespace velmor::test {

inline void UseLoopbackChannelHosts(LoopbackHttpServer &server, TDataModule1 &dataModule)
{
    using namespace Qt::StringLiterals;
    AppSettings s = AppSettings::defaults();
    s.ChannelReadHost = server.baseUrl() + u"/channelread"_s;
    s.ChannelWriteHost = server.baseUrl() + u"/channelwrite"_s;
    s.MessageReadHost = s.MessageWriteHost = server.baseUrl() + u"/message"_s;
    AppSettings::set(s);
    dataModule.LoginResponse = std::make_unique<TUserLoginResponse>();
    dataModule.LoginResponse->data.ui_id = u"7"_s;
    server.setReply("/message/load", CannedReply::json(R"({"status":"0","error":"","make":"2","data":[]})"));
}

} // namespace velmor::test
