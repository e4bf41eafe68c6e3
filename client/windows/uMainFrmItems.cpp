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
#include "uPublicData.h"
#include "uSendBlogFrm.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

Q_LOGGING_CATEGORY(lcItems, "velmor.windows.items")

enum THintKind { hkSuccess = 0, hkFailure = 1 };

// What the hint says after an action on a message, and whether the message leaves the list.
struct TItemOutcome
{
    QString Success;
    QString Failure;
    QString Repeated;  // failure code "4", when the action has its own text for it
    bool Removes = false;
    // The message itself is gone: the channel window drops it too and counts again.
    bool Deletes = false;
};

const TItemOutcome kDeleteOutcome{u"删除成功"_s, u"删除失败"_s, {}, true, true};
const TItemOutcome kCollectOutcome{u"收藏成功"_s, u"收藏失败"_s, u"不能重复收藏"_s, false};
const TItemOutcome kUncollectOutcome{u"删除成功"_s, u"删除失败"_s, {}, true};
const QString kRepeatedCode = u"4"_s;
constexpr int kMoreButton = 1;

QString ownId()
{
    return DataModule1().LoginResponse->data.ui_id;
}

TKwoScrollBoxNew *channelBlogList()
{
    return MainWindowLinks().ChannelBlogList ? MainWindowLinks().ChannelBlogList() : nullptr;
}

// An action asked for by the channel voice-blog window reports on that window and its list.
void settleItemAction(TfrmMain &window, bool fromChannelBlog, const QString &messageId,
                      const TBaseResponse &response, const TItemOutcome &outcome)
{
    THintKind kind = hkFailure;
    QString text;
    if (response.status == kStatusNoAnswer) {
        text = kNoAnswerText;
    } else if (response.status == kStatusFailure) {
        text = response.error == kRepeatedCode && !outcome.Repeated.isEmpty() ? outcome.Repeated : outcome.Failure;
    } else {
        kind = hkSuccess;
        text = outcome.Success;
    }
    TKwoScrollBoxNew *channelList = channelBlogList();
    TKwoScrollBoxNew *list = fromChannelBlog && channelList ? channelList : window.sbxMyInfo;
    ShowErrorHint(list->window(), kind, text);
    RestoreAction(qobject_cast<TBlogA *>(list->FindItem(messageId)), kMoreButton);
    if (kind != hkSuccess || !outcome.Removes)
        return;
    window.sbxMyInfo->RemoveItemsByID({messageId});
    if (channelList && outcome.Deletes) {
        channelList->RemoveItemsByID({messageId});
        if (MainWindowLinks().RefreshChannelBlogInfo)
            MainWindowLinks().RefreshChannelBlogInfo();
    }
}

// Posts the action on a worker with a hand-back of its own, so that any number of actions
// can be in flight and each settles.
template <class Request, class Response>
void postItemAction(TfrmMain &window, bool fromChannelBlog, std::unique_ptr<Request> request,
                    void (*operation)(const Request &, Response &, QString &), const TItemOutcome &outcome)
{
    if (!request)
        return;
    const QString messageId = request->mi_id;
    RunCall<Request, Response>(&window, std::move(*request), operation,
                               [owner = &window, fromChannelBlog, messageId, outcome](const Request &, Response &response) {
                                   settleItemAction(*owner, fromChannelBlog, messageId, response, outcome);
                               });
}

template <class Request>
void openReplyComposer(TBlogNoticeSender &sender, const QString &keyPrefix,
                       void (TfrmSendBlog::*setup)(std::unique_ptr<Request>))
{
    std::unique_ptr<Request> request = sender.TakeRequest<Request>();
    if (!request)
        return;
    request->ui_id = ownId();
    const QString key = keyPrefix + request->mi_id;
    OpenComposerWith(key, [&request, setup](TfrmSendBlog &composer) { (composer.*setup)(std::move(request)); });
}

} // namespace

bool OpenWebLink(const QString &link)
{
    const QUrl url = QUrl::fromUserInput(link.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s) {
        qCWarning(lcItems) << "link not opened, scheme not allowed:" << scheme;
        return false;
    }
    return QDesktopServices::openUrl(url);
}

QWidget *ShowCachedPicture(const QString &path)
{
    const QString cache = QDir(PictureCacheFolder()).canonicalPath();
    const QString file = QFileInfo(path).canonicalFilePath();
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
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QFileInfo(file).fileName());
    viewer->setAlignment(Qt::AlignCenter);
    const QRect screen = viewer->screen()->availableGeometry();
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
    doItemNotice(type, sender, false);
}

void TfrmMain::DoChannelBlogNotice(TBlogNoticeType type, TBlogNoticeSender &sender)
{
    doItemNotice(type, sender, type == bntImgDel || type == bntImgSC);
}

void TfrmMain::doItemNotice(TBlogNoticeType type, TBlogNoticeSender &sender, bool fromChannelBlog)
{
    switch (type) {
    case bntImgChatRoomTD:
        OpenComposerWith(kComposerTalkTo + sender.Value,
                         [nickname = sender.Value](TfrmSendBlog &composer) { composer.SetupTalkTo(nickname); });
        break;
    case bntImgTD:
        OpenComposerWith(kComposerMention + sender.Value,
                         [nickname = sender.Value](TfrmSendBlog &composer) { composer.SetupMention(nickname); });
        break;
    case bntImgZBW:
        openReplyComposer<TSendWeiboForwardRequest>(sender, kComposerForward, &TfrmSendBlog::SetupForward);
        break;
    case bntImgPL:
        openReplyComposer<TSendCommentRequest>(sender, kComposerComment, &TfrmSendBlog::SetupComment);
        break;
    case bntImgInfoP:
        if (MainWindowLinks().OpenPersonalInfo)
            MainWindowLinks().OpenPersonalInfo(sender.Value, ownId());
        break;
    case bntImgDel:
        postItemAction(*this, fromChannelBlog, sender.TakeRequest<TDeleteMessageRequest>(), &DeleteMessage, kDeleteOutcome);
        break;
    case bntImgSC:
        postItemAction(*this, fromChannelBlog, sender.TakeRequest<TWeiboCollectionRequest>(), &WeiboCollection, kCollectOutcome);
        break;
    case bntImgDelSC:
        postItemAction(*this, fromChannelBlog, sender.TakeRequest<TDeleteMessageCollectionRequest>(), &DeleteMessageCollection,
                       kUncollectOutcome);
        break;
    case bntImgChannel:
        if (MainWindowLinks().OpenChannelBlog)
            MainWindowLinks().OpenChannelBlog(sender.Value);
        break;
    case bntImgUrl:
        OpenWebLink(sender.Value);
        break;
    case bntImgPic:
        ShowCachedPicture(sender.Value);
        break;
    default:
        break;
    }
}

void InstallComposerLinks()
{
    TMainWindowLinks &links = MainWindowLinks();
    links.OpenNewMessageComposer = [] {
        OpenComposerWith(kComposerNewMessage, [](TfrmSendBlog &composer) { composer.SetupNewMessage(); });
    };
    links.OpenChatRoomComposer = [] {
        OpenComposerWith(kComposerChatRoom, [](TfrmSendBlog &composer) { composer.SetupChatRoom(); });
    };
    links.OpenNoteComposer = [](std::shared_ptr<TSendPieceRequest> request) {
        if (!request)
            return;
        OpenComposerWith(kComposerNote, [&request](TfrmSendBlog &composer) {
            composer.SetupNote(std::make_unique<TSendPieceRequest>(*request));
        });
    };
}

} // namespace velmor
