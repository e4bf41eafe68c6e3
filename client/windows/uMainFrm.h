#pragma once
// The full view of the logged-in client: the programme on air with the player strip, the
// toolbar, one list that switches between the chat room and the user's feeds, the bottom
// bar with its new-item marks, and the periodic work (push queue, heartbeat, update check).

#include "ClientContext.h"
#include "KwoScrollBoxNew.h"
#include "uBlogNotice.h"
#include "uIMProc.h"
#include "uKwoBaseFrm.h"
#include "uMainFrmLinks.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class QTimer;
class TFeedLoader;

namespace velmor {

class TImage;
class TKwoLabel;
class TKwoNetImage;
class TKwoScrollBox;
class TKwoTimer;
class TPlayerStrip;
class TPMsgGroupLoader;
class TClientConfigOpt;

class TfrmMain : public TfrmKwoBase, public TIMDataReceiver
{
    Q_OBJECT
public:
    static constexpr int kNickMaxWidth = 80;
    static constexpr int kShowSlideMs = 200;
    static constexpr int kImProcessMs = 1000;
    // A batch of pushed records hands the thread back to the event loop after this long
    // and goes on in the next turn.
    static constexpr int kImSliceMs = 50;
    // Chat-room lines kept in the list's model; older ones come back by loading more.
    static constexpr int kChatRoomKeep = 300;
    static constexpr int kNoticeSoundGapMs = 1000;
    static constexpr int kHeartbeatMs = 300000;
    static constexpr int kStripCollapsedHeight = 33;
    static constexpr int kStripExpandedHeight = 188;
    static constexpr int kNickColour = 4408131; // BGR, as the designer stored it

    // The window works with the services of `context`; updater defaults to "nothing to update".
    explicit TfrmMain(const TClientContext &context, std::shared_ptr<TUpdateChecker> updater = {});
    // As above with the program's global services; clientConfig defaults to the program's
    // record store.
    explicit TfrmMain(TClientConfigOpt *clientConfig = nullptr, std::shared_ptr<TUpdateChecker> updater = {});
    ~TfrmMain() override;
    // The services the window works with, for the parts built around it.
    const TClientContext &Context() const { return m_context; }

    // Order 3: the full view comes back on page "1" (chat room), "2" (channels) or as it was.
    Q_INVOKABLE void ShowPage(const QString &page);
    // Any thread; the record is handled by the next tick of tmrImProcess.
    void QueueIMData(TIMData data) override;

    // Frame and programme area (the player strip's controls are Strip's).
    TImage *imgBack = nullptr;
    TImage *imgRectJiao = nullptr;
    TImage *imgMin = nullptr;
    TImage *imgClose = nullptr;
    TPlayerStrip *Strip = nullptr;

    // Toolbar.
    TKwoNetImage *imgMainPage = nullptr;
    TKwoNetImage *imgProgram = nullptr;
    TKwoNetImage *imgSendBlog = nullptr;
    TKwoNetImage *imgChannel = nullptr;
    TImage *imgJiao = nullptr;
    TImage *imgMainPageNewMsg = nullptr;

    // Bottom bar and its marks.
    TKwoNetImage *imgSimple = nullptr;
    TKwoNetImage *imgMention = nullptr;
    TKwoNetImage *imgFriend = nullptr;
    TKwoNetImage *imgLetter = nullptr;
    TKwoNetImage *imgComment = nullptr;
    TKwoNetImage *imgSet = nullptr;
    TImage *imgMentionMsgNew = nullptr;
    TImage *imgFriendMsgNew = nullptr;
    TImage *imgLetterNewMsg = nullptr;
    TImage *imgCommentMsgNew = nullptr;

    // Headers above the list.
    QWidget *pnlChatroom_top = nullptr;
    TKwoLabel *lblMyNick = nullptr;
    TImage *imgTalkInChatroom = nullptr;
    QWidget *pnlTD_top = nullptr;
    QWidget *pnlGZ_top = nullptr;
    QWidget *pnlPMsgGroup_Top = nullptr;
    QWidget *pnlPL_top = nullptr;
    TKwoLabel *imgPlHaveRecv = nullptr;
    TKwoLabel *lblRecvCommont = nullptr;
    TKwoLabel *imgPLHaveSend = nullptr;
    TKwoLabel *lblSendCommond = nullptr;
    QWidget *pnlChannel_top = nullptr;
    TImage *imgChanOfficial = nullptr;
    TImage *imgChanOwner = nullptr;
    TImage *imgChanPersonal = nullptr;
    TImage *imgChanCreate = nullptr;

    // Note-reply strip.
    QWidget *pnlSmallnoteReback = nullptr;
    QLabel *lblNoteKK = nullptr;
    TKwoScrollBox *sbxSmallNoteReBack = nullptr;
    QWidget *pnl1 = nullptr;
    QWidget *pnlSmallNoteClose = nullptr;
    TImage *imgNoteClose = nullptr;

