/*
 * Builds the full view and wires it to the rest of the client: the constructor creates every
 * widget, starts the stream and the player strip, attaches the push session and its backlog, then
 * lays the widgets out and opens the chat-room page before the first update check. setupUi runs
 * the setup helpers in a fixed order, and layOut, attachButtons and showHeader expect all of those
 * widgets to exist. The destructor and closeEvent both take the window off the data module's
 * boss-key list, and the destructor also clears the push session's receiver. One event filter
 * handles window dragging, the nickname hover, the note strip and the list's viewport resize.
 */
#include "uMainFrm.h"

#include "AppSettings.h"
#include "KwoScrollBox.h"
#include "KwoScrollBoxNew.h"
#include "KwoTimer.h"
#include "uFeedLoader.h"
#include "uPMsgGroupLoader.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoLabel.h"
#include "uKwoNetImage.h"
#include "uKwoPublicFiles.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicSystem.h"
#include "uKwoPublicText.h"
#include "uKwoPublicWindow.h"
#include "uMainFrmParts.h"
#include "uMusicPlayFrm.h"
#include "uPlayerStrip.h"
#include "uPublicData.h"
#include "uVolumeTrackBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velmor {

// Wraps clientConfig in the program's global context and delegates, so both constructors share one
// body.
TfrmMain::TfrmMain(TClientConfigOpt *clientConfig, std::shared_ptr<TUpdateChecker> updater)
    : TfrmMain(GlobalClientContext(clientConfig), std::move(updater))
{
}

TfrmMain::TfrmMain(const TClientContext &context, std::shared_ptr<TUpdateChecker> updater)
    : m_context(context)
    , m_updater(updater ? std::move(updater) : std::make_shared<TNoUpdateChecker>())
    , m_ownId(context.DataModule.OwnUserId())
{
    setWindowTitle(u"Velmor社交电台"_s);
    m_context.DataModule.MainFormRef = this;
    setupUi();
    m_context.Player().PlayUrl(m_context.Settings.StreamUrl, false);
    Strip->Start();
    // The receiver is set first and the backlog drained after it, so records from either path
    // reach QueueIMData.
    if (TDMIMProc *session = m_context.PushSession())
        session->setReceiver(this);
    // Whatever arrived between the login and this window waits in the session's own queue.
    for (TIMData &early : m_context.PushBacklog.takeAll())
        QueueIMData(std::move(early));
    // layOut needs every widget from setupUi; it hides all six headers, and showHeader below then
    // brings up the chat-room one.
    layOut();
    centreOnScreen();
    attachButtons();
    showHeader(pnlChatroom_top);
    const TDataModule1 &dm = m_context.DataModule;
    // Without a login response the nickname is empty and the label reads just "Hi ".
    const QString nickname = dm.LoginResponse ? dm.LoginResponse->data.ui_nickname : QString();
    setNickname(u"Hi "_s + nickname);
    showMarksFromLogin();
    imgMainPageClick();
    // The update folder sits inside the application folder; Prepare runs before startUpdateCheck,
    // which uses what it set.
    m_updater->Prepare(GetAppPath(), GetAppPath() + u"update/"_s, m_context.Settings.UpdateManifestUrl);
    startUpdateCheck();
}

TfrmMain::~TfrmMain()
{
    // Clears the receiver the constructor installed, so the session holds no pointer to this
    // window once it is gone.
    if (TDMIMProc *session = m_context.PushSession())
        session->setReceiver(nullptr);
    // closeEvent removes the window too; removing it here also covers a window destroyed without a
    // close event.
    m_context.DataModule.RemoveBossKeyWindow(this);
}

