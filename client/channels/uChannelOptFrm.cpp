/*
 * Implements the window that creates a channel or edits one. Open installs a request and a
 * saved-handler, then fills the fields from the request. imgOkClick copies that request,
 * overwrites the name, description and picture from the form, and sends it through RunCall, with
 * m_sending blocking a second send. sendAnswered shows the outcome on the result panel and, on
 * success, hands a new TGetChannel to the handler. The window is one shared instance obtained
 * through ChannelOptForm, so each Open resets the state left from the previous use.
 */
#include "uChannelOptFrm.h"

#include "ChannelProtocol.h"
#include "KwoEdit.h"
#include "RunCall.h"
#include "VelmorFonts.h"
#include "uChannelForms.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoNetImage.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicText.h"
#include "uKwoRichEdit.h"
#include "uMainFrmParts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

const QString kPictureFilter = u"图片文件(jpg;png) (*.jpg *.jpeg *.png)"_s;
const QString kNoAnswerReason = u"服务器无响应或您的网络连接超时!"_s;
// These are resource-name prefixes of the send and remove buttons; a state digit is appended to
// them, as with the "1" in showBusy.
const QString kSendPrefix = u"bt_qd"_s;
const QString kRemovePrefix = u"bt_xx"_s;
const QColor kResultColour(128, 128, 128);
constexpr int kResultLineGap = 12;

// The send button while a send runs: the busy picture, no hover looks, no click.
void showBusy(TImage *button, bool busy)
{
    AttachImgMouseEvent(button, imfMouseMove | imfMouseDown | imfMouseUp, kImgButtonTag, busy ? QString() : kSendPrefix);
    LoadResImage(*button, busy ? u"loading"_s : kSendPrefix + u"1"_s);
    button->setEnabled(!busy);
}

} // namespace

TfrmChannelOpt::TfrmChannelOpt(const TClientContext &context) : m_context(context)
{
    setupUi();
    CentreOnScreen();
}

void TfrmChannelOpt::setupUi()
{
    setWindowTitle(u"创建频道"_s);
    // SkinChannelWindow builds the background, minimise and close images for a 400 by 207 window,
    // and their pointers are copied into the public fields.
    const TChannelSkin skin = SkinChannelWindow(this, u"bg_channelopt"_s, QSize(400, 207));
    imgBack = skin.imgBack;
    imgMin = skin.imgMin;
    imgClose = skin.imgClose;
    lblHead = new QLabel(u"创建频道"_s, this);
    lblHead->move(7, 13);
    lblHead->setAttribute(Qt::WA_TransparentForMouseEvents);
    netImgChannelPic = new TKwoNetImage(this);
    netImgChannelPic->setGeometry(13, 50, 103, 110);
    netImgChannelPic->setStretch(true);
    // The remove button sits on the picture's corner and stays hidden until a file is chosen.
    imgX = NewChannelImageButton(this, QPoint(94, 52), kRemovePrefix);
    imgX->OnClick = [this](TImage *) { RemovePicture(); };
    imgX->hide();
    edtChannelname = new TKwoEdit(this);
    edtChannelname->setGeometry(132, 61, 247, 18);
    edtChannelname->setFrame(false);
    edtChannelname->setMaxLength(kNameMax);
    edtChannelname->setHintStr(kNamePrompt);
    edtDescription = new TKwoRichEdit(this);
    edtDescription->setGeometry(131, 98, 249, 56);
    edtDescription->setHintStr(kDescriptionPrompt);
    for (QWidget *field : std::initializer_list<QWidget *>{edtChannelname, edtDescription})
        field->setStyleSheet(u"background: white"_s);
    // Every text change is checked against the description's byte limit in limitDescription.
    connect(edtDescription, &QTextEdit::textChanged, this, &TfrmChannelOpt::limitDescription);
    imgUploadPic = NewChannelImageButton(this, QPoint(14, 176), u"bt_sctp"_s);
    // Cancelling the dialog returns an empty path, which changes nothing.
    imgUploadPic->OnClick = [this](TImage *) {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), kPictureFilter);
        if (!path.isEmpty())
            ChoosePicture(path);
    };
    imgOk = NewChannelImageButton(this, QPoint(326, 176), kSendPrefix);
    imgOk->OnClick = [this](TImage *) { imgOkClick(); };
    setupResultPanel();
}

