/*
 * Runs the composer window for new messages, topics, mentions, comments, forwards, notes and
 * chat-room messages. OpenComposerWith finds or creates the window for a key, resets it and runs
 * one Setup call. Each Setup call sets the title, starting text, visible buttons, SendMode and,
 * for comments, forwards and notes, a prepared request. A send is tagged with a fresh CurrentKey,
 * and showResult acts only on an answer carrying that key. Cancelling, closing or a new setup
 * aborts or forgets the key. A registry keeps one window per key and cascades new windows from the
 * last one opened.
 */
#include "uSendBlogFrm.h"

#include "ChannelProtocol.h"
#include "RunCall.h"
#include "WeiboProtocol.h"
#include "uComposerKit.h"
#include "uEmoticons.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoMsgBox.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicText.h"
#include "uKwoPublicWindow.h"
#include "uKwoRichEdit.h"
#include "uMp3Duration.h"
#include "uPicPanel.h"
#include "uPublicData.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTextCursor>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// The registry of open composers, in the order they were opened.
struct TSendBlogMessageInfo
{
    QString Key;
    // Window is a QPointer, so an entry whose window is gone reads as null and is skipped by
    // FindComposer and ComposerKeys.
    QPointer<TfrmSendBlog> Window;
};

QList<TSendBlogMessageInfo> &registry()
{
    // A function-local static, created on first use, holds the entries for the whole run.
    static QList<TSendBlogMessageInfo> entries;
    return entries;
}

const QString kClientSource = u"3"_s;  // "PC客户端"
const QString kTopicPlaceholder = u"#请在这里输入话题#"_s;
const QString kMentionPlaceholder = u"@请输入昵称"_s;

// Places of the buttons along the bottom row.
constexpr QPoint kTopicPlace(41, 155);
constexpr QPoint kMentionPlace(71, 155);
constexpr QPoint kPicturePlace(104, 155);
constexpr QPoint kVoicePlace(135, 155);
// Where a cascade that would leave the screen starts again.
constexpr QPoint kCornerPlace(24, 24);

// Error texts for codes "0" to "8" of each kind of sending.
using TErrorTexts = std::array<const char16_t *, 9>;
// Each table is indexed by the numeric error code in the answer. SendResultText gives codes
// outside 0..8 the unknown-error text.
constexpr TErrorTexts kMessageErrors = {
    u"用户ID不能为空", u"终端来源不能为空", u"消息内容不能为空", u"用户不存在", u"涉及信息敏感词，不允许发送",
    u"图片不能超过2M", u"音频不能超过5M", u"账户被锁定", u"语音文件转换错误"};
constexpr TErrorTexts kReplyErrors = {
    u"用户ID不能为空", u"终端来源不能为空", u"消息内容不能为空", u"关联消息不能为空", u"用户不存在",
    u"关联消息不存在", u"涉及信息敏感词，不允许发送", u"账户被锁定", u"未知错误"};
constexpr TErrorTexts kNoteErrors = {
    u"节目ID不能为空", u"用户ID不能为空", u"纸条内容部能为空", u"用户不存在", u"用户不存在",
    u"未知错误", u"未知错误", u"未知错误", u"未知错误"};

// The default case covers smMessage and any other mode.
QString successText(int mode)
{
    switch (mode) {
    case smComment: return u"评论发送成功!"_s;
    case smForward: return u"微博转发成功!"_s;
    case smNote: return u"小纸条发送成功!"_s;
    case smChatRoom: return u"聊天室消息发送成功!"_s;
    default: return u"语博发送成功!"_s;
    }
}

// Comments and forwards share one table and notes have their own. Every other mode, chat room
// included, uses the message table.
const TErrorTexts &errorTexts(int mode)
{
    if (mode == smComment || mode == smForward)
        return kReplyErrors;
    return mode == smNote ? kNoteErrors : kMessageErrors;
}

QWidget *newOverlay(QWidget *parent)
{
    auto *overlay = new QWidget(parent);
    // The overlay covers the editor and the bottom button row, so the loading and result panels
    // hide both while shown.
    overlay->setGeometry(1, 39, 398, 145);
    overlay->setAutoFillBackground(true);
    QPalette palette = overlay->palette();
    palette.setColor(QPalette::Window, Qt::white);
    overlay->setPalette(palette);
    overlay->hide();
    return overlay;
}

void showInFront(QWidget *widget)
{
    widget->show();
    widget->raise();
}

