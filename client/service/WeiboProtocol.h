#pragma once
// Short messages: sending to the feed, a channel or the chat room, comments, forwards,
// collections, deletes, and loading the lists page by page. Same shape and failure rule
// as UserProtocol.

#include "ChatRoomMessageforwardVo.h"
#include "DeleteMessageCollectionVo.h"
#include "DeleteMessageVo.h"
#include "LoadNewVo.h"
#include "SendCommentVo.h"
#include "SendWeiboForwardVo.h"
#include "SendWeiboMessageVo.h"
#include "WeiboCollectionVo.h"

namespace velmor {

// Paths of SendWeiboMessage.
inline const QString kMessageSendPath = QStringLiteral("/message_send.do");
inline const QString kMessageSendChatPath = QStringLiteral("/message_send_chat.do");
// List actions of LoadNew (the request's Context1).
inline const QString kLoadAction = QStringLiteral("/load");
inline const QString kLoadMoreAction = QStringLiteral("/loadmore");
inline const QString kLoadNewAction = QStringLiteral("/loadnew");

// Abortable through NetRequests() under Request.RequestID.
void SendWeiboMessage(const TSendWeiboMessageRequest &Request, TSendWeiboMessageResponse &Response,
                      const QString &Path, QString &Text);
void ChatRoomMessageforward(const TChatRoomMessageforwardRequest &Request,
                            TChatRoomMessageforwardResponse &Response, QString &Text);
// Both abortable through NetRequests() under Request.RequestID.
void SendComment(const TSendCommentRequest &Request, TSendCommentResponse &Response, QString &Text);
void SendWeiboForward(const TSendWeiboForwardRequest &Request, TSendWeiboForwardResponse &Response,
                      QString &Text);
void WeiboCollection(const TWeiboCollectionRequest &Request, TWeiboCollectionResponse &Response,
                     QString &Text);
void DeleteMessage(const TDeleteMessageRequest &Request, TDeleteMessageResponse &Response, QString &Text);
void DeleteMessageCollection(const TDeleteMessageCollectionRequest &Request,
                             TDeleteMessageCollectionResponse &Response, QString &Text);
// Posts to MessageReadHost + Request.Context1.
void LoadNew(const TLoadNewRequest &Request, TLoadNewResponse &Response, QString &Text);
// What LoadNew does with the body of its answer, for a body that came another way. `Text`
// holds the body as text on entry; it is cleared when the answer cannot be read.
void ReadLoadNewAnswer(const QByteArray &Body, const QString &Action, TLoadNewResponse &Response, QString &Text);

// Decodes one pushed message. `Text` becomes a copy of `Input`, cleared when decoding
// failed (fields read before the failure stay).
void LoadNewData(const QString &Input, TLoadNewData &Data, QString &Text);

} // namespace velmor