// The result panel: its picture, the text painted on it and its close button.
void TfrmChannelOpt::setupResultPanel()
{
    pnlShow = new QWidget(this);
    imgSHowBack = new TImage(pnlShow);
    LoadResImage(*imgSHowBack, u"bg_result"_s);
    // Falls back to 293 by 85 when the resource picture has no size, so the panel still gets a
    // geometry; the panel is centred horizontally at y 64.
    const QSize size = imgSHowBack->pictureSize().isEmpty() ? QSize(293, 85) : imgSHowBack->pictureSize();
    imgSHowBack->resize(size);
    pnlShow->setGeometry((width() - size.width()) / 2, 64, size.width(), size.height());
    const QRect drawArea(24, 32, 233, 41);
    // The result text wraps within the 233-pixel draw area, with kResultLineGap between lines.
    imgDraw = new TWrappedLabel(pnlShow, drawArea, drawArea.width(), kResultLineGap);
    SetLabelColour(imgDraw, kResultColour);
    imgDraw->setFont(QFont(SongTi(), 9));
    imgXX = NewChannelImageButton(pnlShow, QPoint(262, 9), kRemovePrefix);
    imgXX->OnClick = [this](TImage *) { imgXXClick(); };
    pnlShow->hide();
}

// A request with a channel id edits; a request without one, or no request yet, creates.
bool TfrmChannelOpt::EditMode() const
{
    return m_request && !m_request->ci_id.isEmpty();
}

// Resets the shared window for a new use. Clearing m_finished stops the result panel's close from
// closing the window, and the new request and handler replace the old ones.
void TfrmChannelOpt::Open(std::unique_ptr<TCreateChannelRequest> request, TChannelSavedEvent handler)
{
    m_finished = false;
    m_request = std::move(request);
    m_handler = std::move(handler);
    // A picture chosen for another channel (or an abandoned form) never rides along.
    RemovePicture();
    pnlShow->hide();
    const QString head = EditMode() ? u"编辑频道"_s : u"创建频道"_s;
    lblHead->setText(head);
    lblHead->adjustSize();
    setWindowTitle(head);
    edtChannelname->ShowPrompt();
    edtDescription->setHintStr(kDescriptionPrompt);
    // Fields are filled only from non-empty request values; an empty name leaves the prompt that
    // ShowPrompt set.
    if (!m_request->name.isEmpty()) {
        edtChannelname->SetInputLook(true);
        edtChannelname->setText(m_request->name);
    }
    if (!m_request->description.isEmpty()) {
        edtDescription->ClearContent();
        edtDescription->setPlainText(m_request->description);
    }
    if (!m_request->image.isEmpty())
        netImgChannelPic->LoadUrl(m_request->image);
    ShowChannelWindow(*this, m_context.DataModule);
}

// A path that is not an existing file is ignored. A file that does not load as an image is still
// kept as the chosen file; only the preview stays unchanged.
void TfrmChannelOpt::ChoosePicture(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    m_chosenFile = path;
    QImage picture(path);
    if (!picture.isNull())
        netImgChannelPic->setPicture(picture);
    imgX->show();
    imgX->raise();
}

void TfrmChannelOpt::RemovePicture()
{
    m_chosenFile.clear();
    netImgChannelPic->showResPicture(u"nochannel"_s);
    imgX->hide();
}

void TfrmChannelOpt::imgOkClick()
{
    // Ignored while a send is pending, or before Open has supplied a request.
    if (m_sending || !m_request)
        return;
    const QString name = edtChannelname->text();
    // A name that is blank or still equals the prompt text is rejected before anything is sent.
    if (name.trimmed().isEmpty() || name == kNamePrompt) {
        showResult(u"频道名称不能为空!"_s);
        return;
    }
    // The stored request is copied, so a failed send leaves m_request unchanged and a resend
    // starts again from the same id, owner and tag.
    TCreateChannelRequest request = *m_request;
    request.name = name;
    const QString description = RichEditToText(*edtDescription);
    request.description = description == kDescriptionPrompt ? QString() : description;
    // An edit without a new picture sends none: the channel keeps its picture.
    request.image = m_chosenFile;
    m_sending = true;
    showBusy(imgOk, true);
    RunCall<TCreateChannelRequest, TCreateChannelResponse>(
        this, std::move(request),
        [](const TCreateChannelRequest &rq, TCreateChannelResponse &rs, QString &text) { CreateChannel(rq, rs, text); },
        [this](const TCreateChannelRequest &, TCreateChannelResponse &rs) { sendAnswered(rs); });
}

