/*
 * A private-message window between the viewer and one other user: it finds their conversation
 * group, pages its messages into a scroll box, sends text with picture or voice attachments, and
 * deletes messages. A file-local registry lists the open windows, oldest first. The constructor
 * adds each window and the destructor removes it, so OpenPrivateMessage raises an existing window
 * for the same user or cascades a new one from the last. LoadConversation must run first, because
 * it sets the group id that loadPage and LoadOlder need, and m_loading keeps page requests from
 * overlapping. Pushed messages come in through DeliverPrivateMessage.
 */
#include "uPrivateMessageFrm.h"

#include "GetMessageGroupVo.h"
#include "GetMessageVo.h"
#include "KwoScrollBox.h"
#include "RunCall.h"
#include "ServiceError.h"
#include "UserProtocol.h"
#include "VelmorLog.h"
#include "uBlogA.h"
#include "uComposerKit.h"
#include "uErrorHintFrm.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicText.h"
#include "uKwoPublicWindow.h"
#include "uKwoRichEdit.h"
#include "uMainFrm.h"
#include "uMainFrmLinks.h"
#include "uPicPanel.h"
#include "uPublicData.h"
#include "uSendBlogFrm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// The first argument ShowErrorHint gets after the window, choosing the success or the failure look
// of the hint.
enum THintKind { hkSuccess = 0, hkFailure = 1 };

// Passed with a message's view to RestoreAction when a delete answer arrives.
constexpr int kMoreButton = 1;
// Global position a new window takes when cascading would cross the screen's right or bottom edge.
const QPoint kCornerPlace(24, 24);
// Sent as request.flag with every message.
const QString kClientSource = u"3"_s;

// The QPointer turns null once its window is destroyed, so a stale entry reads as no window.
struct TPrivateMessageInfo
{
    QString OtherId;
    QPointer<TfrmPrivateMessage> Window;
};

// Open conversations, oldest first; an entry leaves with its window.
QList<TPrivateMessageInfo> &registry()
{
    // Function-local static, built on first use and shared by every window.
    static QList<TPrivateMessageInfo> entries;
    return entries;
}

// The design position for the first window; later ones cascade from the one opened before,
// or go to (24, 24) when that would cross the screen's right or bottom edge.
void placeNewWindow(TfrmPrivateMessage &window, const TfrmPrivateMessage *previous)
{
    const QRect screen = window.screen()->geometry();
    if (!previous) {
        // Centres the first window: rect().center() is in the window's own coordinates, so a
        // 400-wide window on a 1920-wide screen at x 0 goes to 959 - 199 = 760.
        window.move(screen.center() - window.rect().center());
        return;
    }
    const QPoint cascaded = previous->pos() + QPoint(TfrmPrivateMessage::kCascadeX, TfrmPrivateMessage::kCascadeY);
    // right() + 1 is the edge pixel past the screen. For a screen at x 0 that is 1920 wide, a
    // cascaded x of 1520 with width 400 gives 1920 <= 1920 and fits, while 1521 goes to the
    // corner.
    const bool fits = cascaded.x() + window.width() <= screen.right() + 1
                      && cascaded.y() + window.height() <= screen.bottom() + 1;
    window.move(fits ? cascaded : kCornerPlace);
}

} // namespace

TfrmPrivateMessage::TfrmPrivateMessage(const TClientContext &context, const QString &otherId, const QString &nickname)
    : m_context(context)
    , m_otherId(otherId)
    , m_nickname(nickname)
{
    // Closing destroys the window, which runs the destructor that takes it out of the registry.
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi();
    attachButtons();
    // The one title is used for the window title and for the label drawn at the top of the shaped
    // window.
    const QString title = u"与%1的私信"_s.arg(nickname);
    setWindowTitle(title);
    lblTopDescription->setText(title);
    // Registered last. OpenPrivateMessage reads its previous window before construction, so a new
    // window never cascades from itself.
    registry().append({otherId, this});
}

TfrmPrivateMessage::~TfrmPrivateMessage()
{
    // Also drops entries whose window is already gone, which keeps registry().last() pointing at a
    // live window.
    registry().removeIf([this](const TPrivateMessageInfo &entry) { return entry.Window == this || !entry.Window; });
}

