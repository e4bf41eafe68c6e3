#pragma once
// The composer: the one small window in which the user writes a message, a comment, a
// forward, a note to the programme on air or a chat-room line, with emoticons, one picture
// and one voice file. One composer exists per purpose key; opening a key again brings its
// window back.

#include "ClientContext.h"
#include "uComposerKit.h"
#include "uKwoBaseFrm.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class TPicPanelBig;

namespace velmor {

class TBaseRequest;
class TBaseResponse;
class TImage;
class TKwoRichEdit;
class TSendCommentRequest;
class TSendPieceRequest;
class TSendWeiboForwardRequest;

// Purpose keys; the prefixed ones are followed by a message id, a nickname or a channel id.
inline const QString kComposerNote = QStringLiteral("-100");
inline const QString kComposerChatRoom = QStringLiteral("-101");
inline const QString kComposerNewMessage = QStringLiteral("-102");
inline const QString kComposerComment = QStringLiteral("-103_");
inline const QString kComposerForward = QStringLiteral("-104_");
inline const QString kComposerMention = QStringLiteral("-105_");
inline const QString kComposerTalkTo = QStringLiteral("-106");
inline const QString kComposerTopic = QStringLiteral("-107");

enum TSendMode { smMessage = 0, smComment = 1, smForward = 2, smNote = 3, smChatRoom = 4 };

// The voice length sent with a message: whole seconds, nothing when it cannot be measured.
QString VoiceSeconds(const QString &voiceFile);
// The text shown after sending in `mode`, for an answer's status and error code.
QString SendResultText(int mode, const QString &status, const QString &error);

class TfrmSendBlog : public TfrmKwoBase
{
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 185;
    static constexpr int kMaxLength = kComposerMaxBytes;
    static constexpr int kEditorMaxChars = 300;
    static constexpr qint64 kPictureLimit = velmor::kPictureLimit;
    static constexpr qint64 kVoiceLimit = velmor::kVoiceLimit;
    static constexpr int kCascadeX = 20;
    static constexpr int kCascadeY = 24;
    static constexpr int kQuoteWidth = 280;
    inline static const QString kNoKey = QStringLiteral("unknow");

    TfrmSendBlog(const TClientContext &context, const QString &purposeKey);
    ~TfrmSendBlog() override;

    QString PurposeKey() const { return m_purposeKey; }
    int SendMode = smMessage;
    std::unique_ptr<TBaseRequest> PreparedRequest;
    QString CurrentKey = kNoKey;

    // Designed controls.
    TImage *imgBack = nullptr;
    QLabel *lblTopName = nullptr;
    TImage *imgMin = nullptr;
    TImage *imgClose = nullptr;
    TKwoRichEdit *RxRichEdit1 = nullptr;
    TImage *imgExpre = nullptr;
    TImage *imgPD = nullptr;
    TImage *imgTD = nullptr;
    TImage *imgPic = nullptr;
    TImage *imgMusic = nullptr;
    QLabel *lblWordCount = nullptr;
    TImage *imgSend = nullptr;
    TPicPanelBig *pnlAttachments = nullptr;
    QWidget *pnlLoading = nullptr;
    TImage *imgE2Back = nullptr;
    QWidget *pnlError = nullptr;
    TImage *imgErrorPic = nullptr;
    QLabel *lblErrorText = nullptr;
    TImage *imgEBack = nullptr;

    void ResetComposer();
    void SetupNewMessage();
    void SetupTopic(const QString &channelName);
    void SetupMention(const QString &nickname);
    void SetupComment(std::unique_ptr<TSendCommentRequest> request);
    void SetupForward(std::unique_ptr<TSendWeiboForwardRequest> request);
    void SetupNote(std::unique_ptr<TSendPieceRequest> request);
    void SetupChatRoom();
    void SetupTalkTo(const QString &nickname);

    // 140 minus the byte length of the text with codes.
    int RemainingLength() const;
    bool CanSend() const;
    // False (and a message box) for a file over the limit; a missing file is ignored.
    bool AttachPicture(const QString &file);
    bool AttachVoice(const QString &file);
    QString AttachedFile(int kind) const;

    void imgSendClick();
    void imgE2BackClick();
    void imgEBackClick();
    void imgExpreClick();
    void imgPDClick();
    void imgTDClick();
    void imgPicClick();
    void imgMusicClick();

    bool SendingShown() const;
    bool ResultShown() const;
    bool ResultIsSuccess() const { return m_resultSuccess; }
    QString ResultText() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUi();
    void attachButtons();
    void setTitle(const QString &caption, const QString &topName);
    void setQuotedTitle(const QString &caption, const QString &quoted);
    void startText(const QString &text);
    template <class Request>
    void setupReply(const QString &caption, std::unique_ptr<Request> request, int mode);
    void showButtons(bool emoticons, bool topic, bool mention, bool picture, bool voice);
    void placeMediaButtons(bool pictureFirst);
    void endSetup(int mode);
    void updateCounter();
    void updateSendButton();
    void insertPlaceholder(const QString &text, int selectFrom, int selectLength);
    void startSending();
    void showResult(const TBaseResponse &response);

    const TClientContext m_context;
    std::unique_ptr<TAttachments> m_attachments;
    QString m_purposeKey;
    bool m_resultSuccess = false;
};

// The composer registered under `key`, or nothing.
TfrmSendBlog *FindComposer(const QString &key);
// Finds or creates (registers and places) the composer of `key`; a new one works with
// `context`.
TfrmSendBlog *OpenComposer(const TClientContext &context, const QString &key);
// What every opener does: OpenComposer, ResetComposer, one set-up, shown at normal size.
TfrmSendBlog *OpenComposerWith(const TClientContext &context, const QString &key,
                               const std::function<void(TfrmSendBlog &)> &setup);
// Keys of the composers open now, oldest first.
QStringList ComposerKeys();

} // namespace velmor
