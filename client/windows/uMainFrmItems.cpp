// The main window's item actions: what the views of its list ask for (composers, delete,
// collect, users, channels, links, pictures), and the composers its buttons open.

#include "uMainFrm.h"

#include "DeleteMessageCollectionVo.h"
#include "DeleteMessageVo.h"
#include "KwoScrollBoxNew.h"
#include "RunCall.h"
#include "SendCommentVo.h"
#include "SendPieceVo.h"
#include "SendWeiboForwardVo.h"
#include "WeiboCollectionVo.h"
#include "WeiboProtocol.h"
#include "uBlogA.h"
#include "uErrorHintFrm.h"
#include "uKwoPublicNet.h"
#include "uPMsgGroupLoader.h"
#include "uPMsgGroupPanel.h"
#include "uPublicData.h"
#include "UserProtocol.h"
#include "uSendBlogFrm.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// Records the links and pictures that OpenWebLink and ShowCachedPicture refuse.
Q_LOGGING_CATEGORY(lcItems, "velmor.windows.items")

enum THintKind { hkSuccess = 0, hkFailure = 1 };

// What the hint says after an action on a message, and whether the message leaves the list.
struct TItemOutcome
{
    QString Success;
    QString Failure;
    QString Repeated;  // failure code "4", when the action has its own text for it
    // On success the message's view leaves the list.
    bool Removes = false;
    // The message itself is gone: the channel window drops it too and counts again.
    bool Deletes = false;
};

// Delete has no text of its own for code "4", so a repeated delete shows Failure.
const TItemOutcome kDeleteOutcome{u"删除成功"_s, u"删除失败"_s, {}, true, true};
// Collect shows its Repeated text for error code "4", and its view stays in the list.
const TItemOutcome kCollectOutcome{u"收藏成功"_s, u"收藏失败"_s, u"不能重复收藏"_s, false};
// Uncollect removes the view on success but leaves Deletes unset.
const TItemOutcome kUncollectOutcome{u"删除成功"_s, u"删除失败"_s, {}, true};
const QString kRepeatedCode = u"4"_s;
constexpr int kMoreButton = 1;

void settleItemAction(QWidget &window, TKwoScrollBoxNew &list, const QString &messageId,
                      const TBaseResponse &response, const TItemOutcome &outcome,
                      const std::function<void(const QString &messageId)> &messageDeleted)
{
    THintKind kind = hkFailure;
    QString text;
    // No answer shows kNoAnswerText, a failure shows Failure or Repeated, and any other status
    // counts as success; e.g. a collect failing with error "4" shows the collect outcome's
    // Repeated text, while a delete failing with "4" shows its Failure text because its Repeated
    // is empty.
    if (response.status == kStatusNoAnswer) {
        text = kNoAnswerText;
    } else if (response.status == kStatusFailure) {
        text = response.error == kRepeatedCode && !outcome.Repeated.isEmpty() ? outcome.Repeated : outcome.Failure;
    } else {
        kind = hkSuccess;
        text = outcome.Success;
    }
    ShowErrorHint(&window, kind, text);
    // The view's button is restored on every outcome, before the view may be removed.
    RestoreAction(qobject_cast<TBlogA *>(list.FindItem(messageId)), kMoreButton);
    // Only a successful action whose outcome removes drops the view and calls messageDeleted.
    if (kind != hkSuccess || !outcome.Removes)
        return;
    list.RemoveItemsByID({messageId});
    if (messageDeleted)
        messageDeleted(messageId);
}

// Posts the action on a worker with a hand-back of its own, so that any number of actions
// can be in flight and each settles.
template <class Request, class Response>
void postItemAction(QWidget &window, TKwoScrollBoxNew &list, std::unique_ptr<Request> request,
                    void (*operation)(const Request &, Response &, QString &), const TItemOutcome &outcome,
                    std::function<void(const QString &messageId)> messageDeleted = {})
{
    // A sender without a request of this type leaves the action undone.
    if (!request)
        return;
    // The id is read before the request is moved into the call.
    const QString messageId = request->mi_id;
    // outcome is captured by reference; each outcome passed in is a namespace-scope constant that
    // outlives the call.
    RunCall<Request, Response>(&window, std::move(*request), operation,
                               [owner = &window, box = QPointer<TKwoScrollBoxNew>(&list), messageId, &outcome,
                                messageDeleted](const Request &, Response &response) {
                                   // Once the list is gone, nothing settles and no hint shows.
                                   if (box)
                                       settleItemAction(*owner, *box, messageId, response, outcome, messageDeleted);
                               });
}

template <class Request>
void openReplyComposer(const TClientContext &context, TBlogNoticeSender &sender, const QString &keyPrefix,
                       void (TfrmSendBlog::*setup)(std::unique_ptr<Request>))
{
    std::unique_ptr<Request> request = sender.TakeRequest<Request>();
    if (!request)
        return;
    // The reply goes out as the own user; the composer key is the prefix plus the message id, so
    // each message and action has its own key.
    request->ui_id = context.DataModule.OwnUserId();
    const QString key = keyPrefix + request->mi_id;
    OpenComposerWith(context, key,
                     [&request, setup](TfrmSendBlog &composer) { (composer.*setup)(std::move(request)); });
}

