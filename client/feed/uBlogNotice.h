#pragma once
// What a message panel tells the window that holds it: panels never call the service, every
// user action becomes a notice carrying a value or a ready request record.

#include "MyBaseVo.h"

#include <QString>

#include <functional>
#include <memory>

enum TBlogNoticeType {
    bntImgChatRoomTD,   // "对TA说": the author's nickname
    bntImgZB,           // chat-room forward (hidden button)
    bntImgZBW,          // forward: TSendWeiboForwardRequest
    bntImgPL,           // comment: TSendCommentRequest
    bntImgInfoP,        // avatar, name, "进入微博主页", @user link: a user id
    bntImgDel,          // "删除": TDeleteMessageRequest
    bntImgSC,           // "收藏": TWeiboCollectionRequest
    bntImgDelSC,        // "删除收藏": TDeleteMessageCollectionRequest
    bntImgGZ,
    bntImgDelGZ,
    bntImgTD,           // "@TA": the author's nickname
    bntImgVisit,
    bntImgPmsg,
    bntImgDelPMsg,      // "删除私信": the message id
    bntImgDelPMsgGroup,
    bntImgChannel,      // channel link: a channel id
    bntImgUrl,          // URL link: the URL text
    bntImgPic,          // a loaded picture: its cache file path
};

// The notice's argument: a value, or a request record that the receiver may take over
// (what it does not take is freed after the notice).
struct TBlogNoticeSender
{
    QString Value;
    std::unique_ptr<velmor::TBaseRequest> Request;

    template <class T>
    std::unique_ptr<T> TakeRequest()
    {
        if (!dynamic_cast<T *>(Request.get()))
            return {};
        return std::unique_ptr<T>(static_cast<T *>(Request.release()));
    }
};

// What opens a conversation: the other user (the conversation key) and their nickname.
class TPrivateMessageVO : public velmor::TBaseRequest
{
public:
    QString ui_id;
    QString ui_nickname;
    QString viewer_id;
};

using TBlogANoticeEvent = std::function<void(TBlogNoticeType AType, TBlogNoticeSender &ASender)>;
