#pragma once
// The channel side of the service: the item on air, the schedule, notes, channels and
// the visit log. Same shape and failure rule as UserProtocol.

#include "CreateChannelVo.h"
#include "DeleteChannelVo.h"
#include "GetChannelProgramVo.h"
#include "GetChannelVo.h"
#include "GetItemInfoVo.h"
#include "GetPieceVo.h"
#include "SaveChannelLogVo.h"
#include "SendPieceVo.h"
#include "ServiceError.h"

namespace velmor {

void GetItemInfo(const TGetItemInfoRequest &Request, TGetItemInfoResponse &Response, QString &Text);
void GetChannelProgram(TGetChannelProgramResponse &Response, QString &Text);
void GetChannel(const TGetChannelRequest &Request, TGetChannelResponse &Response, QString &Text);
// Abortable through NetRequests() under Request.RequestID.
void SendPiece(const TSendPieceRequest &Request, TSendPieceResponse &Response, QString &Text);
void CreateChannel(const TCreateChannelRequest &Request, TCreateChannelResponse &Response, QString &Text);
void DeleteChannel(const TDeleteChannelRequest &Request, TDeleteChannelResponse &Response, QString &Text);
void SaveChannelLog(const TSaveChannelLogRequest &Request, TSaveChannelLogResponse &Response, QString &Text);

// Decodes a pushed note reply; throws ServiceError on text that is not a JSON object or
// lacks one of the five members.
void GetPiece(const QString &Text, TGetPieceResponse &Response);

} // namespace velmor
