#pragma once
// One conversation in the main window's list of private-message groups: the other user's
// avatar and name, the time and count of the conversation, an unread mark and a menu to
// open or delete it. The panel never calls the service: it raises notices to its owner.

#include "uBlogNotice.h"

#include <QDateTime>
#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class THeadEt;

namespace velmor {

class TGetMessageGroupData;
class TImage;
class TKwoNetImage;

// The group time as the list shows it, against `now` (both UTC+8 wall clocks): the full
// date for an earlier year, month and day for an earlier day, "今天" for today.
QString GroupTimeText(const QDateTime &time, const QDateTime &now);

class TPMsgGroupPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 267;
    static constexpr int kNameWidth = 60;

    // `group` stays the list's; the panel keeps what its actions need.
    TPMsgGroupPanel(QWidget *owner, const TGetMessageGroupData &group);
    ~TPMsgGroupPanel() override;

    TBlogANoticeEvent NoticeEvent;
    const TGetMessageGroupData *Data = nullptr;

    QString GroupId() const { return m_groupId; }
    QString OtherUserId() const { return m_otherId; }
    void SetUnread(bool unread);
    bool IsUnread() const;
    // True hides the menu button.
    void SetOwnerObj(bool owner);
    // The menu button back to normal after a deletion attempt.
    void ResetMenuButton();
    // "私信TA" and clicks: the conversation; marks the group read.
    void OpenConversation();
    // "删除私信组": the menu button shows it is busy until ResetMenuButton.
    void DeleteGroup();

    TImage *imgUnread = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblTime = nullptr;
    QLabel *lblCount = nullptr;
    TKwoNetImage *imgMenu = nullptr;
    QMenu *pmMenu = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(const TGetMessageGroupData &group);
    void notice(TBlogNoticeType type, TBlogNoticeSender &sender);

    std::unique_ptr<THeadEt> m_head;
    QString m_groupId;
    QString m_otherId;
    QString m_nickname;
    bool m_menuBusy = false;
};

TPMsgGroupPanel *CreatePMsgGroupPanel(QWidget *owner, const TGetMessageGroupData &group);
void ResetPMsgGroupPanel(TPMsgGroupPanel *panel);

} // namespace velmor
