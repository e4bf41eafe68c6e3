// Pushed events: the queue the push session fills and what each record turns into on the
// screen (marks, the notice sound, the flashing tray, chat-room lines and note replies).

#include "uMainFrm.h"

#include "AppSettings.h"
#include "ChannelProtocol.h"
#include "KindCodes.h"
#include "KwoScrollBox.h"
#include "KwoScrollBoxNew.h"
#include "ServiceError.h"
#include "VelmorLog.h"
#include "WeiboProtocol.h"
#include "uBlogA.h"
#include "uKwoPublicPicture.h"
#include "uMainSmallFrm.h"
#include "uMusicPlayFrm.h"
#include "uPMsgGroupLoader.h"
#include "uPMsgGroupPanel.h"
#include "uPrivateMessageFrm.h"
#include "uPublicData.h"
#include "uSmallNoteReBackPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QLabel>
#include <QMutexLocker>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace velmor {

void TfrmMain::QueueIMData(TIMData data)
{
    m_imQueue.QueueIMData(std::move(data));
}

qsizetype TfrmMain::PendingIMData() const
{
    return m_imQueue.count();
}

// The lock is held for the whole batch. Pending events run after each record, so a push
// that arrives meanwhile is queued by this same thread (the lock is recursive) and handled
// in this batch, in arrival order. A long batch gives the thread back to the event loop
// after a slice and goes on in the next turn; a tick that comes while a batch runs leaves
// the records to it.
void TfrmMain::tmrImProcessTimer()
{
    if (m_imBusy)
        return;
    const QScopedValueRollback busy(m_imBusy, true);
    const QMutexLocker locker(&m_imQueue.lock());
    QElapsedTimer slice;
    slice.start();
    while (std::optional<TIMData> data = m_imQueue.takeFirst()) {
        handleIMData(*data);
        QApplication::processEvents();
        if (slice.elapsed() >= kImSliceMs && m_imQueue.count() > 0) {
            QTimer::singleShot(0, this, &TfrmMain::tmrImProcessTimer);
            break;
        }
    }
    flushChatRoomLines();
}

void TfrmMain::handleIMData(const TIMData &data)
{
    if (data.MsgType == PushType::kUserCount)
        handleUserCount(data);
    else if (data.MsgType == PushType::kNoteReply)
        handleNoteReply(data.Body);
    else if (data.MsgType == PushType::kPrivateMessage)
        handlePrivateMessage(data.Body);
    else if (data.MsgType == PushType::kChatRoomLine)
        handleChatRoomLine(data.Body);
    Q_EMIT IMDataHandled(data);
}

// A flood of events is announced by one chime a second; more chimes would say nothing more.
void TfrmMain::playNoticeSound()
{
    if (m_lastNoticeSound.isValid() && m_lastNoticeSound.elapsed() < kNoticeSoundGapMs)
        return;
    m_lastNoticeSound.start();
    m_context.Player().PlaySound(u"msghint"_s);
}

void TfrmMain::noticeSoundAndFlash()
{
    playNoticeSound();
    m_context.DataModule.StartFlash(true);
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
    if (kind == CountType::kMentions) {
        announceCount(imgMentionMsgNew, m_lastAtCount, data.Body);
    } else if (kind == CountType::kComments) {
        announceCount(imgCommentMsgNew, m_lastCommentCount, data.Body);
    } else if (kind == CountType::kPrivateMessages) {
        imgLetterNewMsg->show();
    } else if (kind == CountType::kNewFans) {
        if (MainWindowLinks().NotifyNewFan)
            MainWindowLinks().NotifyNewFan(m_ownId, data.Body);
        if (m_context.DataModule.LoginResponse)
            m_context.DataModule.LoginResponse->data.uc_new_fans = data.Body;
    } else if (kind == CountType::kFollowedUpdates) {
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
    } catch (const ServiceError &error) {
        qCWarning(lcWindows) << "pushed note reply dropped:" << error.what();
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

// Delivery needs no conversation window to exist; a body that is not a private message
// was delivered nowhere and announces nothing.
void TfrmMain::handlePrivateMessage(const QString &body)
{
    const qint64 sender = DeliverPrivateMessage(body);
    if (sender < 0)
        return;
    if (sender != 0) {
        m_context.DataModule.AddUnreadPmUser(QString::number(sender));
        m_context.DataModule.StartFlash(true);
        showUnreadGroup(QString::number(sender));
    }
    imgLetterNewMsg->show();
    playNoticeSound();
}

// With the groups on show the sender's group is marked at once, and a conversation that is
// new to the list comes in on top.
void TfrmMain::showUnreadGroup(const QString &sender)
{
    if (sbxMyInfo->Param2 != TPMsgGroupLoader::kKind)
        return;
    for (QWidget *item : sbxMyInfo->items()) {
        if (auto *group = qobject_cast<TPMsgGroupPanel *>(item); group && group->OtherUserId() == sender)
            group->SetUnread(true);
    }
    GroupLoader->Load(kLoadNewAction);
}

void TfrmMain::handleChatRoomLine(const QString &body)
{
    if (auto *mini = qobject_cast<TfrmMainSmall *>(m_context.DataModule.MiniFormRef.data()))
        mini->imgMainPageNewMsg->show();
    if (sbxMyInfo->Param2 == ListKind::kChatRoom) {
        auto line = std::make_shared<TLoadNewData>();
        QString text;
        LoadNewData(body, *line, text);
        if (!text.isEmpty()) {
            // Pictures and voices are fetched by the server's numeric address.
            const AppSettings &settings = m_context.Settings;
            if (!settings.ImageHost.isEmpty()) {
                line->message.mi_image_b.replace(settings.ImageHost, settings.ImageHostAddress);
                line->message.mi_voice.replace(settings.ImageHost, settings.ImageHostAddress);
            }
            m_chatLines.prepend(line);
        } else {
            qCWarning(lcWindows) << "pushed chat-room line dropped: not decodable";
        }
    }
    if (m_currentHeader != pnlChatroom_top)
        imgMainPageNewMsg->show();
}

// The lines of a batch go into the list at once: one line after another would build a
// panel for every line of a flood, only to release all but the newest few at once. The
// list then shows what it would have shown after adding them one by one: the newest line
// at the top, and it keeps only the newest kChatRoomKeep lines.
void TfrmMain::flushChatRoomLines()
{
    const TKwoDataList lines = std::exchange(m_chatLines, {});
    if (lines.isEmpty() || sbxMyInfo->Param2 != ListKind::kChatRoom)
        return;
    sbxMyInfo->AddData(lines, amPrepend);
    auto *top = qobject_cast<TBlogA *>(sbxMyInfo->items().value(0));
    if (top && top->Data == lines.first().get())
        sbxMyInfo->verticalScrollBar()->setValue(0);
    sbxMyInfo->TrimData(kChatRoomKeep);
    lblMyInfoNullHint->hide();
    if (sbxMyInfo->ContentHeight() > sbxMyInfo->viewport()->height()
        && sbxMyInfo->GetCount(0) > sbxMyInfo->GetCount(1)) {
        sbxMyInfo->LoadMoreStop = false;
        pnlMyInfoLoadmore->show();
    }
}

} // namespace velmor
