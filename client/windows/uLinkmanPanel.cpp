/*
 * Builds and updates the panel for one follow-list record. The constructor lays out the avatar,
 * labels and buttons from the shared record. Every user action goes through notify to the host's
 * OnNotice handler. SetLinkmanRelation chooses the follow button's pictures, and FollowButtonClick
 * reads those same pictures back to decide which request to send. startReleaseMark polls until the
 * panel's images have loaded and then tags it.
 */
#include "uLinkmanPanel.h"

#include "AppSettings.h"
#include "AttentionUserVo.h"
#include "CancelAttentionUserVo.h"
#include "VelmorFonts.h"
#include "uFeedResources.h"
#include "uHeadEt.h"
#include "uKwoNetImage.h"
#include "uKwoPublicPicture.h"
#include "uMainFrmParts.h"
#include "uReleaseManager.h"

#include <QLabel>
#include <QMenu>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

const QString kFollowPrefix = u"bt_jiab"_s;
const QString kUnfollowPrefix = u"bt_jianb"_s;
const QString kMenuPrefix = u"bt_gd2_"_s;
const QColor kTextColour(99, 99, 99);
const QColor kMenuSelection(176, 176, 255);
constexpr int kIconGap = 4;

// The three state pictures are prefix+"1"/"2"/"3". FollowButtonClick and SetLinkmanRelation
// compare CommonResName with prefix+"1" to tell which state the button is in.
void showButtonPictures(TKwoNetImage *button, const QString &prefix)
{
    button->CommonResName = prefix + u"1"_s;
    button->MoveResName = prefix + u"2"_s;
    button->DownResName = prefix + u"3"_s;
    LoadResImage(*button, button->CommonResName);
}

// The label is sized to its text before it is placed, so callers can lay out further widgets from
// its geometry.
QLabel *newLabel(QWidget *parent, const QString &text, const QPoint &at)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // names and regions come from other users
    SetLabelColour(label, kTextColour);
    label->adjustSize();
    label->move(at);
    return label;
}

} // namespace

QString RegionText(const QString &province, const QString &city)
{
    // Trimming drops the joining space when one part is empty: ("", "X") gives "X". Two empty
    // parts give "", which falls back to the fixed text.
    const QString region = (province + u" "_s + city).trimmed();
    return region.isEmpty() ? u"未知地区"_s : region;
}

TLinkmanPanel::TLinkmanPanel(QWidget *parent, std::shared_ptr<TUserfollow> record)
    : QWidget(parent)
    , m_record(std::move(record))
{
    // The panel stays hidden while it is built; CreateLinkmanPanel shows it afterwards.
    hide();
    setProperty("Hint", m_record->info.ui_id);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    QFont font(SongTi());
    font.setPointSize(9);
    setFont(font);
    buildMenu();
    m_head = std::make_unique<THeadEt>(this);
    m_head->SetPos(12, 12);
    m_head->SetSize(36, 36);
    m_head->AvatarUrl = m_record->info.ui_avatar;
    m_head->DefaultResName = u"nohead"_s;
    m_head->FrameResPrefix = u"txk_"_s;
    // Only head event 3 is forwarded. It sends the same bntImgInfoP notice with the user id as the
    // menu's third item.
    m_head->OnHeadEvent = [this](int event) {
        if (event == 3)
            notify(bntImgInfoP, m_record->info.ui_id);
    };
    m_head->Show();
    // With SetPos(12,12) and SetSize(36,36), bottom() is 47, so the panel height becomes 47+1+20 =
    // 68.
    const QRect avatar(m_head->GetPos(), m_head->GetSize());
    addLabels(avatar);
    addButtons(avatar);
    resize(kWidth, avatar.bottom() + 1 + 20);
}

TLinkmanPanel::~TLinkmanPanel()
{
    // The menu has no parent (see buildMenu), so Qt ownership never frees it and the panel must
    // delete it.
    delete m_menu;
}