// Sends a request prepared by the opener, with the editor's text, under `key`.
template <class Request, class Response, class Operation>
void postPrepared(TfrmSendBlog &window, const QString &text, Operation operation,
                  const std::function<void(const TBaseResponse &)> &answer)
{
    // dynamic_cast gives null when no request was prepared or its type does not match SendMode;
    // then nothing is sent.
    auto *prepared = dynamic_cast<Request *>(window.PreparedRequest.get());
    if (!prepared)
        return;
    // Only content and RequestID are filled here; every other field comes from the opener. This
    // content overwrites the quoted text that setupReply read for the title.
    prepared->content = text;
    prepared->RequestID = window.CurrentKey;
    // answer is copied into the lambda so it outlives this call.
    RunCall<Request, Response>(&window, *prepared, operation,
                               [answer](const Request &, Response &response) { answer(response); });
}

} // namespace

QString VoiceSeconds(const QString &voiceFile)
{
    if (voiceFile.isEmpty())
        return {};
    const std::optional<double> seconds = GetMp3Duration(voiceFile);
    // The duration is truncated to whole seconds, so 12.9 seconds gives "12". An empty file name
    // or an unreadable duration gives an empty string.
    return seconds ? QString::number(qint64(std::trunc(*seconds))) : QString();
}

QString SendResultText(int mode, const QString &status, const QString &error)
{
    // A missing answer is checked first; after that, any status other than failure counts as
    // success.
    if (status == kStatusNoAnswer)
        return u"网络连接超时"_s;
    if (status != kStatusFailure)
        return successText(mode);
    // "-1" has its own text in every mode and is handled before the table lookup.
    if (error == u"-1"_s)
        return u"服务器内部错误"_s;
    bool isNumber = false;
    const int code = error.toInt(&isNumber);
    const TErrorTexts &texts = errorTexts(mode);
    // For example, code "5" on a comment gives kReplyErrors[5], while "9", "-2" or a non-number
    // give the unknown-error text.
    if (!isNumber || code < 0 || code >= int(texts.size()))
        return u"未知错误"_s;
    return QString::fromUtf16(texts[code]);
}

TfrmSendBlog::TfrmSendBlog(const TClientContext &context, const QString &purposeKey)
    : m_context(context)
    , m_purposeKey(purposeKey)
{
    // The window is deleted when closed, and its destructor then removes its registry entry.
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi();
    attachButtons();
    // Registry order is opening order; OpenComposer cascades new windows from the last live entry.
    registry().append({purposeKey, this});
}

TfrmSendBlog::~TfrmSendBlog()
{
    // This also drops entries whose windows are already gone.
    registry().removeIf([this](const TSendBlogMessageInfo &entry) { return entry.Window == this || !entry.Window; });
}

void TfrmSendBlog::setupUi()
{
    resize(kWidth, kHeight);
    imgBack = new TImage(this);
    imgBack->setGeometry(0, 0, kWidth, kHeight);
    LoadResImage(*imgBack, u"bg_sendblog"_s);
    // The window's outline is cut from the background picture.
    SetFormShape(imgBack->picture());

    lblTopName = new QLabel(this);
    lblTopName->setGeometry(4, 12, 360, 16);
    imgMin = NewComposerButton(this, QPoint(367, 3), QSize(12, 12), u"min_"_s);
    imgClose = NewComposerButton(this, QPoint(384, 3), QSize(12, 12), u"close_"_s);

    RxRichEdit1 = new TKwoRichEdit(this);
    RxRichEdit1->setGeometry(4, 46, 390, 99);
    RxRichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // This caps characters, with an emoticon counting as one. The count shown in lblWordCount
    // comes from RemainingBytes and is checked separately by CanSend.
    RxRichEdit1->setMaxLength(kEditorMaxChars);

    const QSize icon(24, 22);
    imgExpre = NewComposerButton(this, QPoint(9, 155), icon, u"bt_bq"_s);
    imgPD = NewComposerButton(this, kTopicPlace, icon, u"bt_pd"_s);
    imgTD = NewComposerButton(this, kMentionPlace, icon, u"bt_td"_s);
    imgPic = NewComposerButton(this, kPicturePlace, icon, u"bt_pic"_s);
    imgMusic = NewComposerButton(this, kVoicePlace, icon, u"bt_yy"_s);

    lblWordCount = new QLabel(QString::number(kMaxLength), this);
    lblWordCount->setGeometry(268, 161, 48, 18);
    SetCounterFont(lblWordCount);
    imgSend = NewComposerButton(this, QPoint(321, 154), QSize(60, 27), u"bt_fs"_s);

    pnlAttachments = new TPicPanelBig(this);
    pnlAttachments->setGeometry(2, 110, 396, 40);
    pnlAttachments->hide();
    // TAttachments handles the strip and the picture and voice buttons, and is given
    // updateSendButton as its callback.
    m_attachments = std::make_unique<TAttachments>(this, pnlAttachments, imgPic, imgMusic, [this] { updateSendButton(); });

    pnlLoading = newOverlay(this);
    auto *loadingPicture = new TImage(pnlLoading);
    loadingPicture->setGeometry(130, 50, 20, 20);
    LoadResImage(*loadingPicture, u"loading"_s);
    auto *loadingText = new QLabel(u"正在发送..."_s, pnlLoading);
    loadingText->setGeometry(156, 52, 120, 16);
    imgE2Back = NewComposerButton(pnlLoading, QPoint(169, 95), QSize(60, 27), u"bt_dlzqx"_s);

    pnlError = newOverlay(this);
    imgErrorPic = new TImage(pnlError);
    imgErrorPic->setGeometry(60, 40, 32, 32);
    lblErrorText = new QLabel(pnlError);
    lblErrorText->setGeometry(100, 48, 290, 16);
    imgEBack = NewComposerButton(pnlError, QPoint(169, 95), QSize(60, 27), u"ok_"_s);
}