void TfrmMain::setupUi()
{
    // The background picture sets the window size and its shape; 270 by 586 is the fallback when
    // the picture has no size.
    imgBack = NewPicture(this, QRect(0, 0, 270, 586), u"bg_main"_s);
    // Not a fixed size: the slide-in animates the height.
    resize(imgBack->pictureSize().isEmpty() ? QSize(270, 586) : imgBack->pictureSize());
    imgBack->resize(size());
    SetFormShape(imgBack->picture());

    // Strip must exist before setupToolbar, which moves two of Strip's buttons into the toolbar
    // row.
    Strip = new TPlayerStrip(this, TPlayerStrip::Variant::Main, m_context);
    Strip->netImgItemPic->move(7, 6);
    imgRectJiao = NewPicture(this, QRect(6, 5, 80, 80), u"frame_80"_s);
    PlacePlayerState(Strip, QPoint(14, 57), QRect(16, 67, 62, 12));
    Strip->lblZhuboName->setGeometry(92, 10, 140, 16);
    Strip->lblItemName->setGeometry(92, 30, 170, 16);
    Strip->advtrckbrVoice->move(100, 50);
    imgMin = NewPicture(this, QRect(236, 8, 12, 12), u"min_1"_s);
    imgClose = NewPicture(this, QRect(252, 8, 12, 12), u"close_1"_s);

    // setupHeaders creates lblMyNick, which setNickname needs later; the timers come last.
    setupToolbar();
    setupList();
    setupNoteStrip();
    setupHeaders();
    setupBottomBar();
    setupTimers();
}

void TfrmMain::setupToolbar()
{
    // The toolbar is one row at y 66 with slots at x 92, 122, 152, 183, 213 and 243; slots 152 and
    // 243 hold Strip's note and play buttons.
    imgMainPage = NewBarButton(this, QRect(92, 66, 18, 17), u"bt_top1"_s, u"聊天室"_s);
    imgProgram = NewBarButton(this, QRect(122, 66, 18, 17), u"bt_top2"_s, u"节目单"_s);
    Strip->imgNote->move(152, 66);
    imgSendBlog = NewBarButton(this, QRect(183, 66, 18, 17), u"bt_top4"_s, u"发语博"_s);
    imgChannel = NewBarButton(this, QRect(213, 66, 18, 17), u"bt_top5"_s, u"频道"_s);
    Strip->imgPlay->move(243, 66);
    // Sits under the first toolbar slot; its click hides the window the same way imgMin does.
    imgJiao = NewPicture(this, QRect(97, 85, 9, 5), u"jiao"_s);
    imgMainPageNewMsg = NewMark(this, imgMainPage);
}

void TfrmMain::setupBottomBar()
{
    // Six buttons in 44-pixel steps from x 14 to x 234; four of them get a new-item mark that
    // showMarksFromLogin sets from the login data.
    const int y = 561;
    imgSimple = NewBarButton(this, QRect(14, y, 19, 20), u"bt_dow1"_s, u"收起"_s);
    imgMention = NewBarButton(this, QRect(58, y, 19, 20), u"bt_dow2"_s, u"@到我的"_s);
    imgFriend = NewBarButton(this, QRect(102, y, 19, 20), u"bt_dow3"_s, u"动态消息"_s);
    imgLetter = NewBarButton(this, QRect(146, y, 19, 20), u"bt_dow4"_s, u"私信"_s);
    imgComment = NewBarButton(this, QRect(190, y, 19, 20), u"bt_dow5"_s, u"评论"_s);
    imgSet = NewBarButton(this, QRect(234, y, 19, 20), u"bt_dow6"_s, u"设置"_s);
    imgMentionMsgNew = NewMark(this, imgMention);
    imgFriendMsgNew = NewMark(this, imgFriend);
    imgLetterNewMsg = NewMark(this, imgLetter);
    imgCommentMsgNew = NewMark(this, imgComment);
}

void TfrmMain::setupHeaders()
{
    pnlChatroom_top = NewHeader(this, {});
    lblMyNick = new TKwoLabel(pnlChatroom_top);
    lblMyNick->setGeometry(8, 9, 150, 16);
    lblMyNick->setCursor(Qt::PointingHandCursor);
    SetLabelColour(lblMyNick, BgrColour(kNickColour));
    // The filter underlines the label and turns it red while the mouse is over it, and restores
    // kNickColour on leave.
    lblMyNick->installEventFilter(this);
    imgTalkInChatroom = NewPicture(pnlChatroom_top, QRect(198, 5, 64, 22), u"bt_wys1"_s);
    imgTalkInChatroom->setHint(u"发送聊天室消息"_s);
    imgTalkInChatroom->setShowHint(true);
    pnlTD_top = NewHeader(this, u"@ME的消息"_s);
    pnlGZ_top = NewHeader(this, u"我关注的消息"_s);
    pnlPMsgGroup_Top = NewHeader(this, u"我的私信组"_s);
    setupCommentTabs();
    setupChannelTabs();
}

