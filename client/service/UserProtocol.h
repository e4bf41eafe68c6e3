#pragma once
// The user side of the service: registration, login, heartbeat, profiles, follows,
// profile and password changes, private messages. Every network operation blocks (run it
// on a worker), fills the response in place and puts the answer's body into `Text`, or
// leaves `Text` empty when no usable answer came. Only the operations marked below throw.

#include "AttentionUserVo.h"
#include "CancelAttentionUserVo.h"
#include "DeleteMessageGroupVo.h"
#include "DeleteOccasionallyVo.h"
#include "GetMessageGroupVo.h"
#include "GetMessageVo.h"
#include "HeartbeatVo.h"
#include "LoadUserInfoVo.h"
#include "ModifyUserInfoVo.h"
#include "ModifyUserPasswordVo.h"
#include "SendMessageVo.h"
#include "ServiceError.h"
#include "UserInfoVo.h"
#include "UserLoginVo.h"
#include "UserRegisterVo.h"

namespace velmor {

// Abortable through NetRequests() under Request.RequestID.
void UserRegister(const TUserRegisterRequest &Request, TUserRegisterResponse &Response, QString &Text);
void UserLogin(const TUserLoginRequest &Request, TUserLoginResponse &Response, QString &Text);

void SendHeartbeat(const THeartbeatRequest &Request, QString &Text);
void GetUserInfo(const TUserInfoRequest &Request, TUserInfoResponse &Response, QString &Text);
void LoadUserInfo(const TLoadUserInfoRequest &Request, TLoadUserInfoResponse &Response, QString &Text);

// These three let failures pass: an HTTP error status makes `Text` the server's error
// text; any other failure throws ServiceError.
void AttentionUser(const TAttentionUserRequest &Request, TAttentionUserResponse &Response, QString &Text);
void CancelAttentionUser(const TCancelAttentionUserRequest &Request,
                         TCancelAttentionUserResponse &Response, QString &Text);
void ModifyUserPassword(const TModifyUserPasswordRequest &Request,
                        TModifyUserPasswordResponse &Response, QString &Text);

void ModifyUserInfo(const TModifyUserInfoRequest &Request, TModifyUserInfoResponse &Response, QString &Text);
void SendMessage(const TSendMessageRequest &Request, TSendMessageResponse &Response, QString &Text);
void GetMessageGroup(const TGetMessageGroupRequest &Request, TGetMessageGroupResponse &Response, QString &Text);
void GetMessage(const TGetMessageRequest &Request, TGetMessageResponse &Response, QString &Text);
void DeleteMessageGroup(const TDeleteMessageGroupRequest &Request,
                        TDeleteMessageGroupResponse &Response, QString &Text);
void DeleteOccasionally(const TDeleteOccasionallyRequest &Request,
                        TDeleteOccasionallyResponse &Response, QString &Text);

// Decodes a pushed private message; throws ServiceError when it is not a JSON object or
// lacks a member (members read before stay).
void DecodeMessage(const QString &Text, TSendMessageData &Data);

} // namespace velmor
