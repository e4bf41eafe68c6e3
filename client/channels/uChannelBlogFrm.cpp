/*
 * Shows the messages of one channel and reuses the same window for every channel. setupUi builds
 * the skinned window, the list, its two loading strips, the empty hint and the buttons, then hands
 * the list to a TFeedLoader that fetches pages into it. OpenChannel must run before anything else
 * is useful: it sets the ids on the loader, asks for the channel info, clears the list, loads the
 * first page and posts a visit. A channel-info answer is applied only while it still matches
 * m_channelId. Wheel turns on the window scroll the list, and resizes of the list content show or
 * hide the bottom strip.
 */
#include "uChannelBlogFrm.h"

#include "ChannelProtocol.h"
#include "KwoScrollBoxNew.h"
#include "RunCall.h"
#include "VelmorLog.h"
#include "uChannelForms.h"
#include "uFeedLoader.h"
#include "uKwoPublicPicture.h"
#include "uMainFrm.h"
#include "uPublicData.h"
#include "uSendBlogFrm.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// The action path that LoadFeed receives both when a channel is opened and when it is refreshed.
const QString kLoadAction = u"/load"_s;
// The two buttons of the bottom band, right-aligned.
constexpr QPoint kSendBlogAt(288, 561);
constexpr QPoint kRefreshAt(314, 561);

// The strips are children of the window rather than of the list, so they lie over the list's
// edges. They start hidden and are shown by whatever drives the loading.
QLabel *newStrip(QWidget *parent, const QRect &geometry)
{
    auto *strip = new QLabel(u"正在加载..."_s, parent);
    strip->setAlignment(Qt::AlignCenter);
    strip->setAutoFillBackground(true);
    strip->setGeometry(geometry);
    strip->hide();
    return strip;
}

// The visit goes to the channel's log; nobody waits for the answer.
void postVisit(const QString &channelId, const QString &userId)
{
    TSaveChannelLogRequest visit;
    visit.ci_id = channelId;
    visit.ui_id = userId;
    // The response lives only inside the callback and is dropped once SaveChannelLog returns; the
    // caller never sees it.
    PostCall("channel visit", std::move(visit), [](const TSaveChannelLogRequest &request, QString &text) {
        TSaveChannelLogResponse response;
        SaveChannelLog(request, response, text);
    });
}

} // namespace

TfrmChannelBlog::TfrmChannelBlog(const TClientContext &context) : m_context(context)
{
    setupUi();
    CentreOnScreen();
}

void TfrmChannelBlog::setupUi()
{
    setWindowTitle(u"频道语博"_s);
    const TChannelSkin skin = SkinChannelWindow(this, u"bg_channelblog"_s, QSize(344, 585));
    imgBack = skin.imgBack;
    imgMin = skin.imgMin;
    imgClose = skin.imgClose;
    lblChannelName = new QLabel(u"频道："_s, this);
    lblChannelName->setTextFormat(Qt::PlainText); // channel names come from other users
    lblChannelName->setGeometry(16, 14, 300, 16);
    // Presses fall through to the background, which drags the window.
    lblChannelName->setAttribute(Qt::WA_TransparentForMouseEvents);
    sbxMyInfo = new TKwoScrollBoxNew(this);
    sbxMyInfo->setGeometry(1, 40, 342, 513);
    sbxMyInfo->setStyleSheet(u"background: white"_s);
    // The list keeps at most 20 item views alive at once and loads 10 at a time.
    sbxMyInfo->MaxNum = 20;
    sbxMyInfo->LoadNumPer = 10;
    // One arrow step scrolls 29 pixels.
    sbxMyInfo->verticalScrollBar()->setSingleStep(29);
    // The top strip begins at the list's top (y 40). The bottom strip begins at y 533, which is 40
    // + 513 - 20, so its bottom edge meets the list's bottom edge.
    pnlMyInfoLoad = newStrip(this, QRect(1, 40, 342, 20));
    pnlMyInfoLoadmore = newStrip(this, QRect(1, 533, 342, 20));
    lblMyInfoNullHint = new QLabel(TFeedLoader::kEmptyText, this);
    lblMyInfoNullHint->setGeometry(1, 150, 342, 20);
    lblMyInfoNullHint->setAlignment(Qt::AlignCenter);
    lblMyInfoNullHint->hide();
    imgSendBlog = NewChannelImageButton(this, kSendBlogAt, u"bt_top4_"_s);
    imgSendBlog->setToolTip(u"发频道语博"_s);
    imgSendBlog->OnClick = [this](TImage *) { imgSendBlogClick(); };
    imgRefresh = NewChannelImageButton(this, kRefreshAt, u"bt_sx"_s);
    imgRefresh->OnClick = [this](TImage *) { imgRefreshClick(); };
    // Needed so that resizes of the list content reach eventFilter, which toggles the bottom
    // strip.
    sbxMyInfo->content()->installEventFilter(this);
    // OnBlogNotice is read each time a notice arrives, so a handler set after setupUi still takes
    // effect. OpenChannelBlog sets one in just this way.
    FeedLoader = new TFeedLoader(sbxMyInfo, pnlMyInfoLoad, pnlMyInfoLoadmore, lblMyInfoNullHint, this);
    FeedLoader->BlogANoticeEvent = [this](TBlogNoticeType type, TBlogNoticeSender &sender) {
        if (OnBlogNotice)
            OnBlogNotice(type, sender);
    };
}

