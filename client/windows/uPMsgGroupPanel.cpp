/*
 * Builds one list row for a private-message group. The constructor copies the ids and nickname its
 * actions need, points Data at the list's record, and build lays out the avatar, unread mark,
 * name, time, count and menu button at fixed offsets. A left click on the panel or on any of its
 * three labels, the avatar's event 3, and the menu's first entry all end in OpenConversation.
 * DeleteGroup puts a busy image on the menu button and blocks the menu until the owner calls
 * ResetMenuButton. Both actions reach the owner only through NoticeEvent.
 */
#include "uPMsgGroupPanel.h"

#include "GetMessageGroupVo.h"
#include "VelmorFonts.h"
#include "uHeadEt.h"
#include "uKwoNetImage.h"
#include "uKwoPublicDate.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicText.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

constexpr int kAvatarSide = 36;
constexpr int kAvatarPlace = 12;
constexpr int kLabelGap = 10;
constexpr int kCountGap = 8;
constexpr int kMarkPlace = 8;
constexpr int kBottomGap = 20;
constexpr int kReleaseCheckMs = 1000;
const QColor kTextColour(99, 99, 99);
const QColor kTimeColour(160, 173, 185);

void colour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// The year is checked before the day. A time from an earlier year always gets the full date; any
// other day in the same or a later year gets month, day and time. A time on the same calendar day
// gets only hours and minutes after the today prefix.
QString GroupTimeText(const QDateTime &time, const QDateTime &now)
{
    const QDate day = time.date();
    if (day.year() < now.date().year())
        return time.toString(u"yyyy.MM.dd hh:mm"_s);
    if (day != now.date())
        return time.toString(u"MM.dd hh:mm"_s);
    return u"今天 "_s + time.toString(u"hh:mm"_s);
}

TPMsgGroupPanel::TPMsgGroupPanel(QWidget *owner, const TGetMessageGroupData &group)
    : QWidget(owner)
    , m_groupId(group.uo_id)
    , m_otherId(group.ui_id)
    , m_nickname(group.ui_nickname)
{
    // Data points into the list's own record; the loader's free handler sets it to null before
    // that record goes.
    Data = &group;
    // "Hint" carries the group id that the loader's index lookup matches against.
    setProperty("Hint", group.uo_id);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, kTextColour);
    setPalette(palette);
    QFont font(SongTi());
    font.setPointSize(9);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    build(group);
}

TPMsgGroupPanel::~TPMsgGroupPanel() = default;

void TPMsgGroupPanel::build(const TGetMessageGroupData &group)
{
    m_head = std::make_unique<THeadEt>(this);
    m_head->AvatarUrl = group.ui_avatar;
    m_head->DefaultResName = u"nohead"_s;
    m_head->FrameResPrefix = u"txk_"_s;
    m_head->SetPos(kAvatarPlace, kAvatarPlace);
    m_head->SetSize(kAvatarSide, kAvatarSide);
    m_head->SetHint(u"进入与%1的私信对话"_s.arg(group.ui_nickname));
    // Only head event code 3 opens the conversation; every other code is ignored.
    m_head->OnHeadEvent = [this](int event) {
        if (event == 3)
            OpenConversation();
    };
    m_head->Show();

    imgUnread = new TImage(this);
    imgUnread->move(kMarkPlace, kMarkPlace);
    imgUnread->setAutoSize(true);
    LoadResImage(*imgUnread, u"bt_msgnew"_s);
    // The mark stays hidden until SetUnread; the loader calls it right after creating the panel.
    imgUnread->hide();

    // The text column starts 10 px right of the avatar: 12 + 36 + 10 = 58.
    const int left = kAvatarPlace + kAvatarSide + kLabelGap;
    // The name is elided to 60 px in the panel's font; the full name is kept in the tooltip.
    lblName = new QLabel(ElideText(group.ui_nickname, QFontMetrics(font()), kNameWidth), this);
    lblName->setTextFormat(Qt::PlainText); // another user's name: never read as markup
    lblName->setToolTip(PlainToolTip(group.ui_nickname));
    lblName->adjustSize();
    lblName->move(left, kAvatarPlace);

    // Both times go through the same UnixMsToDateTime conversion, so GroupTimeText compares them
    // on one clock.
    lblTime = new QLabel(GroupTimeText(UnixMsToDateTime(group.uo_updatetime),
                                       UnixMsToDateTime(QString::number(QDateTime::currentMSecsSinceEpoch()))),
                         this);
    colour(lblTime, kTimeColour);
    lblTime->adjustSize();
    lblCount = new QLabel(u"消息数："_s + group.uo_count, this);
    lblCount->adjustSize();
    // The count sits 8 px below the name's bottom edge.
    lblCount->move(left, lblName->geometry().bottom() + 1 + kCountGap);

    imgMenu = new TKwoNetImage(this);
    imgMenu->setAutoSize(true);
    imgMenu->CommonResName = u"bt_gd2_1"_s;
    imgMenu->MoveResName = u"bt_gd2_2"_s;
    imgMenu->DownResName = u"bt_gd2_3"_s;
    LoadResImage(*imgMenu, imgMenu->CommonResName);
    imgMenu->OnClick = [this](TImage *) {
        // While a deletion is pending the menu does not open, so a second delete cannot be
        // requested; otherwise the menu pops up just below the button.
        if (!m_menuBusy)
            pmMenu->popup(imgMenu->mapToGlobal(QPoint(0, imgMenu->height())));
    };

    pmMenu = new QMenu(this);
    pmMenu->setStyleSheet(u"QMenu::item:selected { background: rgb(176,176,255); }"_s);
    pmMenu->addAction(u"私信TA"_s, this, &TPMsgGroupPanel::OpenConversation);
    pmMenu->addAction(u"删除私信组"_s, this, &TPMsgGroupPanel::DeleteGroup);

    // The filters make a left-button release on any label open the conversation, and the filter
    // consumes that release.
    for (QLabel *label : {lblName, lblTime, lblCount})
        label->installEventFilter(this);
    // The panel height is 12 + 36 + 20 = 68 px.
    resize(kWidth, kAvatarPlace + kAvatarSide + kBottomGap);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Time and menu button are right-aligned 12 px inside kWidth less the scroll-bar extent, which
    // leaves room for the list's scroll bar.
    lblTime->move(kWidth - scrollBar - lblTime->width() - kAvatarPlace, lblName->y());
    imgMenu->move(kWidth - scrollBar - imgMenu->width() - kAvatarPlace, lblCount->y());
    // The list may release the panel once its avatar no longer loads.
    auto *releasable = new QTimer(this);
    // Polls once a second. As soon as the avatar's LoadState is anything but 1, the panel sets
    // "Tag" to 1 and the timer stops for good.
    releasable->setInterval(kReleaseCheckMs);
    connect(releasable, &QTimer::timeout, this, [this, releasable] {
        if (m_head->LoadState == 1)
            return;
        setProperty("Tag", 1);
        releasable->stop();
    });
    releasable->start();
}