void TfrmPrivateMessage::setupUi()
{
    // The constructor replaces this title once setupUi returns.
    setWindowTitle(u"私信"_s);
    resize(kWidth, kHeight);
    imgBack = new TImage(this);
    imgBack->setGeometry(0, 0, kWidth, kHeight);
    LoadResImage(*imgBack, u"bg_privatemsg"_s);
    // The background picture also gives the window its shape.
    SetFormShape(imgBack->picture());

    lblTopDescription = new QLabel(this);
    // Plain text, so a nickname is never read as markup.
    lblTopDescription->setTextFormat(Qt::PlainText); // carries the other user's name
    lblTopDescription->setGeometry(8, 14, 340, 16);
    imgMin = NewComposerButton(this, QPoint(366, 5), QSize(12, 12), u"min_"_s);
    imgClose = NewComposerButton(this, QPoint(381, 5), QSize(12, 12), u"close_"_s);

    sbxMsg = new TKwoScrollBox(this);
    sbxMsg->setGeometry(4, 41, 392, 185);
    sbxMsg->setStyleSheet(u"background: white;"_s);

    pnlAttachments = new TPicPanelBig(this);
    pnlAttachments->setGeometry(22, 228, 350, 30);
    pnlAttachments->hide();

    RxRichEdit1 = new TKwoRichEdit(this);
    RxRichEdit1->setGeometry(27, 267, 345, 51);
    RxRichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A limit in characters. The counter label separately counts down kComposerMaxBytes bytes.
    RxRichEdit1->setMaxLength(kEditorMaxChars);

    const QSize icon(24, 22);
    imgExpre = NewComposerButton(this, QPoint(17, 341), icon, u"bt_bq"_s);
    imgPic = NewComposerButton(this, QPoint(59, 341), icon, u"bt_pic"_s);
    imgMusic = NewComposerButton(this, QPoint(98, 341), icon, u"bt_yy"_s);

    // The counter starts at the full byte budget of an empty composer.
    lblWordCount = new QLabel(QString::number(kComposerMaxBytes), this);
    lblWordCount->setGeometry(267, 348, 48, 18);
    SetCounterFont(lblWordCount);
    imgSend = NewComposerButton(this, QPoint(320, 340), QSize(60, 27), u"bt_fs"_s);
    // Send stays unusable until updateCounter finds text that CanSend accepts.
    SetButtonUsable(imgSend, u"bt_fs"_s, false);
    // Built last because it needs the panel and both attachment buttons. Each change to the
    // attachments reruns updateCounter.
    m_attachments = std::make_unique<TAttachments>(this, pnlAttachments, imgPic, imgMusic, [this] { updateCounter(); });
}

void TfrmPrivateMessage::attachButtons()
{
    AttachImgMouseEvent(imgBack, imfMouseMove, 0, {});
    // Presses on the background and on the title label reach eventFilter, which drags the window.
    imgBack->installEventFilter(this);
    lblTopDescription->installEventFilter(this);
    imgMin->OnClick = [this](TImage *) { showMinimized(); };
    imgClose->OnClick = [this](TImage *) { close(); };
    imgExpre->OnClick = [this](TImage *) { imgExpreClick(); };
    imgPic->OnClick = [this](TImage *) { imgPicClick(); };
    imgMusic->OnClick = [this](TImage *) { imgMusicClick(); };
    imgSend->OnClick = [this](TImage *) { imgSendClick(); };
    // Reaching the end of the list asks for an older page.
    sbxMsg->OnVScrollEnd = [this](QObject *) { LoadOlder(); };
    // Each edit refreshes the counter and whether Send is usable.
    connect(RxRichEdit1, &QTextEdit::textChanged, this, &TfrmPrivateMessage::updateCounter);
}

bool TfrmPrivateMessage::eventFilter(QObject *watched, QEvent *event)
{
    // The press still goes on to the base filter after the drag starts.
    if ((watched == imgBack || watched == lblTopDescription) && event->type() == QEvent::MouseButtonPress)
        DragWindow(this);
    return TfrmKwoBase::eventFilter(watched, event);
}

// ---- loading --------------------------------------------------------------------------