void TfrmSendBlog::attachButtons()
{
    AttachImgMouseEvent(imgBack, imfMouseMove, 0, {});
    // Through eventFilter, a mouse press on the background or the title label starts a window
    // drag.
    imgBack->installEventFilter(this);
    lblTopName->installEventFilter(this);
    imgMin->OnClick = [this](TImage *) { showMinimized(); };
    imgClose->OnClick = [this](TImage *) { close(); };
    imgExpre->OnClick = [this](TImage *) { imgExpreClick(); };
    imgPD->OnClick = [this](TImage *) { imgPDClick(); };
    imgTD->OnClick = [this](TImage *) { imgTDClick(); };
    imgPic->OnClick = [this](TImage *) { imgPicClick(); };
    imgMusic->OnClick = [this](TImage *) { imgMusicClick(); };
    imgSend->OnClick = [this](TImage *) { imgSendClick(); };
    imgE2Back->OnClick = [this](TImage *) { imgE2BackClick(); };
    imgEBack->OnClick = [this](TImage *) { imgEBackClick(); };
    // Every text change refreshes both the counter and the Send button.
    connect(RxRichEdit1, &QTextEdit::textChanged, this, &TfrmSendBlog::updateCounter);
}

bool TfrmSendBlog::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == imgBack || watched == lblTopName) && event->type() == QEvent::MouseButtonPress)
        DragWindow(this);
    return TfrmKwoBase::eventFilter(watched, event);
}

// ---- set-up ---------------------------------------------------------------------------

void TfrmSendBlog::ResetComposer()
{
    // Returns the window to the plain new-message state: empty editor, no attachments or prepared
    // request, media buttons back in their usual places and all five buttons shown.
    // OpenComposerWith runs this before each Setup call, and closeEvent runs it too.
    RxRichEdit1->ClearContent();
    m_attachments->Clear();
    SendMode = smMessage;
    PreparedRequest.reset();
    imgPic->move(kPicturePlace);
    imgMusic->move(kVoicePlace);
    showButtons(true, true, true, true, true);
    updateSendButton();
}

void TfrmSendBlog::setTitle(const QString &caption, const QString &topName)
{
    setWindowTitle(caption);
    lblTopName->setText(topName);
    lblTopName->setToolTip({});
}

void TfrmSendBlog::setQuotedTitle(const QString &caption, const QString &quoted)
{
    QString flat = quoted;
    // Line breaks are flattened so the title stays on one line. The title is elided to
    // kQuoteWidth, and the tooltip holds the full text wrapped to that width.
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const QFontMetrics metrics(lblTopName->font());
    const QString title = caption + ElideText(flat, metrics, kQuoteWidth);
    setTitle(title, title);
    lblTopName->setToolTip(PlainToolTip(WrapText(flat, metrics, kQuoteWidth)));
}