// Builds the failure text from the mode's prefix and a reason looked up by response.error. Status
// kStatusNoAnswer, or an error code not in the table, gives the no-answer reason; for example,
// error "2" on a create gives the create prefix plus the reason mapped to "2".
QString TfrmChannelOpt::failureText(const TCreateChannelResponse &response) const
{
    const QString prefix = EditMode() ? u"抱歉，修改频道失败!"_s : u"抱歉，创建频道失败!"_s;
    static const QHash<QString, QString> reasons{
        {u"0"_s, u"用户ID不能为空!"_s}, {u"1"_s, u"频道名称不能为空!"_s}, {u"2"_s, u"频道已经存在!"_s},
        {u"3"_s, u"频道不存在!"_s},     {u"4"_s, u"用户不存在!"_s},     {u"5"_s, u"无权限修改!"_s}};
    if (response.status == kStatusNoAnswer)
        return prefix + kNoAnswerReason;
    return prefix + reasons.value(response.error, kNoAnswerReason);
}

void TfrmChannelOpt::sendAnswered(const TCreateChannelResponse &response)
{
    // m_sending and the button are reset before the status is checked, so a failure allows an
    // immediate resend.
    m_sending = false;
    showBusy(imgOk, false);
    if (response.status == kStatusNoAnswer || response.status == kStatusFailure) {
        // The form keeps everything, the chosen picture too, for the resend.
        showResult(failureText(response));
        Q_EMIT SendAnswered(response.status);
        return;
    }
    const bool edit = EditMode();
    showResult(edit ? u"恭喜，频道修改成功!可在 \"频道-我的\" 中查看你对频道所做的修改哦!"_s
                    : u"恭喜，频道创建成功!可在 \"频道-我的\" 中查看你创建的频道哦!"_s);
    // m_finished makes the next close of the result panel close the window, and clearing the
    // chosen file keeps it from being sent again.
    m_finished = true;
    m_chosenFile.clear();
    if (m_handler) {
        auto channel = std::make_unique<TGetChannel>();
        // Only the TGetChannelInfo part of the new channel's info is assigned from response.data.
        // Edits report kind 2 and creates report 0.
        static_cast<TGetChannelInfo &>(channel->info) = response.data;
        m_handler(edit ? 2 : 0, std::move(channel));
    }
    Q_EMIT SendAnswered(response.status);
}

void TfrmChannelOpt::showResult(const QString &text)
{
    imgDraw->setText(text);
    pnlShow->show();
    pnlShow->raise();
}

QString TfrmChannelOpt::ResultText() const
{
    return pnlShow->isVisible() ? imgDraw->text() : QString();
}

// After a failure the panel only hides, and the form stays open for another try.
void TfrmChannelOpt::imgXXClick()
{
    pnlShow->hide();
    if (m_finished)
        close();
}

// Cuts the description to kDescriptionMaxBytes as GbkByteLength counts them; the prompt text is
// exempt. Signals are blocked while the text is replaced so the change does not re-enter this
// slot, and the cursor then moves to the end.
void TfrmChannelOpt::limitDescription()
{
    const QString text = edtDescription->toPlainText();
    if (text == kDescriptionPrompt || GbkByteLength(text) <= kDescriptionMaxBytes)
        return;
    const QSignalBlocker blocker(edtDescription);
    edtDescription->setPlainText(GbkLeft(text, kDescriptionMaxBytes));
    edtDescription->moveCursor(QTextCursor::End);
}

void TfrmChannelOpt::closeEvent(QCloseEvent *event)
{
    pnlShow->hide();
    CloseChannelWindow(*this, m_context.DataModule, event);
}

TfrmChannelOpt &ChannelOptForm(const TClientContext &context)
{
    return SingleForm<TfrmChannelOpt>(context);
}

void OpenChannelOpt(const TClientContext &context, std::unique_ptr<TCreateChannelRequest> request,
                    TChannelSavedEvent handler)
{
    ChannelOptForm(context).Open(std::move(request), std::move(handler));
}

} // namespace velmor