// The other user's groups as seen by the viewer hold the one conversation of the two.
void TfrmPrivateMessage::LoadConversation()
{
    TGetMessageGroupRequest request;
    request.ui_id = m_otherId;
    m_loading = true;
    RunCall<TGetMessageGroupRequest, TGetMessageGroupResponse>(
        this, std::move(request), &GetMessageGroup,
        [this](const TGetMessageGroupRequest &, TGetMessageGroupResponse &response) {
            m_loading = false;
            // On no answer or failure nothing is listed and m_groupId stays empty, so LoadOlder
            // never asks for more.
            if (response.status == kStatusNoAnswer || response.status == kStatusFailure) {
                qCWarning(lcWindows) << "conversation not opened: status" << response.status << response.error;
                return;
            }
            const QString own = m_context.DataModule.OwnUserId();
            for (const auto &group : response.data) {
                // The group whose ui_id is the viewer's holds the two users' conversation, and its
                // uo_id names it. If no group matches, no page is loaded.
                if (group->ui_id == own) {
                    m_groupId = group->uo_id;
                    loadPage(1);
                    return;
                }
            }
        });
}

void TfrmPrivateMessage::LoadOlder()
{
    // A page is asked for only when the group is known, no request is in flight, no short page has
    // come, and page 1 is shown. After page 2 this asks for page 3.
    if (!m_groupId.isEmpty() && !m_loading && !m_allLoaded && m_pages > 0)
        loadPage(m_pages + 1);
}

void TfrmPrivateMessage::loadPage(int page)
{
    TGetMessageRequest request;
    request.ui_id = m_context.DataModule.OwnUserId();
    request.uo_id = m_groupId;
    request.size = QString::number(kPageSize);
    request.page = QString::number(page);
    m_loading = true;
    RunCall<TGetMessageRequest, TGetMessageResponse>(
        this, std::move(request), &GetMessage, [this, page](const TGetMessageRequest &, TGetMessageResponse &response) {
            // Cleared before the status check, so after a failed page another scroll to the end
            // can try again.
            m_loading = false;
            if (response.status == kStatusNoAnswer || response.status == kStatusFailure) {
                qCWarning(lcWindows) << "private messages page" << page << "not loaded: status" << response.status
                                     << response.error;
                return;
            }
            // Moved out of the answer because showPage and the views take ownership.
            std::vector<std::unique_ptr<TSendMessageData>> messages;
            for (auto &message : response.data)
                messages.push_back(std::move(message));
            showPage(page, std::move(messages));
        });
}

// A page comes oldest first. The first goes on top in the order received, each at the top;
// an older page goes below what is shown, newest of it first.
void TfrmPrivateMessage::showPage(int page, std::vector<std::unique_ptr<TSendMessageData>> messages)
{
    m_pages = page;
    // A page shorter than kPageSize ends paging. A last page that holds exactly kPageSize messages
    // leaves one more request, and its empty answer ends paging.
    m_allLoaded = int(messages.size()) < kPageSize;
    QList<QWidget *> views;
    for (auto &message : messages)
        views.prepend(newView(std::move(message)));
    // Page 1 goes in at the top. Each later page goes after the last item shown.
    sbxMsg->InsertItems(views, page == 1 ? 0 : sbxMsg->ItemCount());
}

TBlogA *TfrmPrivateMessage::newView(std::unique_ptr<TSendMessageData> message)
{
    TBlogA *view = CreateBlogAFromMessage(sbxMsg->content(), std::move(message), kViewPrivateMessage);
    view->UserID = m_context.DataModule.OwnUserId();
    // The view's menu offers deleting the message. Its notice comes back through DoMessageNotice.
    view->SetMenuItems(mbDeletePrivate);
    view->setBlogANoticeEvent([this](TBlogNoticeType type, TBlogNoticeSender &sender) { DoMessageNotice(type, sender); });
    return view;
}

void TfrmPrivateMessage::AddNewest(std::unique_ptr<TSendMessageData> message)
{
    sbxMsg->InsertItems({newView(std::move(message))}, 0);
    // Scrolls to the top so the message just added is in view.
    sbxMsg->verticalScrollBar()->setValue(0);
}

// ---- composing ------------------------------------------------------------------------

int TfrmPrivateMessage::RemainingLength() const
{
    // Can go below zero when the text is over budget, which stops CanSend.
    return RemainingBytes(*RxRichEdit1);
}