    // The list.
    QWidget *pnlTD = nullptr;
    TKwoScrollBoxNew *sbxMyInfo = nullptr;
    QLabel *pnlMyInfoLoad = nullptr;
    QLabel *pnlMyInfoLoadmore = nullptr;
    QLabel *lblMyInfoNullHint = nullptr;
    TFeedLoader *FeedLoader = nullptr;
    TPMsgGroupLoader *GroupLoader = nullptr;

    QTimer *tmrImProcess = nullptr;
    QTimer *tmrUpdate = nullptr;
    QTimer *tmrSendHeartBeat = nullptr;
    TKwoTimer *tmrUpdateExec = nullptr;

    // List switching.
    void imgMainPageClick();
    void imgMentionClick();
    void imgFriendClick();
    void imgLetterClick();
    void imgCommentClick();
    void lblRecvCommontClick();
    void lblSendCommondClick();
    void imgChannelClick();
    void imgChanClick(TImage *tab);
    // Other buttons.
    void imgProgramClick();
    void imgSimpleClick();
    void imgMinClick();
    void imgCloseClick();
    void imgSetClick();
    void lblMyNickClick();
    // Note-reply strip.
    void ExpandNoteStrip();
    void imgNoteCloseClick();
    // Periodic work.
    void tmrImProcessTimer();
    void tmrUpdateTimer();
    void tmrSendHeartBeatTimer();
    // The item-action dispatcher of the list's views.
    void DoItemNotice(TBlogNoticeType type, TBlogNoticeSender &sender);
    // The same for the channel voice-blog window: delete and collect report on that window.
    void DoChannelBlogNotice(TBlogNoticeType type, TBlogNoticeSender &sender);
    // The settings window's handler when the user renamed themself.
    void NicknameChanged(const QString &nickname);

    QWidget *CurrentHeader() const { return m_currentHeader; }
    bool UpdateCheckRunning() const { return m_updateRunning; }
    // Records still waiting in the push queue.
    qsizetype PendingIMData() const;

Q_SIGNALS:
    // Every pushed record, once this window has handled it.
    void IMDataHandled(const TIMData &data);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Creation (uMainFrm.cpp).
    void setupUi();
    void setupToolbar();
    void setupBottomBar();
    void setupHeaders();
    void setupCommentTabs();
    void setupChannelTabs();
    void setupNoteStrip();
    void setupList();
    void setupTimers();
    void layOut();
    void attachButtons();
    void setNickname(const QString &text);
    void showMarksFromLogin();
    void centreOnScreen();
    void startUpdateCheck();
    void tmrUpdateExecTimer(int files);
    bool dragsWindow(QObject *watched) const;

    // Lists (uMainFrmLists.cpp).
    void showHeader(QWidget *header);
    void loadKind(const QString &kind);
    void showLoadMoreWhenScrollable();

    // Pushed events (uMainFrmPush.cpp).
    void handleIMData(const TIMData &data);
    void handleUserCount(const TIMData &data);
    void announceCount(TImage *mark, QString &lastCount, const QString &count);
    void handleNoteReply(const QString &body);
    void handlePrivateMessage(const QString &body);
    void showUnreadGroup(const QString &sender);
    void handleChatRoomLine(const QString &body);
    void flushChatRoomLines();
    void playNoticeSound();
    void noticeSoundAndFlash();

    const TClientContext m_context;
    std::shared_ptr<TUpdateChecker> m_updater;
    QPointer<QWidget> m_currentHeader;
    TImage *m_selectedChannelTab = nullptr;

    TIMDataQueue m_imQueue;
    // Decoded chat-room lines of the running batch, newest first.
    TKwoDataList m_chatLines;
    bool m_imBusy = false;
    QElapsedTimer m_lastNoticeSound;
    QString m_lastAtCount;
    QString m_lastCommentCount;
    QString m_lastFeedCount;

    bool m_updateRunning = false;
    QString m_ownId;
};

// The item actions every window with a list of message views shares (composers, delete,
// collect, users, channels, links, pictures), for the user of `context`; hints centre on
// `window`. messageDeleted runs after a delete of a message succeeded and its view left the
// list.
void DoListItemNotice(const TClientContext &context, QWidget &window, TKwoScrollBoxNew &list, TBlogNoticeType type,
                      TBlogNoticeSender &sender, std::function<void(const QString &messageId)> messageDeleted = {});

// The mouse wheel over a window scrolls its list, which may then load more.
void WheelScrollList(TKwoScrollBoxNew *list, QWheelEvent *event);

// Opens an http or https link in the desktop's browser; any other scheme is refused.
bool OpenWebLink(const QString &link);
// A viewer window with a picture of the picture cache, fitted to the screen; nothing for a
// file outside the cache or one that is no picture.
QWidget *ShowCachedPicture(const QString &path);
// What a link in a message opens wherever the message is shown: a user's personal info, a
// channel, a web page or a picture, as the user of `context` sees it. False for any other
// notice.
bool OpenMessageLink(const TClientContext &context, TBlogNoticeType type, const QString &value);

} // namespace velmor
