/*
 * Builds the compact player window: a fixed-size window shaped by its background picture and built
 * around the shared player strip. Its bar buttons hand over to the full window through orders or
 * open the composer link. The constructor registers the window as the data module's mini form,
 * builds the controls, centres the window on the primary screen, wires the buttons and starts the
 * strip. Pressing the background, the frame or the strip's labels drags the window. Showing the
 * window registers it for the boss key, and destroying or closing it removes that registration;
 * closing it also quits the application.
 */
#include "uMainSmallFrm.h"

#include "uKwoImgMouseOpt.h"
#include "uKwoNetImage.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicSystem.h"
#include "uKwoPublicWindow.h"
#include "uMainFrmLinks.h"
#include "uMainFrmParts.h"
#include "uPlayerStrip.h"
#include "uPublicData.h"
#include "uVolumeTrackBar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace velmor {

TfrmMainSmall::TfrmMainSmall(TClientConfigOpt *clientConfig)
    : TfrmMainSmall(GlobalClientContext(clientConfig))
{
}

TfrmMainSmall::TfrmMainSmall(const TClientContext &context)
    : m_context(context)
{
    setWindowTitle(u"Velmor社交电台"_s);
    // The main window's push handling reaches this window through MiniFormRef to show the
    // chat-room mark.
    m_context.DataModule.MiniFormRef = this;
    setupUi();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The size is fixed by setupUi, so centring can use it. On a 1920×1080 screen a 270×91
        // window goes to (825, 494).
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    attachButtons();
    Strip->Start();
}

TfrmMainSmall::~TfrmMainSmall()
{
    m_context.DataModule.RemoveBossKeyWindow(this);
}

void TfrmMainSmall::setupUi()
{
    imgBack = NewPicture(this, QRect(0, 0, 270, 91), u"bg_mini"_s);
    // The window takes the background picture's size, or 270×91 if the picture has none. The
    // background is then stretched to that size and its picture shapes the window.
    setFixedSize(imgBack->pictureSize().isEmpty() ? QSize(270, 91) : imgBack->pictureSize());
    imgBack->resize(size());
    SetFormShape(imgBack->picture());

    Strip = new TPlayerStrip(this, TPlayerStrip::Variant::Mini, m_context);
    Strip->netImgItemPic->move(7, 7);
    imgRectJiao = NewPicture(this, QRect(6, 6, 80, 80), u"frame_80"_s);
    PlacePlayerState(Strip, QPoint(14, 58), QRect(15, 68, 62, 12));

    pnl2 = new QWidget(this);
    pnl2->setGeometry(88, 8, 177, 33);
    // The strip's name labels are moved into pnl2, so their geometry is relative to the panel at
    // (88, 8).
    Strip->lblZhuboName->setParent(pnl2);
    Strip->lblZhuboName->setGeometry(0, 0, 145, 16);
    Strip->lblItemName->setParent(pnl2);
    Strip->lblItemName->setGeometry(0, 17, 177, 16);
    imgMin = NewPicture(pnl2, QRect(149, 0, 12, 12), u"min_1"_s);
    imgClose = NewPicture(pnl2, QRect(165, 0, 12, 12), u"close_1"_s);
    Strip->advtrckbrVoice->setGeometry(108, 36, 161, 24);

    imgMainPage = NewBarButton(this, QRect(94, 66, 18, 17), u"bt_top1"_s, u"聊天室"_s);
    imgProgram = NewBarButton(this, QRect(124, 66, 18, 17), u"bt_top2"_s, u"节目单"_s);
    Strip->imgNote->move(155, 66);
    imgSendBlog = NewBarButton(this, QRect(185, 66, 18, 17), u"bt_top4"_s, u"发语博"_s);
    imgChannel = NewBarButton(this, QRect(214, 66, 18, 17), u"bt_top5"_s, u"频道"_s);
    Strip->imgPlay->move(244, 66);
    imgMainPageNewMsg = NewPicture(this, QRect(101, 62, 15, 15), u"new_mark"_s);
    imgMainPageNewMsg->setCursor(Qt::PointingHandCursor);
    imgMainPageNewMsg->hide();
}

void TfrmMainSmall::attachButtons()
{
    AttachImgMouseEvent(imgBack, 1, 0, {});
    AttachImgMouseEvent(imgMin, 7, kImgButtonTag, u"min_"_s);
    AttachImgMouseEvent(imgClose, 7, kImgButtonTag, u"close_"_s);
    // A press on any of these starts a window drag through eventFilter.
    for (QObject *dragger : std::initializer_list<QObject *>{imgBack, imgRectJiao, Strip->lblWmp1Status,
                                                             Strip->lblZhuboName, Strip->lblItemName})
        dragger->installEventFilter(this);
    imgMainPage->OnClick = [this](TImage *) { imgMainPageClick(); };
    imgMainPageNewMsg->OnClick = [this](TImage *) { imgMainPageClick(); };
    imgChannel->OnClick = [this](TImage *) { imgChannelClick(); };
    imgProgram->OnClick = [this](TImage *) { imgProgramClick(); };
    // With no composer link, the button does nothing.
    imgSendBlog->OnClick = [](TImage *) { CallLink(MainWindowLinks().OpenNewMessageComposer); };
    imgMin->OnClick = [this](TImage *) { imgMinClick(); };
    imgClose->OnClick = [this](TImage *) { imgCloseClick(); };
}

bool TfrmMainSmall::eventFilter(QObject *watched, QEvent *event)
{
    // The drag starts on each press, and the event still goes on to the base filter.
    if (event->type() == QEvent::MouseButtonPress)
        DragWindow(this);
    return TfrmKwoBase::eventFilter(watched, event);
}

// With the mark on, the full view opens the chat room; without it, it keeps its page.
void TfrmMainSmall::imgMainPageClick()
{
    const bool marked = imgMainPageNewMsg->isVisibleTo(this);
    imgMainPageNewMsg->hide();
    // The mark is read before it is hidden. "1" is sent only if the mark was showing; then this
    // window hides while the full view takes over.
    sendOrder(otToFull, marked ? u"1"_s : u"0"_s);
    hide();
}

void TfrmMainSmall::imgChannelClick()
{
    // Unlike the chat-room button, this always sends "2", whatever the mark shows.
    sendOrder(otToFull, u"2"_s);
    hide();
}

void TfrmMainSmall::imgProgramClick()
{
    // The programme list is requested without hiding this window.
    sendOrder(otShowPrograms);
}

void TfrmMainSmall::imgMinClick()
{
    // Minimising here always just hides the window, with no tray check as in HideToTray.
    hide();
}

void TfrmMainSmall::imgCloseClick()
{
    CloseByStoredAction(this, m_context);
}

void TfrmMainSmall::showEvent(QShowEvent *event)
{
    TfrmKwoBase::showEvent(event);
    // The volume bar is repainted and synced on each show, so it matches the player after the
    // window was hidden.
    Strip->advtrckbrVoice->update();
    Strip->SyncVolumeBar();
    // Registration repeats on every show; the destructor and closeEvent remove it.
    m_context.DataModule.AddBossKeyWindow(this);
}

void TfrmMainSmall::closeEvent(QCloseEvent *event)
{
    // The boss-key registration is removed before the application quits, so the data module keeps
    // no entry for this window.
    m_context.DataModule.RemoveBossKeyWindow(this);
    RefreshTrayArea();
    event->accept();
    // Closing the mini window ends the whole application, not just this window.
    QCoreApplication::quit();
}

} // namespace velmor