void TfrmSendBlog::startText(const QString &text)
{
    // The text goes in at the caret; after ResetComposer the editor is empty, so it becomes the
    // start of the text.
    RxRichEdit1->insertPlainText(text);
}

void TfrmSendBlog::showButtons(bool emoticons, bool topic, bool mention, bool picture, bool voice)
{
    imgExpre->setVisible(emoticons);
    imgPD->setVisible(topic);
    imgTD->setVisible(mention);
    imgPic->setVisible(picture);
    imgMusic->setVisible(voice);
}

void TfrmSendBlog::placeMediaButtons(bool pictureFirst)
{
    // The media buttons move into the topic and mention places, which this layout hides. When
    // pictureFirst is false the two swap places.
    imgPic->move(pictureFirst ? kTopicPlace : kMentionPlace);
    imgMusic->move(pictureFirst ? kMentionPlace : kTopicPlace);
    showButtons(true, false, false, true, true);
}

void TfrmSendBlog::endSetup(int mode)
{
    // Every Setup call ends here. Clearing CurrentKey makes showResult ignore any answer to an
    // earlier send; the caret goes to the end and the counter is refreshed.
    SendMode = mode;
    pnlLoading->hide();
    pnlError->hide();
    CurrentKey = kNoKey;
    RxRichEdit1->moveCursor(QTextCursor::End);
    updateCounter();
}

void TfrmSendBlog::SetupNewMessage()
{
    setTitle(u"发送语博"_s, u"Velmor"_s);
    endSetup(smMessage);
}

void TfrmSendBlog::SetupTopic(const QString &channelName)
{
    // For example, channel "News" gives the starting text "#News# " and adds the same topic to
    // both titles.
    const QString topic = u"#"_s + channelName + u"# "_s;
    setTitle(u"发送语博 "_s + topic, u"Velmor "_s + topic);
    startText(topic);
    endSetup(smMessage);
}

void TfrmSendBlog::SetupMention(const QString &nickname)
{
    setTitle(u"@"_s + nickname, u"@"_s + nickname);
    startText(u"@"_s + nickname + u" "_s);
    endSetup(smMessage);
}

// Comments and forwards: the request carries the quoted text in `content` and the text
// the editor starts with in `Context1`.
template <class Request>
void TfrmSendBlog::setupReply(const QString &caption, std::unique_ptr<Request> request, int mode)
{
    // The title is taken from request->content before the request moves into PreparedRequest;
    // postPrepared later replaces content with the editor's text.
    setQuotedTitle(caption, request->content);
    startText(request->Context1);
    showButtons(true, true, true, false, false);
    PreparedRequest = std::move(request);
    endSetup(mode);
}

void TfrmSendBlog::SetupComment(std::unique_ptr<TSendCommentRequest> request)
{
    setupReply(u"评论 "_s, std::move(request), smComment);
}

void TfrmSendBlog::SetupForward(std::unique_ptr<TSendWeiboForwardRequest> request)
{
    setupReply(u"转播 "_s, std::move(request), smForward);
}

void TfrmSendBlog::SetupNote(std::unique_ptr<TSendPieceRequest> request)
{
    setTitle(u"发送小纸条"_s, u"发送小纸条"_s);
    showButtons(true, false, false, false, false);
    PreparedRequest = std::move(request);
    endSetup(smNote);
}

void TfrmSendBlog::SetupChatRoom()
{
    setTitle(u"发送聊天室信息"_s, u"发送聊天室信息"_s);
    placeMediaButtons(true);
    endSetup(smChatRoom);
}

void TfrmSendBlog::SetupTalkTo(const QString &nickname)
{
    const QString title = u"对%1说:"_s.arg(nickname);
    setTitle(title, title);
    startText(title);
    placeMediaButtons(false);
    endSetup(smChatRoom);
}

// ---- editing --------------------------------------------------------------------------

int TfrmSendBlog::RemainingLength() const
{
    return RemainingBytes(*RxRichEdit1);
}

bool TfrmSendBlog::CanSend() const
{
    // Sending needs some text (emoticons count, as their codes) and a remaining count of zero or
    // more; attachments alone are not enough.
    return !RichEditToText(*RxRichEdit1).isEmpty() && RemainingLength() >= 0;
}

void TfrmSendBlog::updateCounter()
{
    ShowRemaining(lblWordCount, RemainingLength());
    updateSendButton();
}

