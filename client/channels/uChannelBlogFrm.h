#pragma once
// The voice-blog window of one channel: its messages (list kind "109"), its name and
// message count, and a composer that writes into it. One window serves every channel:
// opening another channel replaces the content.

#include "ClientContext.h"
#include "GetChannelVo.h"
#include "KindCodes.h"
#include "uBlogNotice.h"
#include "uKwoBaseFrm.h"

class QLabel;
class TFeedLoader;

namespace velmor {

class TImage;
class TKwoScrollBoxNew;

class TfrmChannelBlog : public TfrmKwoBase
{
    Q_OBJECT
public:
    static constexpr int kInfoAttempts = 3;
    inline static const QString kKind = ListKind::kChannelMessages;

    explicit TfrmChannelBlog(const TClientContext &context);

    // Shows channelId: its info, its first page, and a visit in the channel's log.
    void OpenChannel(const QString &channelId);
    void RefreshChannelInfo();
    void imgSendBlogClick();
    void imgRefreshClick();

    QString ChannelID() const { return m_channelId; }
    QString ChannelName() const { return m_channelName; }
    QString MessageCount() const { return m_messageCount; }
    TBlogANoticeEvent OnBlogNotice;

    TImage *imgBack = nullptr;
    TImage *imgMin = nullptr;
    TImage *imgClose = nullptr;
    QLabel *lblChannelName = nullptr;
    TKwoScrollBoxNew *sbxMyInfo = nullptr;
    QLabel *lblMyInfoNullHint = nullptr;
    QLabel *pnlMyInfoLoad = nullptr;
    QLabel *pnlMyInfoLoadmore = nullptr;
    TImage *imgSendBlog = nullptr;
    TImage *imgRefresh = nullptr;
    TFeedLoader *FeedLoader = nullptr;

Q_SIGNALS:
    // After a channel-info answer was handled (also when it was for another channel).
    void ChannelInfoAnswered(const QString &channelId, const QString &status);

protected:
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUi();
    void channelInfoAnswered(const TGetChannelRequest &request, const TGetChannelResponse &response);

    const TClientContext m_context;
    QString m_channelId;
    QString m_channelName;
    QString m_messageCount;
};

// The one channel window, created on first use.
TfrmChannelBlog &ChannelBlogForm(const TClientContext &context);
// The channel window if it was created, else nothing.
TfrmChannelBlog *ExistingChannelBlogForm();
// Opens the channel window on channelId with the main window's channel notice handler.
void OpenChannelBlog(const TClientContext &context, const QString &channelId);

} // namespace velmor
