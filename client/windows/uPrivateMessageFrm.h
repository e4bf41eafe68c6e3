#pragma once
// Private conversations: one window per other user with the messages (newest first, older
// pages as the user scrolls down), a composer with emoticons, a picture and a voice piece,
// and the delivery of pushed private messages to the open window of their sender.

#include "ClientContext.h"
#include "uBlogNotice.h"
#include "uKwoBaseFrm.h"

#include <QString>

#include <memory>

class QLabel;
class TBlogA;
class TPicPanelBig;

namespace velmor {

class TAttachments;
class TImage;
class TKwoRichEdit;
class TKwoScrollBox;
class TSendMessageData;

class TfrmPrivateMessage : public TfrmKwoBase
{
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 371;
    static constexpr int kEditorMaxChars = 300;
    static constexpr int kPageSize = 20;
    static constexpr int kCascadeX = 20;
    static constexpr int kCascadeY = 24;

    TfrmPrivateMessage(const TClientContext &context, const QString &otherId, const QString &nickname);
    ~TfrmPrivateMessage() override;

    QString OtherId() const { return m_otherId; }
    QString Nickname() const { return m_nickname; }
    QString GroupId() const { return m_groupId; }
    // Pages of the conversation loaded so far; 0 before the first answer.
    int LoadedPages() const { return m_pages; }
    bool AllLoaded() const { return m_allLoaded; }

    TImage *imgBack = nullptr;
    QLabel *lblTopDescription = nullptr;
    TImage *imgMin = nullptr;
    TImage *imgClose = nullptr;
    TKwoScrollBox *sbxMsg = nullptr;
    TPicPanelBig *pnlAttachments = nullptr;
    TKwoRichEdit *RxRichEdit1 = nullptr;
    TImage *imgExpre = nullptr;
    TImage *imgPic = nullptr;
    TImage *imgMusic = nullptr;
    QLabel *lblWordCount = nullptr;
    TImage *imgSend = nullptr;

    // Finds the conversation and loads its newest page.
    void LoadConversation();
    // The next older page, when the last one was full.
    void LoadOlder();
    // A message at the top of the list (pushed, or just sent).
    void AddNewest(std::unique_ptr<TSendMessageData> message);

    int RemainingLength() const;
    bool CanSend() const;
    bool AttachPicture(const QString &file);
    bool AttachVoice(const QString &file);
    QString AttachedFile(int kind) const;
    bool Sending() const { return m_sending; }

    void imgSendClick();
    void imgExpreClick();
    void imgPicClick();
    void imgMusicClick();
    void DoMessageNotice(TBlogNoticeType type, TBlogNoticeSender &sender);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUi();
    void attachButtons();
    void loadPage(int page);
    void showPage(int page, std::vector<std::unique_ptr<TSendMessageData>> messages);
    TBlogA *newView(std::unique_ptr<TSendMessageData> message);
    void updateCounter();
    void sent(const TBaseResponse &response, std::unique_ptr<TSendMessageData> message);
    void deleteMessage(const QString &messageId);

    const TClientContext m_context;
    std::unique_ptr<TAttachments> m_attachments;
    QString m_otherId;
    QString m_nickname;
    QString m_groupId;
    int m_pages = 0;
    bool m_loading = false;
    bool m_allLoaded = false;
    bool m_sending = false;
};

// Opens the conversation with vo.ui_id (or brings it to the front) and takes the sender out
// of the unread set.
TfrmPrivateMessage *OpenPrivateMessage(const TClientContext &context, const TPrivateMessageVO &vo);
// The open conversation with that user, or nothing.
TfrmPrivateMessage *FindPrivateMessage(const QString &otherId);
// A pushed private message: 0 when an open conversation took it, the sender's id when none
// is open, -1 when the body is not a private message (nothing was delivered).
qint64 DeliverPrivateMessage(const QString &body);
// Fills the OpenPrivateMessage window link.
void InstallPrivateMessageLinks(const TClientContext &context);

} // namespace velmor