void TfrmSendBlog::updateSendButton()
{
    SetButtonUsable(imgSend, u"bt_fs"_s, CanSend());
}

void TfrmSendBlog::insertPlaceholder(const QString &text, int selectFrom, int selectLength)
{
    QTextCursor cursor = RxRichEdit1->textCursor();
    const int start = cursor.position();
    cursor.insertText(text);
    // Part of the inserted placeholder is selected so typing replaces it. For the topic
    // placeholder, 1 and 8 pick the eight characters between the two '#'; for the mention
    // placeholder, 1 and 5 pick the five after '@'.
    cursor.setPosition(start + selectFrom);
    cursor.setPosition(start + selectFrom + selectLength, QTextCursor::KeepAnchor);
    RxRichEdit1->setTextCursor(cursor);
    RxRichEdit1->setFocus();
}

void TfrmSendBlog::imgPDClick()
{
    insertPlaceholder(kTopicPlaceholder, 1, 8);
}

void TfrmSendBlog::imgTDClick()
{
    insertPlaceholder(kMentionPlaceholder, 1, 5);
}

void TfrmSendBlog::imgExpreClick()
{
    PickEmoticon(this, RxRichEdit1, m_context.DataModule);
}

// ---- attachments ----------------------------------------------------------------------

QString TfrmSendBlog::AttachedFile(int kind) const
{
    return m_attachments->File(kind);
}

bool TfrmSendBlog::AttachPicture(const QString &file)
{
    return m_attachments->Attach(akPicture, file);
}

bool TfrmSendBlog::AttachVoice(const QString &file)
{
    return m_attachments->Attach(akVoice, file);
}

void TfrmSendBlog::imgPicClick()
{
    m_attachments->Choose(akPicture);
}

void TfrmSendBlog::imgMusicClick()
{
    m_attachments->Choose(akVoice);
}

// ---- sending --------------------------------------------------------------------------

void TfrmSendBlog::imgSendClick()
{
    if (!CanSend())
        return;
    // Each send gets a fresh key, and showResult ignores answers under any other key.
    CurrentKey = NewGuidName();
    pnlError->hide();
    showInFront(pnlLoading);
    startSending();
}

void TfrmSendBlog::startSending()
{
    const QString text = RichEditToText(*RxRichEdit1);
    const auto answer = [this](const TBaseResponse &response) { showResult(response); };
    switch (SendMode) {
    case smComment:
        return postPrepared<TSendCommentRequest, TSendCommentResponse>(*this, text, &SendComment, answer);
    case smForward:
        return postPrepared<TSendWeiboForwardRequest, TSendWeiboForwardResponse>(*this, text, &SendWeiboForward, answer);
    case smNote:
        return postPrepared<TSendPieceRequest, TSendPieceResponse>(*this, text, &SendPiece, answer);
    default:
        break;
    }
    TSendWeiboMessageRequest request;
    request.RequestID = CurrentKey;
    request.ui_id = m_context.DataModule.OwnUserId();
    request.content = text;
    request.flag = kClientSource;
    request.image = AttachedFile(akPicture);
    request.voice = AttachedFile(akVoice);
    // Chat-room messages differ only in the path they are sent to.
    const QString path = SendMode == smChatRoom ? kMessageSendChatPath : kMessageSendPath;
    RunCall<TSendWeiboMessageRequest, TSendWeiboMessageResponse>(
        this, std::move(request),
        [path](const TSendWeiboMessageRequest &rq, TSendWeiboMessageResponse &rs, QString &out) {
            // The duration is computed on a copy when the operation runs, since the request it
            // receives is const.
            TSendWeiboMessageRequest sent = rq;
            sent.duration = VoiceSeconds(rq.voice);
            SendWeiboMessage(sent, rs, path, out);
        },
        [answer](const TSendWeiboMessageRequest &, TSendWeiboMessageResponse &rs) { answer(rs); });
}

void TfrmSendBlog::showResult(const TBaseResponse &response)
{
    if (response.RequestID != CurrentKey)
        return;  // cancelled, or the window was set up again since
    // This success test matches SendResultText: anything but a missing answer or a failure.
    m_resultSuccess = response.status != kStatusNoAnswer && response.status != kStatusFailure;
    LoadResImage(*imgErrorPic, m_resultSuccess ? u"bg_cw2"_s : u"bg_cw1"_s);
    imgErrorPic->setTag(m_resultSuccess ? 1 : 0);
    lblErrorText->setText(SendResultText(SendMode, response.status, response.error));
    showInFront(pnlError);
    pnlLoading->hide();
    // A successful chat-room send closes the window at once; other successes wait for the OK
    // button.
    if (m_resultSuccess && SendMode == smChatRoom)
        close();
}