void TLinkmanPanel::buildMenu()
{
    m_menu = new QMenu();
    m_menu->setStyleSheet(u"QMenu::item:selected { background: %1; }"_s.arg(kMenuSelection.name()));
    // Each action uses this as its context, so the connections end when the panel is destroyed.
    m_menu->addAction(u"@TA"_s, this, [this] { notify(bntImgTD, m_record->info.ui_nickname); });
    m_menu->addAction(u"私信TA"_s, this, [this] { notify(bntImgPmsg, m_record->info.ui_id); });
    m_menu->addAction(u"进入微博主页"_s, this, [this] { notify(bntImgInfoP, m_record->info.ui_id); });
}

void TLinkmanPanel::addLabels(const QRect &avatar)
{
    const TUserInfoData &info = m_record->info;
    // With the constructor's avatar, textLeft is 48 and the name starts at x 58.
    const int textLeft = avatar.x() + avatar.width();
    m_name = newLabel(this, info.ui_nickname, QPoint(textLeft + 10, avatar.y()));
    const int secondLine = m_name->geometry().bottom() + 1 + 9;
    // The sex icon appears only for codes "0" and "1". The region starts at textLeft+24 (72),
    // which leaves room for the 12 px icon placed at the name's x (58).
    if (info.ui_sex == u"0"_s || info.ui_sex == u"1"_s)
        NewPicture(this, QRect(m_name->x(), m_name->geometry().bottom() + 1 + 8, 12, 12),
                   info.ui_sex == u"0"_s ? u"icon_nan"_s : u"icon_nv"_s);
    m_region = newLabel(this, RegionText(info.ui_sign.province, info.ui_sign.city), QPoint(textLeft + 24, secondLine));
    // A badge is created only for a non-empty type other than "0", and its URL is built from that
    // type.
    if (info.ui_type != u"0"_s && !info.ui_type.isEmpty()) {
        m_typeBadge = new TKwoNetImage(this);
        m_typeBadge->setGeometry(m_name->geometry().right() + 1 + 5, m_name->y() - 2, 15, 16);
        m_typeBadge->setStretch(true);
        m_typeBadge->LoadUrl(AppSettings::get().UserWriteHost + u"/userlevel/t_%1.png"_s.arg(info.ui_type));
    }
    newLabel(this, u"粉丝："_s + m_record->count.uc_fans, QPoint(textLeft + 108, secondLine));
}

void TLinkmanPanel::addButtons(const QRect &avatar)
{
    m_follow = new TKwoNetImage(this);
    // The follow button sits at x 48+220 = 268 for the constructor's avatar.
    m_follow->move(avatar.x() + avatar.width() + 220, avatar.y());
    m_follow->setAutoSize(true);
    feed::OnClicked(m_follow, [this] { FollowButtonClick(); });
    const QString relation = m_record->attention.ua_type;
    // Any code other than the three known ones is treated as none. SetLinkmanRelation ignores
    // unknown codes, so without this the button would get no pictures.
    SetLinkmanRelation(this, relation == kRelationFollows || relation == kRelationFollower || relation == kRelationMutual
                                 ? relation
                                 : kRelationNone);
    m_menuButton = new TKwoNetImage(this);
    m_menuButton->setAutoSize(true);
    showButtonPictures(m_menuButton, kMenuPrefix);
    // The follow button is auto-sized, so its right edge comes from the picture SetLinkmanRelation
    // just loaded.
    m_menuButton->move(m_follow->geometry().right() + 1 + 8, m_follow->y());
    feed::OnClicked(m_menuButton, [this] { MenuButtonClick(); });
}

void TLinkmanPanel::setOwnerObj(bool owner)
{
    for (QWidget *part : std::initializer_list<QWidget *>{m_follow, m_relationIcon, m_menuButton}) {
        if (part)
            part->setVisible(!owner);
    }
}

