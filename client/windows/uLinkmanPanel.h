#pragma once
// The view of one user in a follow or fans list: avatar, nickname, sex, region, badge, fans
// count, a follow/unfollow button for the viewer's relation, a relation icon and a menu.
// It never calls the service: it reports what the user asked for to its host, which sets
// the relation again when the answer has come.

#include "LoadUserInfoVo.h"
#include "uBlogNotice.h"

#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class THeadEt;

namespace velmor {

class TImage;
class TKwoNetImage;

// Relation codes (`ua_type`, and the data of a follow/unfollow answer).
inline const QString kRelationFollows = QStringLiteral("0");   // the viewer follows the user
inline const QString kRelationFollower = QStringLiteral("1");  // the user follows the viewer
inline const QString kRelationMutual = QStringLiteral("2");
inline const QString kRelationNone = QStringLiteral("-1");

class TLinkmanPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 337;
    static constexpr int kReleaseCheckMs = 1000;

    TLinkmanPanel(QWidget *parent, std::shared_ptr<TUserfollow> record);
    ~TLinkmanPanel() override;

    // True hides the follow button, the relation icon and the menu (the viewer's own entry).
    void setOwnerObj(bool owner);
    TBlogANoticeEvent OnNotice;

    const TUserfollow &Record() const { return *m_record; }
    TKwoNetImage *FollowButton() const { return m_follow; }
    TImage *RelationIcon() const { return m_relationIcon; }
    TKwoNetImage *MenuButton() const { return m_menuButton; }
    QMenu *Menu() const { return m_menu; }
    QLabel *RegionLabel() const { return m_region; }
    TKwoNetImage *TypeBadge() const { return m_typeBadge; }

    // Marks the panel safe to release (Tag 1) once the avatar and badge have loaded.
    void startReleaseMark();
    // The user's own click on the follow or menu button (by its current picture).
    void FollowButtonClick();
    void MenuButtonClick();

private:
    void buildMenu();
    void addLabels(const QRect &avatar);
    void addButtons(const QRect &avatar);
    void notify(TBlogNoticeType type, const QString &value, std::unique_ptr<TBaseRequest> request = {});
    template <class Request>
    void reportFollowChange(TBlogNoticeType type);
    friend void SetLinkmanRelation(TLinkmanPanel *panel, const QString &relation);

    std::shared_ptr<TUserfollow> m_record;
    std::unique_ptr<THeadEt> m_head;
    QLabel *m_name = nullptr;
    QLabel *m_region = nullptr;
    TKwoNetImage *m_typeBadge = nullptr;
    TKwoNetImage *m_follow = nullptr;
    TImage *m_relationIcon = nullptr;
    TKwoNetImage *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
};

// Builds, fills and shows the panel of a contact record in the list's content widget.
TLinkmanPanel *CreateLinkmanPanel(QWidget *parent, std::shared_ptr<TUserfollow> record);
// Sets the button pictures and the relation icon for a relation code; an unknown code
// changes nothing.
void SetLinkmanRelation(TLinkmanPanel *panel, const QString &relation);
// The region text of a sign: "province city", or "未知地区" when both are empty.
QString RegionText(const QString &province, const QString &city);

} // namespace velmor