bool TfrmPrivateMessage::CanSend() const
{
    // Attachments alone don't make the message sendable; the text must not be empty.
    return !m_sending && !RichEditToText(*RxRichEdit1).isEmpty() && RemainingLength() >= 0;
}

void TfrmPrivateMessage::updateCounter()
{
    ShowRemaining(lblWordCount, RemainingLength());
    SetButtonUsable(imgSend, u"bt_fs"_s, CanSend());
}

void TfrmPrivateMessage::imgExpreClick()
{
    PickEmoticon(this, RxRichEdit1, m_context.DataModule);
}

QString TfrmPrivateMessage::AttachedFile(int kind) const
{
    return m_attachments->File(kind);
}

bool TfrmPrivateMessage::AttachPicture(const QString &file)
{
    return m_attachments->Attach(akPicture, file);
}

bool TfrmPrivateMessage::AttachVoice(const QString &file)
{
    return m_attachments->Attach(akVoice, file);
}

void TfrmPrivateMessage::imgPicClick()
{
    m_attachments->Choose(akPicture);
}

void TfrmPrivateMessage::imgMusicClick()
{
    m_attachments->Choose(akVoice);
}

// ---- sending --------------------------------------------------------------------------

void TfrmPrivateMessage::imgSendClick()
{
    // Also stops a second click while a send is still in flight.
    if (!CanSend())
        return;
    TSendMessageRequest request;
    request.ui_id = m_context.DataModule.OwnUserId();
    request.content = RichEditToText(*RxRichEdit1);
    request.flag = kClientSource;
    request.image = AttachedFile(akPicture);
    request.voice = AttachedFile(akVoice);
    request.accept_name = m_nickname;
    // m_sending blocks CanSend until sent runs. Meanwhile the button is disabled and shows the
    // loading image.
    m_sending = true;
    imgSend->setHint(QString());
    imgSend->setEnabled(false);
    LoadResImage(*imgSend, u"loading"_s);
    RunCall<TSendMessageRequest, TSendMessageResponse>(
        this, std::move(request),
        [](const TSendMessageRequest &rq, TSendMessageResponse &rs, QString &out) {
            // The operation works on a copy of the request, so it can add the voice file's length
            // in seconds before SendMessage.
            TSendMessageRequest withLength = rq;
            withLength.duration = VoiceSeconds(rq.voice);
            SendMessage(withLength, rs, out);
        },
        [this](const TSendMessageRequest &, TSendMessageResponse &response) {
            std::unique_ptr<TSendMessageData> message;
            // A view is built only when the answer carries a message id.
            if (!response.data.oi_id.isEmpty())
                message = std::make_unique<TSendMessageData>(response.data);
            sent(response, std::move(message));
        });
}

// Only a message the service took clears the composer: after a failure the user still has
// the text and the attachments to send again.
void TfrmPrivateMessage::sent(const TBaseResponse &response, std::unique_ptr<TSendMessageData> message)
{
    // Cleared first so the updateCounter at the end can make Send usable again.
    m_sending = false;
    if (response.status == kStatusNoAnswer) {
        ShowErrorHint(this, hkFailure, kNoAnswerText);
    } else if (response.status == kStatusFailure) {
        ShowErrorHint(this, hkFailure, u"发送失败"_s);
    } else {
        ShowErrorHint(this, hkSuccess, u"发送成功"_s);
        if (message) {
            // Sender fields come from the login answer, so the new view shows the viewer as its
            // author.
            const auto &own = m_context.DataModule.LoginResponse->data;
            message->ui_id = own.ui_id;
            message->ui_avatar = own.ui_avatar;
            message->ui_nickname = own.ui_nickname;
            AddNewest(std::move(message));
        }
        RxRichEdit1->ClearContent();
        m_attachments->Clear();
    }
    // Runs on every branch. After a failure the kept text can make Send usable again at once.
    updateCounter();
}

// ---- message actions ------------------------------------------------------------------

void TfrmPrivateMessage::DoMessageNotice(TBlogNoticeType type, TBlogNoticeSender &sender)
{
    // Only the private-message delete notice is handled here. Every other notice type opens its
    // link through OpenMessageLink.
    if (type == bntImgDelPMsg)
        deleteMessage(sender.Value);
    else
        OpenMessageLink(m_context, type, sender.Value);
}