void TPMsgGroupPanel::SetUnread(bool unread)
{
    imgUnread->setVisible(unread);
    // The mark at (8, 8) overlaps the avatar at (12, 12), so it is raised to stay on top.
    if (unread)
        imgUnread->raise();
}

bool TPMsgGroupPanel::IsUnread() const
{
    // isVisibleTo(this) reports the mark's own state even while the panel itself is hidden.
    return imgUnread->isVisibleTo(this);
}

void TPMsgGroupPanel::SetOwnerObj(bool owner)
{
    imgMenu->setVisible(!owner);
}

void TPMsgGroupPanel::ResetMenuButton()
{
    m_menuBusy = false;
    LoadResImage(*imgMenu, imgMenu->CommonResName);
}

void TPMsgGroupPanel::OpenConversation()
{
    // The group is marked read locally before the notice. The request carries the other user's id
    // and nickname, and Value carries the id.
    SetUnread(false);
    TBlogNoticeSender sender;
    auto vo = std::make_unique<TPrivateMessageVO>();
    vo->ui_id = m_otherId;
    vo->ui_nickname = m_nickname;
    sender.Value = m_otherId;
    sender.Request = std::move(vo);
    notice(bntImgPmsg, sender);
}

void TPMsgGroupPanel::DeleteGroup()
{
    // The busy state is set before the notice, so a handler that resets the button synchronously
    // leaves it back to normal.
    m_menuBusy = true;
    LoadResImage(*imgMenu, u"loading"_s);
    TBlogNoticeSender sender;
    sender.Value = m_groupId;
    notice(bntImgDelPMsgGroup, sender);
}

void TPMsgGroupPanel::notice(TBlogNoticeType type, TBlogNoticeSender &sender)
{
    // Without a handler the notice is dropped; after DeleteGroup the button then stays busy.
    if (NoticeEvent)
        NoticeEvent(type, sender);
}

void TPMsgGroupPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release counts only inside the panel, so dragging off it before release does not open the
    // conversation; the base handler runs either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenConversation();
    QWidget::mouseReleaseEvent(event);
}

bool TPMsgGroupPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only the three labels are filtered; their left-button release opens the conversation and
    // goes no further.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        OpenConversation();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TPMsgGroupPanel *CreatePMsgGroupPanel(QWidget *owner, const TGetMessageGroupData &group)
{
    auto *panel = new TPMsgGroupPanel(owner, group);
    panel->show();
    return panel;
}

void ResetPMsgGroupPanel(TPMsgGroupPanel *panel)
{
    // A null panel is ignored.
    if (panel)
        panel->ResetMenuButton();
}

} // namespace velmor
