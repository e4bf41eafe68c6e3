// Pushed events: the queue the push session fills and what each record turns into on the
// screen (marks, the notice sound, the flashing tray, chat-room lines and note replies).

#include "uMainFrm.h"

#include "AppSettings.h"
#include "ChannelProtocol.h"
#include "KwoScrollBox.h"
#include "KwoScrollBoxNew.h"
#include "ServiceError.h"
#include "WeiboProtocol.h"
#include "uKwoPublicPicture.h"
#include "uMainSmallFrm.h"
#include "uMusicPlayFrm.h"
#include "uPublicData.h"
#include "uSmallNoteReBackPanel.h"

#include <QApplication>
#include <QLabel>
#include <QMutexLocker>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace velmor {

void TfrmMain::QueueIMData(TIMData data)
{
    QMutexLocker locker(&m_imLock);
    m_imQueue.append(std::move(data));
}

qsizetype TfrmMain::PendingIMData() const
{
    QMutexLocker locker(&m_imLock);
    return m_imQueue.size();
}

// The lock is held for the whole batch. Pending events run after each record, so a push
// that arrives meanwhile is queued by this same thread (the lock is recursive) and handled
// in this batch, in arrival order.
void TfrmMain::tmrImProcessTimer()
{
    QMutexLocker locker(&m_imLock);
    while (!m_imQueue.isEmpty()) {
        const TIMData data = m_imQueue.takeFirst();
        handleIMData(data);
        QApplication::processEvents();
    }
}

void TfrmMain::handleIMData(const TIMData &data)
{
    if (data.MsgType == u"user_count"_s)
        handleUserCount(data);
    else if (data.MsgType == u"user_piece"_s)
        handleNoteReply(data.Body);
    else if (data.MsgType == u"user_occasionally"_s)
        handlePrivateMessage(data.Body);
    else if (data.MsgType == u"chat_room"_s)
        handleChatRoomLine(data.Body);
    Q_EMIT IMDataHandled(data);
}

void TfrmMain::noticeSoundAndFlash()
{
    frmPlayMusic().PlaySound(u"msghint"_s);
    DataModule1().StartFlash(true);
}

// The mark always shows; sound and flash only for a count not announced before.
void TfrmMain::announceCount(TImage *mark, QString &lastCount, const QString &count)
{
    mark->show();
    if (count == lastCount)
        return;
    lastCount = count;
    noticeSoundAndFlash();
}

void TfrmMain::handleUserCount(const TIMData &data)
{
    const QString &kind = data.CountType;
    if (kind == u"0"_s) {
        announceCount(imgMentionMsgNew, m_lastAtCount, data.Body);
    } else if (kind == u"1"_s) {
        announceCount(imgCommentMsgNew, m_lastCommentCount, data.Body);
    } else if (kind == u"2"_s) {
        imgLetterNewMsg->show();
    } else if (kind == u"3"_s) {
        if (MainWindowLinks().NotifyNewFan)
            MainWindowLinks().NotifyNewFan(m_ownId, data.Body);
        if (DataModule1().LoginResponse)
            DataModule1().LoginResponse->data.uc_new_fans = data.Body;
    } else if (kind == u"4"_s) {
        announceCount(imgFriendMsgNew, m_lastFeedCount, data.Body);
    }
}

// A body that is not a note reply is dropped: an empty reply panel would tell the user
// nothing, and no sound announces it.
void TfrmMain::handleNoteReply(const QString &body)
{
    TGetPieceResponse piece;
    try {
        GetPiece(body, piece);
    } catch (const ServiceError &) {
        return;
    }
    auto *panel = new TSmallNoteReBackPanel(sbxSmallNoteReBack);
    panel->ShowReply(piece.data);
    panel->setProperty("Hint", piece.data.pi_id);
    sbxSmallNoteReBack->InsertItems({panel}, 1);
    pnlSmallnoteReback->show();
    // Once the user has opened the strip it no longer pushes itself over the header.
    if (lblNoteKK->property("Tag").toInt() == 0)
        pnlSmallnoteReback->raise();
    noticeSoundAndFlash();
}

void TfrmMain::ExpandNoteStrip()
{
    pnlSmallnoteReback->resize(pnlSmallnoteReback->width(), kStripExpandedHeight);
    pnlSmallnoteReback->raise();
    sbxSmallNoteReBack->show();
    pnlSmallNoteClose->show();
    pnlSmallNoteClose->raise();
    lblNoteKK->setProperty("Tag", 1);
    sbxSmallNoteReBack->verticalScrollBar()->setValue(0);
}

void TfrmMain::imgNoteCloseClick()
{
    pnlSmallnoteReback->hide();
    pnlSmallnoteReback->resize(pnlSmallnoteReback->width(), kStripCollapsedHeight);
    sbxSmallNoteReBack->hide();
    pnlSmallNoteClose->hide();
}

void TfrmMain::handlePrivateMessage(const QString &body)
{
    if (!MainWindowLinks().DeliverPrivateMessage)
        return;
    const qint64 sender = MainWindowLinks().DeliverPrivateMessage(body);
    if (sender != 0) {
        DataModule1().AddUnreadPmUser(QString::number(sender));
        DataModule1().StartFlash(true);
    }
    imgLetterNewMsg->show();
    frmPlayMusic().PlaySound(u"msghint"_s);
}

void TfrmMain::handleChatRoomLine(const QString &body)
{
    if (auto *mini = qobject_cast<TfrmMainSmall *>(DataModule1().MiniFormRef.data()))
        mini->imgMainPageNewMsg->show();
    if (sbxMyInfo->Param2 == u"100"_s) {
        auto line = std::make_shared<TLoadNewData>();
        QString text;
        LoadNewData(body, *line, text);
        if (!text.isEmpty()) {
            // Pictures and voices are fetched by the server's numeric address.
            const AppSettings &settings = AppSettings::get();
            if (!settings.ImageHost.isEmpty()) {
                line->message.mi_image_b.replace(settings.ImageHost, settings.ImageHostAddress);
                line->message.mi_voice.replace(settings.ImageHost, settings.ImageHostAddress);
            }
            sbxMyInfo->AddData({line}, amPrepend);
            lblMyInfoNullHint->hide();
            if (sbxMyInfo->ContentHeight() > sbxMyInfo->viewport()->height()
                && sbxMyInfo->GetCount(0) > sbxMyInfo->GetCount(1)) {
                sbxMyInfo->LoadMoreStop = false;
                pnlMyInfoLoadmore->show();
            }
        }
    }
    if (m_currentHeader != pnlChatroom_top)
        imgMainPageNewMsg->show();
}

} // namespace velmor