void TLinkmanPanel::notify(TBlogNoticeType type, const QString &value, std::unique_ptr<TBaseRequest> request)
{
    // Without a host handler, the notice and any request are dropped.
    if (!OnNotice)
        return;
    TBlogNoticeSender sender{value, std::move(request)};
    OnNotice(type, sender);
}

template <class Request>
void TLinkmanPanel::reportFollowChange(TBlogNoticeType type)
{
    auto request = std::make_unique<Request>();
    request->ai_id = m_record->info.ui_id;
    // Until the host sets the relation again, further clicks find no picture they know.
    m_follow->CommonResName.clear();
    m_follow->MoveResName.clear();
    m_follow->DownResName.clear();
    LoadResImage(*m_follow, u"loading"_s);
    notify(type, m_record->info.ui_id, std::move(request));
}

void TLinkmanPanel::FollowButtonClick()
{
    // The choice follows the current picture. After reportFollowChange has cleared the names,
    // neither branch matches, so repeated clicks send only one request until the host sets the
    // relation again.
    if (m_follow->CommonResName == kFollowPrefix + u"1"_s)
        reportFollowChange<TAttentionUserRequest>(bntImgGZ);
    else if (m_follow->CommonResName == kUnfollowPrefix + u"1"_s)
        reportFollowChange<TCancelAttentionUserRequest>(bntImgDelGZ);
}

void TLinkmanPanel::MenuButtonClick()
{
    // The menu opens at the button's bottom-left corner.
    m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
}

void SetLinkmanRelation(TLinkmanPanel *panel, const QString &relation)
{
    if (!panel)
        return;
    // Follows and mutual both show the unfollow pictures. Follower and none show the follow
    // pictures.
    const bool follows = relation == kRelationFollows || relation == kRelationMutual;
    if (!follows && relation != kRelationFollower && relation != kRelationNone)
        return;
    const QString prefix = follows ? kUnfollowPrefix : kFollowPrefix;
    // The pictures are reloaded only when the state differs, which is always the case after
    // reportFollowChange cleared them.
    if (panel->m_follow->CommonResName != prefix + u"1"_s)
        showButtonPictures(panel->m_follow, prefix);
    // Follows and none have no icon, so any existing icon is deleted and the pointer reset for
    // setOwnerObj and later calls.
    if (relation == kRelationFollows || relation == kRelationNone) {
        delete panel->m_relationIcon;
        panel->m_relationIcon = nullptr;
        return;
    }
    if (!panel->m_relationIcon) {
        panel->m_relationIcon = new TImage(panel);
        panel->m_relationIcon->setAutoSize(true);
    }
    LoadResImage(*panel->m_relationIcon, relation == kRelationFollower ? u"icon_gzw"_s : u"icon_hf"_s);
    // The icon is placed left of the follow button with a 4 px gap. For example, a 16 px icon
    // beside a button at x 268 lands at x 248.
    panel->m_relationIcon->move(panel->m_follow->x() - panel->m_relationIcon->width() - kIconGap, panel->m_follow->y());
    panel->m_relationIcon->show();
}

TLinkmanPanel *CreateLinkmanPanel(QWidget *parent, std::shared_ptr<TUserfollow> record)
{
    auto *panel = new TLinkmanPanel(parent, std::move(record));
    panel->show();
    // The release check starts only after the panel is shown.
    panel->startReleaseMark();
    return panel;
}

// The release manager frees a panel only once nothing loads into it any more.
void TLinkmanPanel::startReleaseMark()
{
    // The timer is parented to the panel, so it dies with it. It checks every kReleaseCheckMs and
    // stops for good once the avatar and any badge have left lsLoading.
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        const bool badgeLoading = m_typeBadge && m_typeBadge->LoadStatus() == lsLoading;
        if (m_head->Avatar()->LoadStatus() == lsLoading || badgeLoading)
            return;
        setProperty("Tag", kReleaseTagDone);
        timer->stop();
    });
    timer->start(kReleaseCheckMs);
}

} // namespace velmor