bool openConversation(TBlogNoticeSender &sender)
{
    const std::unique_ptr<TPrivateMessageVO> vo = sender.TakeRequest<TPrivateMessageVO>();
    // No request or an empty user id returns false, which lets the chat-room case fall back to a
    // composer.
    if (!vo || vo->ui_id.isEmpty())
        return false;
    if (MainWindowLinks().OpenPrivateMessage)
        MainWindowLinks().OpenPrivateMessage(vo->ui_id, vo->ui_nickname);
    // True even when no private-message link is set, since the sender did name a user.
    return true;
}

// Each deletion has its own hand-back, so deleting several groups at once settles each.
void deleteGroup(const TClientContext &context, QWidget &window, TKwoScrollBoxNew &groups, const QString &groupId)
{
    TDeleteMessageGroupRequest request;
    request.ui_id = context.DataModule.OwnUserId();
    request.uo_id = groupId;
    RunCall<TDeleteMessageGroupRequest, TDeleteMessageGroupResponse>(
        &window, std::move(request), &DeleteMessageGroup,
        [owner = &window, list = QPointer<TKwoScrollBoxNew>(&groups),
         groupId](const TDeleteMessageGroupRequest &, TDeleteMessageGroupResponse &response) {
            if (!list)
                return;
            // The group's panel is reset whatever the outcome.
            ResetPMsgGroupPanel(qobject_cast<TPMsgGroupPanel *>(list->FindItem(groupId)));
            if (response.status == kStatusNoAnswer) {
                ShowErrorHint(owner, hkFailure, kNoAnswerText);
            } else if (response.status == kStatusFailure) {
                ShowErrorHint(owner, hkFailure, u"删除私信组失败"_s);
            } else {
                ShowErrorHint(owner, hkSuccess, u"删除私信组成功"_s);
                // The view is dropped only while the list still shows private-message groups;
                // another page keeps its items.
                if (list->Param2 == TPMsgGroupLoader::kKind)
                    list->RemoveItemsByID({groupId});
            }
        });
}

} // namespace

bool OpenWebLink(const QString &link)
{
    // A link without a scheme gets one from fromUserInput, e.g. http for a bare host name; file
    // and every other scheme are refused.
    const QUrl url = QUrl::fromUserInput(link.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s) {
        qCWarning(lcItems) << "link not opened, scheme not allowed:" << scheme;
        return false;
    }
    // The result is whatever QDesktopServices reports for opening the link.
    return QDesktopServices::openUrl(url);
}

