// The main window's list: header and list switching, feed kinds and paging strips.

#include "uMainFrm.h"

#include "KindCodes.h"
#include "KwoScrollBoxNew.h"
#include "uFeedLoader.h"
#include "uKwoLabel.h"
#include "uKwoNetImage.h"
#include "uKwoPublicPicture.h"
#include "uPMsgGroupLoader.h"
#include "WeiboProtocol.h"

#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace velmor {

// Hides the previous header before showing the new one, so only one header is on show at a time.
// Asking again for the header already shown returns at once and does not raise it again.
void TfrmMain::showHeader(QWidget *header)
{
    if (header == m_currentHeader)
        return;
    if (m_currentHeader)
        m_currentHeader->hide();
    header->show();
    header->raise();
    m_currentHeader = header;
}

// Feed kinds load through the feed loader; the other kinds belong to windows built
// elsewhere, which fill the list through their link (until then the list stays empty).
void TfrmMain::loadKind(const QString &kind)
{
    if (FeedKindOf(kind)) {
        FeedLoader->LoadFeed(kLoadAction, kind);
        return;
    }
    if (kind == TPMsgGroupLoader::kKind) {
        GroupLoader->Load(kLoadAction);
        return;
    }
    // The link reads Param1 and Param2 of the list, so they are set before it runs. The paging
    // strips are hidden because the list starts again from empty.
    sbxMyInfo->Param1.clear();
    sbxMyInfo->Param2 = kind;
    sbxMyInfo->Clear();
    pnlMyInfoLoad->hide();
    pnlMyInfoLoadmore->hide();
    // With no link to fill the list, the empty-list hint shows, so the user sees an empty list
    // rather than a blank panel.
    if (MainWindowLinks().LoadOtherList)
        MainWindowLinks().LoadOtherList(sbxMyInfo, kind);
    else
        lblMyInfoNullHint->show();
}

void TfrmMain::imgMainPageClick()
{
    imgMainPageNewMsg->hide();
    // imgJiao goes to x 97 here; imgChannelClick moves it to x 218.
    imgJiao->move(97, 85);
    showHeader(pnlChatroom_top);
    loadKind(ListKind::kChatRoom);
}

void TfrmMain::imgMentionClick()
{
    imgMentionMsgNew->hide();
    showHeader(pnlTD_top);
    loadKind(ListKind::kMentions);
}

void TfrmMain::imgFriendClick()
{
    imgFriendMsgNew->hide();
    showHeader(pnlGZ_top);
    loadKind(ListKind::kFollowedUpdates);
}

void TfrmMain::imgLetterClick()
{
    imgLetterNewMsg->hide();
    showHeader(pnlPMsgGroup_Top);
    loadKind(ListKind::kMessageGroups);
}

// New comments are received comments: a visible mark always opens the received tab.
void TfrmMain::imgCommentClick()
{
    showHeader(pnlPL_top);
    // isVisibleTo(this) checks visibility relative to this window, so the test gives the same
    // answer while the window itself is hidden.
    if (imgCommentMsgNew->isVisibleTo(this)) {
        imgCommentMsgNew->hide();
        lblRecvCommontClick();
        return;
    }
    // With no new comments, the tab chosen last is reloaded. lblSendCommondClick shows
    // imgPLHaveSend, so a visible imgPLHaveSend means the sent tab was chosen.
    loadKind(imgPLHaveSend->isVisibleTo(this) ? ListKind::kCommentsSent : ListKind::kCommentsReceived);
}

void TfrmMain::lblRecvCommontClick()
{
    // Each tab click shows its own picture and the other tab's clickable caption, and hides the
    // reverse pair.
    imgPlHaveRecv->show();
    lblSendCommond->show();
    imgPLHaveSend->hide();
    lblRecvCommont->hide();
    loadKind(ListKind::kCommentsReceived);
}

void TfrmMain::lblSendCommondClick()
{
    imgPLHaveSend->show();
    lblRecvCommont->show();
    imgPlHaveRecv->hide();
    lblSendCommond->hide();
    loadKind(ListKind::kCommentsSent);
}

void TfrmMain::imgChannelClick()
{
    showHeader(pnlChannel_top);
    imgJiao->move(218, 85);
    // Reloads the remembered channel tab. Until a tab has been chosen, only the header changes.
    if (m_selectedChannelTab)
        imgChanClick(m_selectedChannelTab);
}

void TfrmMain::imgChanClick(TImage *tab)
{
    // Tag 1 marks the selected tab. A tab whose hint is X shows picture X2 when selected and X1
    // otherwise. Clicking the selected tab again skips the picture swap but still reloads the
    // list.
    if (tab->Tag() != 1) {
        tab->setTag(1);
        tab->showResPicture(tab->Hint() + u"2"_s);
        if (m_selectedChannelTab && m_selectedChannelTab != tab) {
            m_selectedChannelTab->setTag(0);
            m_selectedChannelTab->showResPicture(m_selectedChannelTab->Hint() + u"1"_s);
        }
        m_selectedChannelTab = tab;
    }
    // IfOtherType is set before loading and holds only for the official-channels list.
    sbxMyInfo->IfOtherType = tab == imgChanOfficial;
    loadKind(tab == imgChanOfficial ? ListKind::kOfficialChannels
             : tab == imgChanOwner  ? ListKind::kOwnChannels
                                    : ListKind::kUserChannels);
}

void TfrmMain::showLoadMoreWhenScrollable()
{
    // The load-more strip shows only when the content is taller than the viewport and paging has
    // not been stopped. A list that fits needs no strip.
    if (sbxMyInfo->ContentHeight() > sbxMyInfo->viewport()->height() && !sbxMyInfo->LoadMoreStop)
        pnlMyInfoLoadmore->show();
    else
        pnlMyInfoLoadmore->hide();
}

void TfrmMain::wheelEvent(QWheelEvent *event)
{
    WheelScrollList(sbxMyInfo, event);
}

void WheelScrollList(TKwoScrollBoxNew *list, QWheelEvent *event)
{
    QScrollBar *bar = list->verticalScrollBar();
    // One wheel notch up (angleDelta y = 120) lowers the bar value by 120, which scrolls towards
    // the top. The event is accepted so it does not go on to the parent.
    bar->setValue(bar->value() - event->angleDelta().y());
    list->CheckScrollEnd();
    event->accept();
}

} // namespace velmor