void TfrmMain::setupCommentTabs()
{
    pnlPL_top = NewHeader(this, {});
    // Each tab is made twice at the same place, once with true and once with false; hiding one of
    // each pair leaves the received tab in its true form and the sent tab in its false form, and
    // both forms of a tab share one click handler.
    imgPlHaveRecv = NewTab(pnlPL_top, QRect(8, 6, 84, 22), u"收到的评论"_s, true);
    lblRecvCommont = NewTab(pnlPL_top, QRect(8, 6, 84, 22), u"收到的评论"_s, false);
    imgPLHaveSend = NewTab(pnlPL_top, QRect(100, 6, 84, 22), u"发出的评论"_s, true);
    lblSendCommond = NewTab(pnlPL_top, QRect(100, 6, 84, 22), u"发出的评论"_s, false);
    lblRecvCommont->hide();
    imgPLHaveSend->hide();
    for (TKwoLabel *tab : {imgPlHaveRecv, lblRecvCommont})
        tab->OnClick = [this] { lblRecvCommontClick(); };
    for (TKwoLabel *tab : {imgPLHaveSend, lblSendCommond})
        tab->OnClick = [this] { lblSendCommondClick(); };
}

void TfrmMain::setupChannelTabs()
{
    pnlChannel_top = NewHeader(this, {});
    // Each tab's hint is its picture name without the trailing number; the official tab starts as
    // the selected tab with variant 2 and tag 1, the other two with variant 1.
    imgChanOfficial = NewPicture(pnlChannel_top, QRect(4, 5, 64, 24), u"bq_gf2"_s);
    imgChanOfficial->setHint(u"bq_gf"_s);
    imgChanOfficial->setTag(1);
    m_selectedChannelTab = imgChanOfficial;
    imgChanOwner = NewPicture(pnlChannel_top, QRect(70, 5, 64, 24), u"bq_wd1"_s);
    imgChanOwner->setHint(u"bq_wd"_s);
    imgChanPersonal = NewPicture(pnlChannel_top, QRect(136, 5, 64, 24), u"bq_gr1"_s);
    imgChanPersonal->setHint(u"bq_gr"_s);
    for (TImage *tab : {imgChanOfficial, imgChanOwner, imgChanPersonal})
        tab->OnClick = [this](TImage *sender) { imgChanClick(sender); };
    imgChanCreate = NewPicture(pnlChannel_top, QRect(202, 6, 64, 22), u"bt_cj1"_s);
}

void TfrmMain::setupNoteStrip()
{
    pnlSmallnoteReback = new QWidget(this);
    pnlSmallnoteReback->setAutoFillBackground(true);
    QPalette palette = pnlSmallnoteReback->palette();
    palette.setColor(QPalette::Window, BgrColour(16509578));
    pnlSmallnoteReback->setPalette(palette);
    pnlSmallnoteReback->setCursor(Qt::PointingHandCursor);
    // A mouse release on the strip, on lblNoteKK or on pnl1 calls ExpandNoteStrip through
    // eventFilter.
    pnlSmallnoteReback->installEventFilter(this);
    lblNoteKK = new QLabel(u"有您的小纸条回复！"_s, pnlSmallnoteReback);
    lblNoteKK->setGeometry(8, 8, 250, 17);
    QFont bold = lblNoteKK->font();
    bold.setBold(true);
    lblNoteKK->setFont(bold);
    SetLabelColour(lblNoteKK, BgrColour(8388863));
    lblNoteKK->setProperty("Tag", 0);
    lblNoteKK->installEventFilter(this);
    sbxSmallNoteReBack = new TKwoScrollBox(pnlSmallnoteReback);
    // The scroll box has the expanded height while layOut collapses the strip to
    // kStripCollapsedHeight, so only its top shows until the strip expands.
    sbxSmallNoteReBack->setGeometry(0, 0, 268, kStripExpandedHeight);
    // Created without a parent; layOut inserts it into sbxSmallNoteReBack as the box's first item.
    pnl1 = NewHeader(nullptr, u"小纸条回复"_s);
    pnl1->setProperty("Hint", u"pnl1"_s);
    pnl1->installEventFilter(this);
    pnlSmallNoteClose = new QWidget(pnlSmallnoteReback);
    // The close bar sits on the bottom 17 pixels of the expanded strip: 188 - 17 = 171.
    pnlSmallNoteClose->setGeometry(60, kStripExpandedHeight - 17, 208, 17);
    imgNoteClose = NewPicture(pnlSmallNoteClose, QRect(192, 2, 12, 12), u"close_1"_s);
}

