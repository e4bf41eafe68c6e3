#pragma once
// The small window in which a user creates a channel or edits one of their own: a name, a
// description and an optional picture. The request it is opened on decides the mode: with
// a channel id it edits that channel.

#include "ClientContext.h"
#include "CreateChannelVo.h"
#include "GetChannelVo.h"
#include "uKwoBaseFrm.h"

#include <functional>
#include <memory>

class QLabel;

namespace velmor {

class TImage;
class TKwoEdit;
class TKwoNetImage;
class TKwoRichEdit;

// Called once per successful send with 0 (created) or 2 (edited) and the channel, which
// the receiver owns.
using TChannelSavedEvent = std::function<void(quint8 optKind, std::unique_ptr<TGetChannel> channel)>;

class TfrmChannelOpt : public TfrmKwoBase
{
    Q_OBJECT
public:
    static constexpr int kNameMax = 20;
    static constexpr int kDescriptionMaxBytes = 140;  // bytes of the system code page
    inline static const QString kNamePrompt = QStringLiteral(u"频道名称");
    inline static const QString kDescriptionPrompt = QStringLiteral(u"在这里写下您的频道介绍!");

    explicit TfrmChannelOpt(const TClientContext &context);

    void Open(std::unique_ptr<TCreateChannelRequest> request, TChannelSavedEvent handler);
    // The picture dialog's choice (tests call it in place of the dialog).
    void ChoosePicture(const QString &path);
    void RemovePicture();
    void imgOkClick();
    void imgXXClick();

    bool EditMode() const;
    QString ChosenPicture() const { return m_chosenFile; }
    // The text shown in the result panel, empty while it is hidden.
    QString ResultText() const;
    bool Sending() const { return m_sending; }

    TImage *imgBack = nullptr;
    TImage *imgMin = nullptr;
    TImage *imgClose = nullptr;
    QLabel *lblHead = nullptr;
    TKwoNetImage *netImgChannelPic = nullptr;
    TImage *imgX = nullptr;
    TKwoEdit *edtChannelname = nullptr;
    TKwoRichEdit *edtDescription = nullptr;
    TImage *imgUploadPic = nullptr;
    TImage *imgOk = nullptr;
    QWidget *pnlShow = nullptr;
    TImage *imgSHowBack = nullptr;
    QLabel *imgDraw = nullptr;
    TImage *imgXX = nullptr;

Q_SIGNALS:
    void SendAnswered(const QString &status);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setupUi();
    void setupResultPanel();
    void showResult(const QString &text);
    void sendAnswered(const TCreateChannelResponse &response);
    QString failureText(const TCreateChannelResponse &response) const;
    void limitDescription();

    const TClientContext m_context;
    std::unique_ptr<TCreateChannelRequest> m_request;
    TChannelSavedEvent m_handler;
    QString m_chosenFile;
    bool m_finished = false;
    bool m_sending = false;
};

// The one create-and-edit window, created on first use.
TfrmChannelOpt &ChannelOptForm(const TClientContext &context);
void OpenChannelOpt(const TClientContext &context, std::unique_ptr<TCreateChannelRequest> request,
                    TChannelSavedEvent handler);

} // namespace velmor