void TfrmPrivateMessage::deleteMessage(const QString &messageId)
{
    TDeleteOccasionallyRequest request;
    request.ui_id = m_context.DataModule.OwnUserId();
    request.oi_id = messageId;
    RunCall<TDeleteOccasionallyRequest, TDeleteOccasionallyResponse>(
        this, std::move(request), &DeleteOccasionally,
        [this, messageId](const TDeleteOccasionallyRequest &, TDeleteOccasionallyResponse &response) {
            // Runs whatever the status, before the hint is shown.
            RestoreAction(qobject_cast<TBlogA *>(sbxMsg->FindItem(messageId)), kMoreButton);
            if (response.status == kStatusNoAnswer) {
                ShowErrorHint(this, hkFailure, kNoAnswerText);
            } else if (response.status == kStatusFailure) {
                ShowErrorHint(this, hkFailure, u"删除私信失败"_s);
            } else {
                ShowErrorHint(this, hkSuccess, u"删除私信成功"_s);
                // The view leaves the list only when the service deleted the message.
                sbxMsg->RemoveItemsByID({messageId});
            }
        });
}

// ---- window ---------------------------------------------------------------------------

void TfrmPrivateMessage::showEvent(QShowEvent *event)
{
    // Listed with the boss-key windows while shown, and taken off again on close.
    m_context.DataModule.AddBossKeyWindow(this);
    TfrmKwoBase::showEvent(event);
}

void TfrmPrivateMessage::closeEvent(QCloseEvent *event)
{
    m_context.DataModule.RemoveBossKeyWindow(this);
    // Accepting lets the close go on, and WA_DeleteOnClose then destroys the window.
    event->accept();
}

// ---- registry and delivery ------------------------------------------------------------

TfrmPrivateMessage *FindPrivateMessage(const QString &otherId)
{
    // Returns the first live window for that user. as_const avoids detaching the shared list.
    for (const TPrivateMessageInfo &entry : std::as_const(registry())) {
        if (entry.OtherId == otherId && entry.Window)
            return entry.Window;
    }
    return nullptr;
}

TfrmPrivateMessage *OpenPrivateMessage(const TClientContext &context, const TPrivateMessageVO &vo)
{
    // The unread mark is cleared even when an existing window is only raised.
    context.DataModule.RemoveUnreadPmUser(vo.ui_id);
    if (TfrmPrivateMessage *existing = FindPrivateMessage(vo.ui_id)) {
        // showNormal first, so a minimized window comes back before it is raised and activated.
        existing->showNormal();
        existing->raise();
        existing->activateWindow();
        return existing;
    }
    const TfrmPrivateMessage *previous = registry().isEmpty() ? nullptr : registry().last().Window.data();
    auto *window = new TfrmPrivateMessage(context, vo.ui_id, vo.ui_nickname);
    placeNewWindow(*window, previous);
    // The conversation request starts before show, and its answer fills the list later.
    window->LoadConversation();
    window->show();
    return window;
}

// Returns -1 when the message is dropped, 0 when an open window took it, or the sender's id when
// no window shows that user; a sender "12345" without a window gives 12345.
qint64 DeliverPrivateMessage(const QString &body)
{
    auto message = std::make_unique<TSendMessageData>();
    try {
        DecodeMessage(body, *message);
    } catch (const ServiceError &error) {
        qCWarning(lcWindows) << "pushed private message dropped:" << error.what();
        return -1;
    }
    bool isNumber = false;
    const qint64 sender = message->ui_id.toLongLong(&isNumber);
    // Only a positive numeric sender is accepted, so a returned id can never be read as 0 or -1.
    if (!isNumber || sender <= 0)
        return -1;
    TfrmPrivateMessage *window = FindPrivateMessage(message->ui_id);
    if (!window)
        return sender;
    window->AddNewest(std::move(message));
    return 0;
}

void InstallPrivateMessageLinks(const TClientContext &context)
{
    // The link keeps its own copy of the context, and each call opens or raises the window for
    // userId.
    MainWindowLinks().OpenPrivateMessage = [context](const QString &userId, const QString &nickname) {
        TPrivateMessageVO vo;
        vo.ui_id = userId;
        vo.ui_nickname = nickname;
        vo.viewer_id = context.DataModule.OwnUserId();
        OpenPrivateMessage(context, vo);
    };
}

} // namespace velmor