void TfrmMain::setupList()
{
    pnlTD = new QWidget(this);
    pnlTD->resize(267, 431);
    sbxMyInfo = new TKwoScrollBoxNew(pnlTD);
    sbxMyInfo->setGeometry(0, 0, 267, 431);
    sbxMyInfo->MaxNum = 20;
    sbxMyInfo->LoadNumPer = 10;
    sbxMyInfo->verticalScrollBar()->setSingleStep(29);
    // The viewport narrows when the scroll bar appears, which is when a page has filled the list.
    sbxMyInfo->viewport()->installEventFilter(this);
    // The load strip covers the top 20 pixels of the list and the load-more strip the bottom 20,
    // at 431 - 20 = 411.
    pnlMyInfoLoad = NewStrip(pnlTD, QRect(0, 0, 267, 20));
    pnlMyInfoLoadmore = NewStrip(pnlTD, QRect(0, 411, 267, 20));
    lblMyInfoNullHint = new QLabel(TFeedLoader::kEmptyText, pnlTD);
    lblMyInfoNullHint->setGeometry(0, 60, 267, 20);
    lblMyInfoNullHint->setAlignment(Qt::AlignCenter);
    lblMyInfoNullHint->hide();
    // Both loaders drive the same list, the same two strips and the same empty hint.
    FeedLoader = new TFeedLoader(sbxMyInfo, pnlMyInfoLoad, pnlMyInfoLoadmore, lblMyInfoNullHint, this);
    FeedLoader->UserID = m_ownId;
    FeedLoader->BlogANoticeEvent = [this](TBlogNoticeType type, TBlogNoticeSender &sender) { DoItemNotice(type, sender); };
    GroupLoader = new TPMsgGroupLoader(m_context.DataModule, sbxMyInfo, pnlMyInfoLoad, pnlMyInfoLoadmore,
                                       lblMyInfoNullHint, this);
    // Copied after the feed loader's handler is set, so actions from either loader's views reach
    // DoItemNotice.
    GroupLoader->NoticeEvent = FeedLoader->BlogANoticeEvent;
}

void TfrmMain::setupTimers()
{
    // The push queue is drained every kImProcessMs, the heartbeat goes every 300000 ms (five
    // minutes), and the update interval comes from the settings; tmrUpdateExec gets no interval
    // here.
    tmrImProcess = NewRepeatingTimer(this, kImProcessMs, [this] { tmrImProcessTimer(); });
    tmrUpdate = NewRepeatingTimer(this, m_context.Settings.UpdateCheckIntervalMs, [this] { tmrUpdateTimer(); });
    tmrSendHeartBeat = NewRepeatingTimer(this, kHeartbeatMs, [this] { tmrSendHeartBeatTimer(); });
    tmrUpdateExec = NewKwoTimer(this);
}

void TfrmMain::layOut()
{
    // All six headers share one spot at (1, 90) under the toolbar and start hidden.
    for (QWidget *header : {pnlChatroom_top, pnlTD_top, pnlGZ_top, pnlPMsgGroup_Top, pnlPL_top, pnlChannel_top}) {
        header->hide();
        header->move(1, 90);
    }
    pnlSmallnoteReback->hide();
    // The collapsed strip takes the same spot; with its 33 pixels it ends at y 123, just above the
    // list at y 124.
    pnlSmallnoteReback->setGeometry(1, 90, 268, kStripCollapsedHeight);
    sbxSmallNoteReBack->hide();
    pnlSmallNoteClose->hide();
    // Puts pnl1, built without a parent in setupNoteStrip, into the strip's scroll box.
    sbxSmallNoteReBack->InsertItems({pnl1}, 0);
    pnlTD->move(1, 124);
    pnlTD->show();
}

