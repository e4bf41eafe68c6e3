#pragma once
// One user's profile as the logged-in viewer sees it: avatar, badges, region, counts, an
// introduction, and one paging list that shows by tab the user's messages, follows, fans
// and (on the own profile) collections. Another user can be followed or unfollowed,
// mentioned and written to. One window per shown user.

#include "ClientContext.h"
#include "KwoScrollBoxNew.h"
#include "uBlogNotice.h"
#include "uKwoBaseFrm.h"

#include <QPointer>

class QLabel;
class TFeedLoader;

namespace velmor {

class TImage;
class TKwoLabel;
class TKwoNetImage;
class TLinkmanPanel;
class TLoadUserInfoResponse;
class TUserInfoResponse;

class TfrmPersonalInfo : public TfrmKwoBase
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;

    TfrmPersonalInfo(const TClientContext &context, const QString &shownId, const QString &viewerId);
    ~TfrmPersonalInfo() override;

    QString ShownId() const { return m_shownId; }
    QString ViewerId() const { return m_viewerId; }
    QString Nickname() const { return m_nickname; }
    bool Loading() const { return m_loading; }

    TImage *imgBack = nullptr;
    TImage *imgMin = nullptr;
    TImage *imgClose = nullptr;
    TKwoNetImage *netImgHead = nullptr;
    TImage *img1 = nullptr;
    QLabel *lblNick = nullptr;
    TImage *imgSex = nullptr;
    QLabel *lblSign = nullptr;
    TKwoNetImage *netImgUsertype = nullptr;
    TKwoNetImage *netImgLevel = nullptr;
    TImage *imgAddGZ = nullptr;
    TImage *imgTD = nullptr;
    TImage *imgPrivateMessage = nullptr;
    TImage *imgBlog = nullptr;
    TImage *imgGZ = nullptr;
    TImage *imgFS = nullptr;
    TImage *imgSC = nullptr;
    TImage *imgIntroduce = nullptr;
    TKwoLabel *lblBlogCount = nullptr;
    TKwoLabel *lblGZCount = nullptr;
    TKwoLabel *lblFSCount = nullptr;
    TKwoLabel *lblSCCount = nullptr;
    TImage *imgFsNewMsg = nullptr;
    TKwoScrollBoxNew *sbxMyInfo = nullptr;
    QLabel *pnlMyInfoLoad = nullptr;
    QLabel *pnlMyInfoLoadmore = nullptr;
    QLabel *lblMyInfoNullHint = nullptr;
    QWidget *pnlInduduce = nullptr;
    TImage *imgDrawJS = nullptr;
    TFeedLoader *FeedLoader = nullptr;

    TImage *SelectedTab() const { return m_selectedTab; }
    // A tab, a count label (for its tab), the introduction tab or the new-fans mark.
    void imgBlogClick(QWidget *clicked);
    void imgAddGZClick();
    void imgTDClick();
    void imgPrivateMessageClick();
    // New fans not seen yet: pushed while no window showed the user, or counted at login.
    bool HasUnseenFans() const;
    // A new fan of the shown user arrived.
    void AddNewFan();
    // Asks the service for the profile (done once, when the window opens).
    void RequestProfile();
    // The viewer now follows (or no longer follows) the shown user.
    void ShowFollowing(bool follows);
    // Adds delta to a count, never below 0, and centres it under its tab again.
    void AddToCount(TKwoLabel *label, int delta);
    // The notice handler of the list's views.
    void DoItemNotice(TBlogNoticeType type, TBlogNoticeSender &sender);

Q_SIGNALS:
    // After the profile answer and after each follow/fans page was handled: for tests.
    void ProfileAnswered(const QString &status);
    void ContactsAnswered(const QString &action, const QString &status);
    void FollowSettled(const QString &targetId, bool follow, const QString &status);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUi();
    void setupTabs();
    void setupList();
    void attachButtons();
    void showProfile(const TUserInfoResponse &answer);
    void showBadges(const TUserInfoResponse &answer);
    void drawIntroduction(const QString &description);
    void setCount(TKwoLabel *label, const QString &count);
    void setFollowButton(bool follows);
    void loadContacts(const QString &action);
    void showContacts(const QString &action, const QString &kind, TLoadUserInfoResponse &answer);
    QList<QWidget *> createContactViews(const TKwoDataList &dataList);
    template <class Request, class Response>
    void changeFollow(std::unique_ptr<Request> request, void (*operation)(const Request &, Response &, QString &),
                      bool follow);
    void settleFollow(const QString &targetId, bool follow, const TBaseResponse &response, const QString &relation);
    TLinkmanPanel *contactView(const QString &userId) const;
    bool isOwnProfile() const { return m_shownId == m_viewerId; }

    const TClientContext m_context;
    QString m_shownId;
    QString m_viewerId;
    QString m_nickname;
    TImage *m_selectedTab = nullptr;
    bool m_loading = false;
};

// Opens, or raises, the window of the shown user; returns it.
TfrmPersonalInfo *OpenPersonalInfo(const TClientContext &context, const QString &shownId, const QString &viewerId);
// A pushed new fan of userId: an open window of that user shows the mark and one more fan;
// without one, the next window opened for the user shows the mark.
void NotifyNewFan(const QString &userId);
// The open personal-info windows, oldest first.
QList<TfrmPersonalInfo *> PersonalInfoWindows();
// Fills the personal-info links of the main window.
void InstallPersonalInfoLinks(const TClientContext &context);

} // namespace velmor