void TfrmSendBlog::imgEBackClick()
{
    // OK closes the window after a success; after a failure it only hides the result panel so the
    // user can edit and send again.
    if (m_resultSuccess)
        close();
    else
        pnlError->hide();
}

void TfrmSendBlog::imgE2BackClick()
{
    // The request is aborted under the current key, and the key is cleared so any late answer is
    // ignored.
    m_context.DataModule.AbortNetRequest(CurrentKey);
    pnlLoading->hide();
    CurrentKey = kNoKey;
}

bool TfrmSendBlog::SendingShown() const
{
    return pnlLoading->isVisible();
}

bool TfrmSendBlog::ResultShown() const
{
    return pnlError->isVisible();
}

QString TfrmSendBlog::ResultText() const
{
    return lblErrorText->text();
}

// ---- window ---------------------------------------------------------------------------

void TfrmSendBlog::showEvent(QShowEvent *event)
{
    m_context.DataModule.AddBossKeyWindow(this);
    TfrmKwoBase::showEvent(event);
}

void TfrmSendBlog::closeEvent(QCloseEvent *event)
{
    // Closing aborts any request in flight and resets the composer before the window accepts the
    // close.
    m_context.DataModule.AbortNetRequest(CurrentKey);
    CurrentKey = kNoKey;
    ResetComposer();
    m_context.DataModule.RemoveBossKeyWindow(this);
    event->accept();
}

void TfrmSendBlog::changeEvent(QEvent *event)
{
    // The window is raised whenever it becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        raise();
    TfrmKwoBase::changeEvent(event);
}

// ---- registry -------------------------------------------------------------------------

TfrmSendBlog *FindComposer(const QString &key)
{
    for (const TSendBlogMessageInfo &entry : std::as_const(registry())) {
        // Returns the first entry for the key whose window still exists.
        if (entry.Key == key && entry.Window)
            return entry.Window;
    }
    return nullptr;
}

QStringList ComposerKeys()
{
    QStringList keys;
    for (const TSendBlogMessageInfo &entry : std::as_const(registry())) {
        if (entry.Window)
            keys << entry.Key;
    }
    return keys;
}

namespace {

// Centred; with composers open, 20 right and 24 down from the last one opened, or at
// (24, 24) when that would cross the screen's right or bottom edge.
void placeNewComposer(TfrmSendBlog &window, const TfrmSendBlog *previous)
{
    const QRect screen = window.screen()->geometry();
    window.move(screen.center() - window.rect().center());
    if (!previous)
        return;
    // The cascaded place is the previous window's position plus the cascade step.
    const QPoint cascaded = previous->pos() + QPoint(TfrmSendBlog::kCascadeX, TfrmSendBlog::kCascadeY);
    // right() and bottom() are one less than the edge, hence the +1. On a screen 1920 wide,
    // right() is 1919, so a 400-wide window fits at x 1520 but not at 1521.
    const bool fits = cascaded.x() + window.width() <= screen.right() + 1
                      && cascaded.y() + window.height() <= screen.bottom() + 1;
    window.move(fits ? cascaded : kCornerPlace);
}

} // namespace

TfrmSendBlog *OpenComposer(const TClientContext &context, const QString &key)
{
    // An existing window for the key is only shown and returned; OpenComposerWith then resets it.
    if (TfrmSendBlog *existing = FindComposer(key)) {
        existing->show();
        return existing;
    }
    const QStringList open = ComposerKeys();
    // New windows cascade from the last open composer in registry order.
    const TfrmSendBlog *previous = open.isEmpty() ? nullptr : FindComposer(open.last());
    auto *window = new TfrmSendBlog(context, key);
    placeNewComposer(*window, previous);
    window->show();
    return window;
}

TfrmSendBlog *OpenComposerWith(const TClientContext &context, const QString &key,
                               const std::function<void(TfrmSendBlog &)> &setup)
{
    TfrmSendBlog *window = OpenComposer(context, key);
    // The reset comes before setup, so the setup callback works on a window in its default state.
    window->ResetComposer();
    setup(*window);
    // showNormal brings back a minimised window before it is raised and activated.
    window->showNormal();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace velmor