// The id is stored before RefreshChannelInfo, so the answer is compared against the new channel.
// The list is cleared before LoadFeed, so no message of the previous channel stays on screen.
void TfrmChannelBlog::OpenChannel(const QString &channelId)
{
    m_channelId = channelId;
    const QString userId = m_context.DataModule.OwnUserId();
    FeedLoader->UserID = userId;
    FeedLoader->ChannelID = channelId;
    RefreshChannelInfo();
    sbxMyInfo->Clear();
    FeedLoader->LoadFeed(kLoadAction, kKind);
    postVisit(channelId, userId);
}

void TfrmChannelBlog::RefreshChannelInfo()
{
    TGetChannelRequest request;
    request.ci_id = m_channelId;
    RunCall<TGetChannelRequest, TGetChannelResponse>(
        this, std::move(request),
        [](const TGetChannelRequest &rq, TGetChannelResponse &rs, QString &text) {
            // Makes up to kInfoAttempts (3) calls and stops at the first one that leaves text
            // non-empty. FreeChannels runs before each call, so a retry never keeps data from an
            // earlier attempt.
            for (int attempt = 0; attempt < kInfoAttempts && text.isEmpty(); ++attempt) {
                rs.FreeChannels();
                GetChannel(rq, rs, text);
            }
        },
        [this](const TGetChannelRequest &rq, TGetChannelResponse &rs) {
            // The channels are freed only after the window has read them.
            channelInfoAnswered(rq, rs);
            rs.FreeChannels();
        });
}

// An answer is applied only to the channel it was asked for: after opening A then B, a late
// answer for A must not rename B's window.
void TfrmChannelBlog::channelInfoAnswered(const TGetChannelRequest &request, const TGetChannelResponse &response)
{
    // A matching answer with another status but no data changes nothing and logs nothing. The
    // signal below is still emitted for every answer.
    const bool applies = request.ci_id == m_channelId && response.status != kStatusNoAnswer
                         && response.status != kStatusFailure && !response.data.empty();
    if (applies) {
        const TGetChannelInfo &info = response.data.front()->info;
        m_channelName = info.ci_name;
        m_messageCount = info.ci_message_count;
        lblChannelName->setText(u"频道：%1，语博数量：%2"_s.arg(info.ci_name, info.ci_message_count));
        setWindowTitle(u"频道：%1"_s.arg(info.ci_name));
    } else if (response.status == kStatusNoAnswer || response.status == kStatusFailure) {
        qCWarning(lcWindows) << "channel" << request.ci_id << "info not loaded: status" << response.status
                             << response.error;
    }
    Q_EMIT ChannelInfoAnswered(request.ci_id, response.status);
}

void TfrmChannelBlog::imgSendBlogClick()
{
    // The composer stays closed until an applicable info answer has set the channel name.
    if (m_channelName.isEmpty())
        return;
    // The name is captured by value, so a later channel switch cannot change the topic of this
    // composer.
    OpenComposerWith(m_context, kComposerTopic + m_channelId,
                     [name = m_channelName](TfrmSendBlog &composer) { composer.SetupTopic(name); });
}

void TfrmChannelBlog::imgRefreshClick()
{
    FeedLoader->LoadFeed(kLoadAction, kKind);
}

void TfrmChannelBlog::closeEvent(QCloseEvent *event)
{
    // CloseChannelWindow ignores the event, so the window survives and is reused. Its list is
    // emptied here, while the window only blends out.
    sbxMyInfo->Clear();
    CloseChannelWindow(*this, m_context.DataModule, event);
}

// "正在加载..." stays at the bottom while the list is full and further pages can come.
bool TfrmChannelBlog::eventFilter(QObject *watched, QEvent *event)
{
    // Example: content 900 pixels tall in a 513-pixel viewport shows the strip, unless
    // LoadMoreStop is set.
    if (watched == sbxMyInfo->content() && event->type() == QEvent::Resize)
        pnlMyInfoLoadmore->setVisible(sbxMyInfo->ContentHeight() > sbxMyInfo->viewport()->height()
                                      && !sbxMyInfo->LoadMoreStop);
    return TfrmKwoBase::eventFilter(watched, event);
}

void TfrmChannelBlog::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = sbxMyInfo->verticalScrollBar();
    // Subtracting the y delta makes a wheel turn away from the user (positive) move toward the
    // top. A delta of 120 moves the bar 120 pixels, clamped to its range.
    bar->setValue(bar->value() - event->angleDelta().y());
    // A wheel turn that reaches the end can ask for the next page, just as dragging the bar can.
    sbxMyInfo->CheckScrollEnd();
    event->accept();
}

TfrmChannelBlog &ChannelBlogForm(const TClientContext &context)
{
    return SingleForm<TfrmChannelBlog>(context);
}

TfrmChannelBlog *ExistingChannelBlogForm()
{
    return FormSlot<TfrmChannelBlog>().data();
}

void OpenChannelBlog(const TClientContext &context, const QString &channelId)
{
    TfrmChannelBlog &form = ChannelBlogForm(context);
    form.OpenChannel(channelId);
    // The handler is replaced on every call. If several main windows exist, the last one found
    // wins. The QPointer makes the handler do nothing once that window is gone.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<TfrmMain *>(widget)) {
            form.OnBlogNotice = [main = QPointer<TfrmMain>(main)](TBlogNoticeType type, TBlogNoticeSender &sender) {
                if (main)
                    main->DoChannelBlogNotice(type, sender);
            };
        }
    }
    ShowChannelWindow(form, context.DataModule);
}

} // namespace velmor