void TfrmMain::centreOnScreen()
{
    // Without a primary screen the window keeps its position; e.g. a 1920 by 1080 screen and a 270
    // by 586 window give (825, 247).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

void TfrmMain::attachButtons()
{
    AttachImgMouseEvent(imgBack, 1, 0, {});
    AttachImgMouseEvent(imgMin, 7, kImgButtonTag, u"min_"_s);
    AttachImgMouseEvent(imgClose, 7, kImgButtonTag, u"close_"_s);
    AttachImgMouseEvent(imgNoteClose, 7, kImgButtonTag, u"close_"_s);
    AttachImgMouseEvent(imgChanCreate, 7, kImgButtonTag, u"bt_cj"_s);
    AttachImgMouseEvent(imgTalkInChatroom, 7, kImgButtonTag, u"bt_wys"_s);
    // These five must match dragsWindow; a widget filtered here but missing there never starts a
    // drag in eventFilter.
    for (QObject *dragger : std::initializer_list<QObject *>{imgBack, imgRectJiao, Strip->lblWmp1Status,
                                                             Strip->lblZhuboName, Strip->lblItemName})
        dragger->installEventFilter(this);
    // Entering the volume bar moves the focus to the list.
    Strip->advtrckbrVoice->installEventFilter(this);

    imgMin->OnClick = [this](TImage *) { imgMinClick(); };
    imgJiao->OnClick = [this](TImage *) { imgMinClick(); };
    imgClose->OnClick = [this](TImage *) { imgCloseClick(); };
    imgNoteClose->OnClick = [this](TImage *) { imgNoteCloseClick(); };
    imgMainPage->OnClick = [this](TImage *) { imgMainPageClick(); };
    imgMainPageNewMsg->OnClick = [this](TImage *) { imgMainPageClick(); };
    imgProgram->OnClick = [this](TImage *) { imgProgramClick(); };
    imgSendBlog->OnClick = [](TImage *) { CallLink(MainWindowLinks().OpenNewMessageComposer); };
    imgTalkInChatroom->OnClick = [](TImage *) { CallLink(MainWindowLinks().OpenChatRoomComposer); };
    imgChannel->OnClick = [this](TImage *) { imgChannelClick(); };
    // The link may be unset, so it is checked before the call.
    imgChanCreate->OnClick = [this](TImage *) {
        if (MainWindowLinks().OpenChannelCreate)
            MainWindowLinks().OpenChannelCreate(m_ownId);
    };
    imgSimple->OnClick = [this](TImage *) { imgSimpleClick(); };
    imgSet->OnClick = [this](TImage *) { imgSetClick(); };
    lblMyNick->OnClick = [this] { lblMyNickClick(); };
    // Each bottom-bar button and its new-item mark share one handler, so clicking a mark does what
    // clicking its button does.
    const std::pair<TImage *, void (TfrmMain::*)()> lists[] = {
        {imgMention, &TfrmMain::imgMentionClick}, {imgMentionMsgNew, &TfrmMain::imgMentionClick},
        {imgFriend, &TfrmMain::imgFriendClick},   {imgFriendMsgNew, &TfrmMain::imgFriendClick},
        {imgLetter, &TfrmMain::imgLetterClick},   {imgLetterNewMsg, &TfrmMain::imgLetterClick},
        {imgComment, &TfrmMain::imgCommentClick}, {imgCommentMsgNew, &TfrmMain::imgCommentClick},
    };
    for (const auto &[button, handler] : lists)
        button->OnClick = [this, handler](TImage *) { (this->*handler)(); };
}

void TfrmMain::setNickname(const QString &text)
{
    // The shown text is cut to kNickMaxWidth pixels in the label's font, while the tooltip keeps
    // the whole text.
    lblMyNick->setText(ElideText(text, QFontMetrics(lblMyNick->font()), kNickMaxWidth));
    lblMyNick->setToolTip(PlainToolTip(text));
}

void TfrmMain::NicknameChanged(const QString &nickname)
{
    // Reached through the QPointer-guarded callback that imgSetClick hands to the settings window.
    setNickname(u"hi,"_s + nickname);
}

void TfrmMain::showMarksFromLogin()
{
    if (!m_context.DataModule.LoginResponse)
        return;
    const TUserLoginData &user = m_context.DataModule.LoginResponse->data;
    // A mark shows for any count other than "0", including an empty one: uc_new_at "3" shows
    // imgMentionMsgNew, "0" hides it; the friend mark is not set here.
    imgMentionMsgNew->setVisible(user.uc_new_at != u"0"_s);
    imgCommentMsgNew->setVisible(user.uc_new_comment != u"0"_s);
    imgLetterNewMsg->setVisible(user.uc_new_occasionally != u"0"_s);
}

bool TfrmMain::dragsWindow(QObject *watched) const
{
    return watched == imgBack || watched == imgRectJiao || watched == Strip->lblWmp1Status
        || watched == Strip->lblZhuboName || watched == Strip->lblItemName;
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // A press on any widget that dragsWindow accepts starts moving the whole window.
    if (event->type() == QEvent::MouseButtonPress && dragsWindow(watched)) {
        DragWindow(this);
    } else if (watched == Strip->advtrckbrVoice && event->type() == QEvent::Enter) {
        sbxMyInfo->setFocus();
    } else if (watched == sbxMyInfo->viewport() && event->type() == QEvent::Resize) {
        showLoadMoreWhenScrollable();
    } else if (watched == lblMyNick && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        const bool over = event->type() == QEvent::Enter;
        QFont font = lblMyNick->font();
        font.setUnderline(over);
        lblMyNick->setFont(font);
        SetLabelColour(lblMyNick, over ? QColor(Qt::red) : BgrColour(kNickColour));
    } else if (event->type() == QEvent::MouseButtonRelease
               && (watched == pnlSmallnoteReback || watched == lblNoteKK || watched == pnl1)) {
        ExpandNoteStrip();
    }
    // Every branch ends here, so the base filter still sees each event and none is swallowed.
    return TfrmKwoBase::eventFilter(watched, event);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    TfrmKwoBase::showEvent(event);
    // The boot form slides the window in itself when the full view comes back; only a
    // window shown at its full height slides here.
    if (height() == imgBack->height())
        animateSlideIn(kShowSlideMs, Qt::TopEdge);
    Strip->advtrckbrVoice->update();
    Strip->lblZhuboName->update();
    // Added on every show; closeEvent and the destructor remove it.
    m_context.DataModule.AddBossKeyWindow(this);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    m_context.DataModule.RemoveBossKeyWindow(this);
    RefreshTrayArea();
    event->accept();
    // Accepting and then quitting the application means closing this window ends the program.
    QCoreApplication::quit();
}

void TfrmMain::ShowPage(const QString &page)
{
    // The volume bar is synced on every call; a page other than "1" or "2" keeps the current list.
    Strip->SyncVolumeBar();
    if (page == u"1"_s)
        imgMainPageClick();
    else if (page == u"2"_s)
        imgChannelClick();
}

void TfrmMain::imgProgramClick()
{
    sendOrder(otShowPrograms);
}

void TfrmMain::imgSimpleClick()
{
    // The order goes out before hiding, and this window only hides, so it stays alive.
    sendOrder(otToMini);
    hide();
}

void TfrmMain::imgMinClick()
{
    hide();
}

void TfrmMain::imgCloseClick()
{
    CloseByStoredAction(this, m_context);
}

void TfrmMain::imgSetClick()
{
    if (MainWindowLinks().OpenSettings)
        MainWindowLinks().OpenSettings([self = QPointer<TfrmMain>(this)](const QString &nickname) {
            if (self)
                self->NicknameChanged(nickname);
        });
}

void TfrmMain::lblMyNickClick()
{
    // The own id goes in twice: as the user whose info opens and as the one viewing it, matching
    // OpenMessageLink.
    if (MainWindowLinks().OpenPersonalInfo)
        MainWindowLinks().OpenPersonalInfo(m_ownId, m_ownId);
}

} // namespace velmor