QWidget *ShowCachedPicture(const QString &path)
{
    // Canonical paths resolve links and dot segments; an empty one, as for a file that does not
    // exist, refuses the picture.
    const QString cache = QDir(PictureCacheFolder()).canonicalPath();
    const QString file = QFileInfo(path).canonicalFilePath();
    // The trailing slash stops a sibling folder whose name starts with the cache folder's name
    // from passing as inside the cache.
    if (cache.isEmpty() || file.isEmpty() || !file.startsWith(cache + u'/')) {
        qCWarning(lcItems) << "picture not shown, not in the picture cache:" << path;
        return nullptr;
    }
    QImageReader reader(file);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        qCWarning(lcItems) << "picture not shown:" << reader.errorString();
        return nullptr;
    }
    auto *viewer = new QLabel;
    viewer->setObjectName(u"frmPictureView"_s);
    // The viewer has no parent and deletes itself when closed; the returned pointer is not needed
    // to keep it alive.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QFileInfo(file).fileName());
    viewer->setAlignment(Qt::AlignCenter);
    const QRect screen = viewer->screen()->availableGeometry();
    // A picture that fits the screen keeps its size; a larger one shrinks with its aspect ratio,
    // e.g. 4000 by 2000 on a 1920 by 1040 area becomes 1920 by 960.
    const QSize fitted = picture.size().boundedTo(screen.size()) == picture.size()
                             ? picture.size()
                             : picture.size().scaled(screen.size(), Qt::KeepAspectRatio);
    viewer->setPixmap(QPixmap::fromImage(picture.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    viewer->resize(fitted);
    viewer->move(screen.center() - viewer->rect().center());
    viewer->show();
    return viewer;
}

void TfrmMain::DoItemNotice(TBlogNoticeType type, TBlogNoticeSender &sender)
{
    // Main-list actions report on this window and act on sbxMyInfo.
    DoListItemNotice(m_context, *this, *sbxMyInfo, type, sender);
}

// Delete and collect asked for in a channel window report on that window and its list; a
// deletion also leaves the main list and counts the channel again. The rest is as anywhere.
void TfrmMain::DoChannelBlogNotice(TBlogNoticeType type, TBlogNoticeSender &sender)
{
    TKwoScrollBoxNew *channelList = MainWindowLinks().ChannelBlogList ? MainWindowLinks().ChannelBlogList() : nullptr;
    // With no channel list, or for any action other than delete or collect, the main list's
    // handler takes over.
    if (!channelList || (type != bntImgDel && type != bntImgSC)) {
        DoItemNotice(type, sender);
        return;
    }
    // After a delete succeeds the message also leaves the main list and the channel's info is
    // refreshed; the QPointer skips the main list if this window is gone.
    DoListItemNotice(m_context, *channelList->window(), *channelList, type, sender,
                     [main = QPointer<TfrmMain>(this)](const QString &messageId) {
                         if (main)
                             main->sbxMyInfo->RemoveItemsByID({messageId});
                         if (MainWindowLinks().RefreshChannelBlogInfo)
                             MainWindowLinks().RefreshChannelBlogInfo();
                     });
}

void DoListItemNotice(const TClientContext &context, QWidget &window, TKwoScrollBoxNew &list, TBlogNoticeType type,
                      TBlogNoticeSender &sender, std::function<void(const QString &messageId)> messageDeleted)
{
    switch (type) {
    // Falls back to a composer keyed by the author's nickname when the sender carries no user.
    case bntImgChatRoomTD:
        // "对TA说" talks to the author in private when the panel knows who the author is.
        if (!openConversation(sender))
            OpenComposerWith(context, kComposerTalkTo + sender.Value,
                             [nickname = sender.Value](TfrmSendBlog &composer) { composer.SetupTalkTo(nickname); });
        break;
    case bntImgPmsg:
        openConversation(sender);
        break;
    case bntImgDelPMsgGroup:
        deleteGroup(context, window, list, sender.Value);
        break;
    case bntImgTD:
        OpenComposerWith(context, kComposerMention + sender.Value,
                         [nickname = sender.Value](TfrmSendBlog &composer) { composer.SetupMention(nickname); });
        break;
    case bntImgZBW:
        openReplyComposer<TSendWeiboForwardRequest>(context, sender, kComposerForward, &TfrmSendBlog::SetupForward);
        break;
    case bntImgPL:
        openReplyComposer<TSendCommentRequest>(context, sender, kComposerComment, &TfrmSendBlog::SetupComment);
        break;
    case bntImgDel:
        // Only delete passes messageDeleted; collect and uncollect settle on the list alone.
        postItemAction(window, list, sender.TakeRequest<TDeleteMessageRequest>(), &DeleteMessage, kDeleteOutcome,
                       std::move(messageDeleted));
        break;
    case bntImgSC:
        postItemAction(window, list, sender.TakeRequest<TWeiboCollectionRequest>(), &WeiboCollection,
                       kCollectOutcome);
        break;
    case bntImgDelSC:
        postItemAction(window, list, sender.TakeRequest<TDeleteMessageCollectionRequest>(),
                       &DeleteMessageCollection, kUncollectOutcome);
        break;
    default:
        // Link types open through OpenMessageLink; any other type returns false there and does
        // nothing.
        OpenMessageLink(context, type, sender.Value);
        break;
    }
}

bool OpenMessageLink(const TClientContext &context, TBlogNoticeType type, const QString &value)
{
    switch (type) {
    // Each of the four link types returns true even when its link is unset or opening fails.
    case bntImgInfoP:
        if (MainWindowLinks().OpenPersonalInfo)
            MainWindowLinks().OpenPersonalInfo(value, context.DataModule.OwnUserId());
        return true;
    case bntImgChannel:
        if (MainWindowLinks().OpenChannelBlog)
            MainWindowLinks().OpenChannelBlog(value);
        return true;
    case bntImgUrl:
        OpenWebLink(value);
        return true;
    case bntImgPic:
        ShowCachedPicture(value);
        return true;
    default:
        return false;
    }
}

void InstallComposerLinks(const TClientContext &context)
{
    TMainWindowLinks &links = MainWindowLinks();
    // Each link copies the context, so it stays usable after this call returns.
    links.OpenNewMessageComposer = [context] {
        OpenComposerWith(context, kComposerNewMessage, [](TfrmSendBlog &composer) { composer.SetupNewMessage(); });
    };
    links.OpenChatRoomComposer = [context] {
        OpenComposerWith(context, kComposerChatRoom, [](TfrmSendBlog &composer) { composer.SetupChatRoom(); });
    };
    links.OpenNoteComposer = [context](std::shared_ptr<TSendPieceRequest> request) {
        if (!request)
            return;
        OpenComposerWith(context, kComposerNote, [&request](TfrmSendBlog &composer) {
            // The composer gets its own copy of the request, leaving the shared one with the
            // caller; a null request opens nothing.
            composer.SetupNote(std::make_unique<TSendPieceRequest>(*request));
        });
    };
}

} // namespace velmor
