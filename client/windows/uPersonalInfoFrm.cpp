/*
 * Shows one user's profile window: a header, four tabs with counts, and one scroll box that lists
 * the user's feeds through a TFeedLoader or their follows and fans directly. Windows sit in a
 * static registry, oldest first. OpenPersonalInfo searches it to reuse a window that already shows
 * the user, and follow changes and new-fan notices walk it to update counts in every affected
 * window. OpenPersonalInfo builds a window, requests the profile, selects the blog tab, places and
 * shows it; the profile answer fills the header and counts later. Follows from the header or from
 * a contact row go through changeFollow and settleFollow.
 */
#include "uPersonalInfoFrm.h"

#include "AppSettings.h"
#include "AttentionUserVo.h"
#include "CancelAttentionUserVo.h"
#include "KindCodes.h"
#include "RunCall.h"
#include "UserProtocol.h"
#include "VelmorFonts.h"
#include "VelmorLog.h"
#include "WeiboProtocol.h"
#include "uErrorHintFrm.h"
#include "uFeedLoader.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoLabel.h"
#include "uKwoNetImage.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicText.h"
#include "uKwoPublicWindow.h"
#include "uLinkmanPanel.h"
#include "uMainFrm.h"
#include "uMainFrmLinks.h"
#include "uMainFrmParts.h"
#include "uPublicData.h"
#include "uReleaseManager.h"
#include "uSendBlogFrm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// The follow button's Hint doubles as its state: kFollowHint or kUnfollowHint while idle, and
// empty while a request runs. Its images are the hint plus "1".
const QString kFollowHint = u"bt_jiaa"_s;
const QString kUnfollowHint = u"bt_jiana"_s;
constexpr int kHintFailure = 1;
constexpr int kHintSuccess = 0;
constexpr int kCascadeX = 20;
constexpr int kCascadeY = 24;
constexpr int kIntroWidth = 224;

// Oldest first; a window leaves when it is destroyed.
QList<QPointer<TfrmPersonalInfo>> &registry()
{
    // Entries are QPointers, so a window deleted before its destructor removes them reads as null;
    // every reader skips nulls.
    static QList<QPointer<TfrmPersonalInfo>> windows;
    return windows;
}

// Users who got a new fan while no window showed them.
QStringList &newFans()
{
    // NotifyNewFan adds an id here when no window shows that user, and HasUnseenFans reads it.
    static QStringList users;
    return users;
}

bool isContactKind(const QString &kind)
{
    // These kinds hold TUserfollow records whose rows the window builds itself.
    return kind == ListKind::kFollows || kind == ListKind::kFans;
}

bool isKnownRelation(const QString &relation)
{
    // Only these relations are taken from a follow answer; anything else keeps the row's stored
    // relation.
    return relation == kRelationFollows || relation == kRelationFollower || relation == kRelationMutual
        || relation == kRelationNone;
}

QString levelHint(const TUserInfoData &user)
{
    return u"%1级，您的在线时间为%2分钟（每天最高累计2小时，每天更新一次）"_s.arg(user.ui_leval, user.ui_online_time);
}

// A follow or unfollow changes the target's fans and the follower's follows wherever a
// window shows them.
void followCountsChanged(const QString &followerId, const QString &targetId, int delta);

} // namespace

TfrmPersonalInfo::TfrmPersonalInfo(const TClientContext &context, const QString &shownId, const QString &viewerId)
    : m_context(context)
    , m_shownId(shownId)
    , m_viewerId(viewerId)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"个人信息"_s);
    setupUi();
    attachButtons();
}

bool TfrmPersonalInfo::HasUnseenFans() const
{
    const auto *login = m_context.DataModule.LoginResponse.get();
    // The login's new-fan count applies only to the viewer's own profile; empty or "0" means none.
    const bool atLogin = isOwnProfile() && login && !login->data.uc_new_fans.isEmpty()
                      && login->data.uc_new_fans != u"0"_s;
    return atLogin || newFans().contains(m_shownId);
}

TfrmPersonalInfo::~TfrmPersonalInfo()
{
    // Removes this window and any null entries left behind by others.
    registry().removeAll(QPointer<TfrmPersonalInfo>(this));
    registry().removeAll(QPointer<TfrmPersonalInfo>());
    m_context.DataModule.RemoveBossKeyWindow(this);
}

void TfrmPersonalInfo::setupUi()
{
    imgBack = NewPicture(this, QRect(0, 0, 344, 586), u"bg_personal"_s);
    // The window takes the background picture's size and falls back to 344 × 586 when the picture
    // has none; the window shape then follows the picture.
    setFixedSize(imgBack->pictureSize().isEmpty() ? QSize(344, 586) : imgBack->pictureSize());
    imgBack->resize(size());
    SetFormShape(imgBack->picture());
    imgMin = NewPicture(this, QRect(width() - 34, 8, 12, 12), u"min_1"_s);
    imgClose = NewPicture(this, QRect(width() - 18, 8, 12, 12), u"close_1"_s);

    netImgHead = new TKwoNetImage(this);
    netImgHead->setGeometry(9, 7, 43, 43);
    netImgHead->setStretch(true);
    netImgHead->HightQuality = true;
    LoadResImage(*netImgHead, u"nohead"_s);
    // img1 lays the frame over the avatar at the same rectangle.
    img1 = NewPicture(this, QRect(9, 7, 43, 43), u"txk_1"_s);
    img1->setStretch(true);
    // The user's own texts: never read as markup.
    lblNick = new QLabel(u"昵称"_s, this);
    lblNick->setTextFormat(Qt::PlainText);
    lblNick->move(64, 9);
    lblNick->adjustSize();
    imgSex = NewPicture(this, QRect(64, 28, 12, 12), QString());
    lblSign = new QLabel(u"地区"_s, this);
    lblSign->setTextFormat(Qt::PlainText);
    lblSign->move(82, 29);
    lblSign->adjustSize();
    netImgUsertype = new TKwoNetImage(this);
    netImgUsertype->resize(15, 16);
    netImgUsertype->setStretch(true);
    netImgUsertype->setShowHint(true);
    netImgUsertype->hide();
    netImgLevel = new TKwoNetImage(this);
    netImgLevel->resize(20, 20);
    netImgLevel->setStretch(true);
    netImgLevel->setShowHint(true);
    netImgLevel->hide();
    imgAddGZ = NewPicture(this, QRect(19, 53, 40, 16), kFollowHint + u"1"_s);
    imgAddGZ->setAutoSize(true);
    imgTD = NewPicture(this, QRect(62, 53, 20, 16), u"bt_td2_1"_s);
    imgTD->setAutoSize(true);
    imgPrivateMessage = NewPicture(this, QRect(86, 53, 20, 16), u"bt_xx2_1"_s);
    imgPrivateMessage->setAutoSize(true);
    setupTabs();
    setupList();
}

void TfrmPersonalInfo::setupTabs()
{
    // Each entry holds the tab's image, its count label, its image-name prefix and its x; the tabs
    // are 84 px wide at y 72.
    const std::tuple<TImage **, TKwoLabel **, QString, int> tabs[] = {
        {&imgBlog, &lblBlogCount, u"bq_yb"_s, 1}, {&imgGZ, &lblGZCount, u"bq_gz"_s, 85},
        {&imgFS, &lblFSCount, u"bq_fs"_s, 168},   {&imgSC, &lblSCCount, u"bq_sc"_s, 257}};
    for (const auto &[tab, count, prefix, left] : tabs) {
        *tab = NewPicture(this, QRect(left, 72, 84, 44), prefix + u"1"_s);
        (*tab)->setHint(prefix);
        *count = new TKwoLabel(u"0"_s, this);
        (*count)->setCursor(Qt::PointingHandCursor);
        // setCount centres the label under its tab, so each tab must exist before its count is
        // set.
        setCount(*count, u"0"_s);
    }
    // The introduction tab takes the collection tab's place; RequestProfile swaps the two for
    // other users' profiles.
    imgIntroduce = NewPicture(this, imgSC->geometry(), u"bq_da1"_s);
    imgIntroduce->setHint(u"bq_da"_s);
    imgIntroduce->hide();
    imgFsNewMsg = NewPicture(this, QRect(217, 76, 15, 15), u"new_mark"_s);
    imgFsNewMsg->hide();
}

void TfrmPersonalInfo::setupList()
{
    sbxMyInfo = new TKwoScrollBoxNew(this);
    sbxMyInfo->setGeometry(1, 124, 342, 431);
    sbxMyInfo->MaxNum = 20;
    sbxMyInfo->LoadNumPer = 10;
    // The filter watches resizes to show or hide the load-more strip.
    sbxMyInfo->installEventFilter(this);
    pnlMyInfoLoad = NewStrip(this, QRect(1, 124, 342, 20));
    pnlMyInfoLoad->hide();
    pnlMyInfoLoadmore = NewStrip(this, QRect(1, 535, 342, 20));
    pnlMyInfoLoadmore->hide();
    lblMyInfoNullHint = new QLabel(TFeedLoader::kEmptyText, this);
    lblMyInfoNullHint->setGeometry(1, 184, 342, 20);
    lblMyInfoNullHint->setAlignment(Qt::AlignCenter);
    lblMyInfoNullHint->hide();
    // The loader is created before the wrapping below, so the captured handlers are the loader's
    // own.
    FeedLoader = new TFeedLoader(sbxMyInfo, pnlMyInfoLoad, pnlMyInfoLoadmore, lblMyInfoNullHint, this);
    FeedLoader->UserID = m_viewerId;
    FeedLoader->FeedUserID = m_shownId;
    FeedLoader->BlogANoticeEvent = [this](TBlogNoticeType type, TBlogNoticeSender &sender) { DoItemNotice(type, sender); };

    // The list shows feeds through the loader and contacts itself: each event goes to the
    // side that owns the kind shown.
    const TKwoItemCreate feedCreate = sbxMyInfo->ItemCreateEvent;
    const TKwoGetItemIndex feedIndex = sbxMyInfo->GetItemIndexEvent;
    const TNotifyEvent feedMore = sbxMyInfo->LoadMoreEvent;
    const TKwoBeforeFree feedFree = sbxMyInfo->BeforeFreeEvent;
    // The window's own Param2 decides the route: contact kinds are served here, and everything
    // else goes to the feed handlers.
    sbxMyInfo->ItemCreateEvent = [this, feedCreate](QObject *sender, const TKwoDataList &dataList) {
        return isContactKind(sbxMyInfo->Param2) ? createContactViews(dataList) : feedCreate(sender, dataList);
    };
    sbxMyInfo->GetItemIndexEvent = [this, feedIndex](QObject *sender, const TKwoDataList &dataList, QWidget *item) {
        if (!isContactKind(sbxMyInfo->Param2))
            return feedIndex(sender, dataList, item);
        // Contact rows are matched by the user id in their "Hint" property.
        const QString id = item->property("Hint").toString();
        for (qsizetype i = 0; i < dataList.size(); ++i) {
            if (std::static_pointer_cast<TUserfollow>(dataList.at(i))->info.ui_id == id)
                return int(i);
        }
        return -1;
    };
    sbxMyInfo->LoadMoreEvent = [this, feedMore](QObject *sender) {
        if (isContactKind(sbxMyInfo->Param2))
            loadContacts(kLoadMoreAction);
        else
            feedMore(sender);
    };
    sbxMyInfo->BeforeFreeEvent = [this, feedFree](QObject *sender, const TKwoDataList &dataList,
                                                  const QList<QWidget *> &items) {
        // Contact rows need no clean-up here; only feed frees reach the loader.
        if (!isContactKind(sbxMyInfo->Param2))
            feedFree(sender, dataList, items);
    };

    pnlInduduce = new QWidget(this);
    // The introduction panel covers the list exactly and is shown only for the introduction tab.
    pnlInduduce->setGeometry(sbxMyInfo->geometry());
    pnlInduduce->setAutoFillBackground(true);
    imgDrawJS = new TImage(pnlInduduce);
    imgDrawJS->setGeometry(0, 0, pnlInduduce->width(), pnlInduduce->height());
    pnlInduduce->hide();
}

void TfrmPersonalInfo::attachButtons()
{
    AttachImgMouseEvent(imgBack, 1, 0, {});
    const std::pair<TImage *, QString> buttons[] = {{imgMin, u"min_"_s},
                                                    {imgClose, u"close_"_s},
                                                    {imgAddGZ, kFollowHint},
                                                    {imgTD, u"bt_td2_"_s},
                                                    {imgPrivateMessage, u"bt_xx2_"_s}};
    // Each button shows its prefix plus a state image; the follow button uses kFollowHint, which
    // matches its Hint-based state.
    for (const auto &[button, prefix] : buttons)
        AttachImgMouseEvent(button, 7, kImgButtonTag, prefix);
    imgBack->installEventFilter(this);
    imgMin->OnClick = [this](TImage *) { showMinimized(); };
    imgClose->OnClick = [this](TImage *) { close(); };
    imgAddGZ->OnClick = [this](TImage *) { imgAddGZClick(); };
    imgTD->OnClick = [this](TImage *) { imgTDClick(); };
    imgPrivateMessage->OnClick = [this](TImage *) { imgPrivateMessageClick(); };
    // Every tab, the introduction tab and the new-fans mark all go to imgBlogClick, which maps the
    // sender to a tab.
    for (TImage *tab : {imgBlog, imgGZ, imgFS, imgSC, imgIntroduce, imgFsNewMsg})
        tab->OnClick = [this](TImage *sender) { imgBlogClick(sender); };
    // Clicking a count acts as clicking its tab.
    for (TKwoLabel *count : {lblBlogCount, lblGZCount, lblFSCount, lblSCCount})
        count->OnClick = [this, count] { imgBlogClick(count); };
}

void TfrmPersonalInfo::RequestProfile()
{
    // Your own profile has no follow, mention or message buttons; anyone else's shows the
    // introduction tab in place of the collection tab and its count.
    if (isOwnProfile()) {
        imgAddGZ->hide();
        imgPrivateMessage->hide();
        imgTD->hide();
    } else {
        imgIntroduce->move(imgSC->pos());
        imgSC->hide();
        lblSCCount->hide();
        imgIntroduce->show();
    }
    TUserInfoRequest request;
    request.ui_id = m_shownId;
    request.ri_id = m_viewerId;
    m_loading = true;
    RunCall<TUserInfoRequest, TUserInfoResponse>(this, std::move(request), &GetUserInfo,
                                                 [this](const TUserInfoRequest &, TUserInfoResponse &answer) {
                                                     // m_loading is cleared when the answer arrives,
                                                     // whatever its status.
                                                     m_loading = false;
                                                     if (answer.status != kStatusNoAnswer
                                                         && answer.status != kStatusFailure)
                                                         showProfile(answer);
                                                     else
                                                         qCWarning(lcWindows) << "profile not loaded: status"
                                                                              << answer.status << answer.error;
                                                     // ProfileAnswered is emitted for every answer,
                                                     // failures included.
                                                     Q_EMIT ProfileAnswered(answer.status);
                                                 });
}

void TfrmPersonalInfo::showProfile(const TUserInfoResponse &answer)
{
    const TUserInfoData &user = answer.data;
    m_nickname = user.ui_nickname;
    lblNick->setText(m_nickname);
    lblNick->adjustSize();
    setWindowTitle(m_nickname + u"的资料"_s);
    showBadges(answer);
    lblSign->setText(RegionText(user.ui_sign.province, user.ui_sign.city));
    lblSign->adjustSize();
    // With no avatar URL the default head stays.
    if (!user.ui_avatar.isEmpty())
        netImgHead->LoadUrl(user.ui_avatar);
    // The sex icon shows only for "0" or "1"; "1" picks icon_nv, and the other value picks
    // icon_nan.
    imgSex->setVisible(user.ui_sex == u"0"_s || user.ui_sex == u"1"_s);
    imgSex->showResPicture(user.ui_sex == u"1"_s ? u"icon_nv"_s : u"icon_nan"_s);
    drawIntroduction(user.ui_description);
    setCount(lblBlogCount, answer.count.uc_send_message);
    setCount(lblGZCount, answer.count.uc_attention);
    setCount(lblFSCount, answer.count.uc_fans);
    // Your own profile fills the collection count. For other users, "follows" or "mutual" puts the
    // button in its unfollow state.
    if (isOwnProfile())
        setCount(lblSCCount, answer.count.uc_coll_message);
    else
        setFollowButton(answer.attention.ua_type == kRelationFollows || answer.attention.ua_type == kRelationMutual);
}

void TfrmPersonalInfo::showBadges(const TUserInfoResponse &answer)
{
    const TUserInfoData &user = answer.data;
    const QString host = m_context.Settings.UserWriteHost;
    // Badges start 10 px right of the nickname; a user-type badge, when present, pushes the level
    // badge another 10 px past itself.
    int left = lblNick->geometry().right() + 1 + 10;
    // A type of "0" or empty gets no type badge, and the type hint is empty for types other than
    // "1" and "2".
    if (user.ui_type != u"0"_s && !user.ui_type.isEmpty()) {
        netImgUsertype->LoadUrl(host + u"/userlevel/t_%1.png"_s.arg(user.ui_type));
        netImgUsertype->setHint(user.ui_type == u"1"_s ? u"签约口袋"_s : user.ui_type == u"2"_s ? u"主持人"_s : QString());
        netImgUsertype->move(left, lblNick->y());
        netImgUsertype->show();
        left = netImgUsertype->geometry().right() + 1 + 10;
    }
    // The level badge is always shown, and its URL is built from the host and the level.
    netImgLevel->LoadUrl(host + u"/userlevel/%1.png"_s.arg(user.ui_leval));
    netImgLevel->setHint(levelHint(user));
    netImgLevel->move(left, lblNick->y() - 2);
    netImgLevel->show();
}

void TfrmPersonalInfo::drawIntroduction(const QString &description)
{
    QImage &canvas = imgDrawJS->canvas();
    // The introduction is drawn once into the image's canvas: a heading, a dotted rule at y 40,
    // then wrapped lines from y 55.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QFont font(SongTi());
    font.setPointSize(9);
    painter.setFont(font);
    painter.setPen(QColor(84, 84, 84));
    const QFontMetrics metrics(font);
    painter.drawText(9, 12 + metrics.ascent(), u"个人简介"_s);
    painter.setPen(QPen(QColor(218, 218, 218), 1, Qt::DotLine));
    painter.drawLine(8, 40, 240, 40);
    painter.setPen(QColor(84, 84, 84));
    // A description of only whitespace shows the placeholder text.
    const QString text = description.trimmed().isEmpty() ? u"暂无介绍"_s : description.trimmed();
    int y = 55;
    for (const QString &line : WrapTextToList(text, metrics, kIntroWidth)) {
        painter.drawText(9, y + metrics.ascent(), line);
        // Lines step by the font height plus 12: with a height of 12 they start at 55, 79 and 103.
        y += metrics.height() + 12;
    }
    painter.end();
    // The drawn text is also kept in the "IntroText" property.
    imgDrawJS->setProperty("IntroText", text);
    imgDrawJS->update();
}

void TfrmPersonalInfo::setCount(TKwoLabel *label, const QString &count)
{
    label->setText(count.isEmpty() ? u"0"_s : count);
    label->adjustSize();
    // Any label other than the first three is placed under imgSC.
    const TImage *tab = label == lblBlogCount ? imgBlog : label == lblGZCount ? imgGZ : label == lblFSCount ? imgFS : imgSC;
    // The label is centred under its tab: a 20 px label under an 84 px tab sits 32 px in from the
    // tab's x.
    label->move(tab->x() + (tab->width() - label->width()) / 2, 101);
    label->raise();
}

void TfrmPersonalInfo::AddToCount(TKwoLabel *label, int delta)
{
    // Text that is not a number counts as 0, and the result never drops below 0: "3" with −5 shows
    // "0".
    setCount(label, QString::number(qMax(0, label->text().toInt() + delta)));
}

void TfrmPersonalInfo::ShowFollowing(bool follows)
{
    setFollowButton(follows);
}

void TfrmPersonalInfo::setFollowButton(bool follows)
{
    const QString prefix = follows ? kUnfollowHint : kFollowHint;
    imgAddGZ->setHint(prefix);
    imgAddGZ->showResPicture(prefix + u"1"_s);
    // The arrow cursor replaces the wait cursor set while a request ran.
    imgAddGZ->setCursor(Qt::ArrowCursor);
}

void TfrmPersonalInfo::AddNewFan()
{
    // A new fan shows the mark and adds one to the fans count without reloading anything.
    imgFsNewMsg->show();
    imgFsNewMsg->raise();
    AddToCount(lblFSCount, 1);
}

void TfrmPersonalInfo::imgBlogClick(QWidget *clicked)
{
    // Any tab click hides the new-fans mark.
    imgFsNewMsg->hide();
    TImage *tab = clicked == lblBlogCount ? imgBlog
                : clicked == lblGZCount   ? imgGZ
                : clicked == lblFSCount   ? imgFS
                : clicked == lblSCCount   ? imgSC
                : clicked == imgFsNewMsg  ? imgFS
                                          : qobject_cast<TImage *>(clicked);
    // A sender that maps to no TImage is ignored.
    if (!tab)
        return;
    // Clicking the tab that is already selected keeps its image but still reloads.
    if (tab != m_selectedTab) {
        tab->showResPicture(tab->Hint() + u"2"_s);
        if (m_selectedTab)
            m_selectedTab->showResPicture(m_selectedTab->Hint() + u"1"_s);
        m_selectedTab = tab;
    }
    pnlInduduce->hide();
    // Feed tabs hand the list to the loader; contact tabs set Param2 first so that the wrapped
    // handlers route to this window.
    if (tab == imgBlog) {
        FeedLoader->LoadFeed(kLoadAction, ListKind::kUserMessages);
    } else if (tab == imgSC) {
        FeedLoader->LoadFeed(kLoadAction, ListKind::kUserCollection);
    } else if (tab == imgGZ) {
        sbxMyInfo->Param2 = ListKind::kFollows;
        loadContacts(kLoadAction);
    } else if (tab == imgFS) {
        newFans().removeAll(m_viewerId);
        if (isOwnProfile() && m_context.DataModule.LoginResponse)
            m_context.DataModule.LoginResponse->data.uc_new_fans = u"0"_s;
        sbxMyInfo->Param2 = ListKind::kFans;
        loadContacts(kLoadAction);
    } else if (tab == imgIntroduce) {
        // The introduction covers the list, whose last content stays underneath.
        pnlInduduce->show();
        pnlInduduce->raise();
    }
}

void TfrmPersonalInfo::loadContacts(const QString &action)
{
    TLoadUserInfoRequest request;
    request.ui_id = m_shownId;
    request.lu_id = m_viewerId;
    // Type "0" asks for follows and "1" for fans.
    request.type = sbxMyInfo->Param2 == ListKind::kFollows ? u"0"_s : u"1"_s;
    request.size = QString::number(kPageSize);
    request.RequestID = NewGuidName();
    request.Context1 = action;
    sbxMyInfo->Param1 = request.RequestID;
    // A first load clears the list and shows the loading strip. A load-more asks for Param3 + 1:
    // "1" gives page "2", and an empty Param3 also gives "2".
    if (action == kLoadAction) {
        request.page = u"1"_s;
        sbxMyInfo->Clear();
        lblMyInfoNullHint->hide();
        pnlMyInfoLoadmore->hide();
        pnlMyInfoLoad->show();
        pnlMyInfoLoad->raise();
    } else {
        request.page = QString::number((sbxMyInfo->Param3.isEmpty() ? 1 : sbxMyInfo->Param3.toInt()) + 1);
    }
    // The kind is captured now because Param2 may change before the answer; showContacts writes it
    // back when it adds records.
    const QString kind = sbxMyInfo->Param2;
    RunCall<TLoadUserInfoRequest, TLoadUserInfoResponse>(
        this, std::move(request), &LoadUserInfo,
        [this, kind](const TLoadUserInfoRequest &sent, TLoadUserInfoResponse &answer) {
            // closeEvent sets Tag to 1, so answers arriving after close, or for a request that has
            // been replaced, are dropped.
            if (Tag() == 1 || answer.RequestID != sbxMyInfo->Param1)
                return;
            showContacts(sent.Context1, kind, answer);
            // Param3 advances only after a load-more that brought rows; a first load sets it in
            // showContacts.
            if (sent.Context1 == kLoadMoreAction && answer.status != kStatusNoAnswer && answer.status != kStatusFailure
                && !answer.data.empty())
                sbxMyInfo->Param3 = sent.page;
            pnlMyInfoLoad->hide();
            // Load-more is enabled again for every accepted answer, failures included.
            sbxMyInfo->CanLoadMore = true;
            Q_EMIT ContactsAnswered(sent.Context1, answer.status);
        });
}

void TfrmPersonalInfo::showContacts(const QString &action, const QString &kind, TLoadUserInfoResponse &answer)
{
    if (answer.status == kStatusNoAnswer || answer.status == kStatusFailure)
        qCWarning(lcWindows) << "contacts" << kind << action << "not loaded: status" << answer.status << answer.error;
    // With no answer, a load-more only scrolls to the last item, and nothing else changes.
    if (answer.status == kStatusNoAnswer) {
        if (action == kLoadMoreAction)
            sbxMyInfo->ShowLastItem();
        return;
    }
    if (answer.status == kStatusFailure)
        return;
    if (answer.data.empty()) {
        // An empty page stops load-more and hides its strip.
        sbxMyInfo->LoadMoreStop = true;
        pnlMyInfoLoadmore->hide();
    } else {
        TKwoDataList records;
        for (std::unique_ptr<TUserfollow> &record : answer.data)
            records.append(TKwoData(std::shared_ptr<TUserfollow>(std::move(record))));
        answer.data.clear();
        sbxMyInfo->Param2 = kind;
        sbxMyInfo->AddData(records, action == kLoadAction ? amReplace : amAppend);
        // A page shorter than kPageSize ends paging; a full first page sets Param3 to "1".
        if (records.size() < kPageSize) {
            sbxMyInfo->LoadMoreStop = true;
            pnlMyInfoLoadmore->hide();
        } else if (action == kLoadAction) {
            sbxMyInfo->Param3 = u"1"_s;
        }
    }
    // The empty hint appears when GetCount(1) is zero after the answer.
    if (sbxMyInfo->GetCount(1) == 0)
        lblMyInfoNullHint->show();
}

QList<QWidget *> TfrmPersonalInfo::createContactViews(const TKwoDataList &dataList)
{
    QList<QWidget *> views;
    for (const TKwoData &each : dataList) {
        TLinkmanPanel *panel = CreateLinkmanPanel(sbxMyInfo->content(), std::static_pointer_cast<TUserfollow>(each));
        // The viewer's own row is marked as the owner's.
        panel->setOwnerObj(panel->Record().info.ui_id == m_viewerId);
        panel->OnNotice = [this](TBlogNoticeType type, TBlogNoticeSender &sender) { DoItemNotice(type, sender); };
        views << panel;
    }
    return views;
}

TLinkmanPanel *TfrmPersonalInfo::contactView(const QString &userId) const
{
    // A row is returned only while a contact kind is shown, so settleFollow leaves feed items
    // alone.
    return isContactKind(sbxMyInfo->Param2) ? qobject_cast<TLinkmanPanel *>(sbxMyInfo->FindItem(userId)) : nullptr;
}

void TfrmPersonalInfo::imgAddGZClick()
{
    const QString hint = imgAddGZ->Hint();
    // While a request runs the hint is empty, so repeated clicks do nothing.
    if (hint != kFollowHint && hint != kUnfollowHint)
        return;  // a request is running
    imgAddGZ->setCursor(Qt::WaitCursor);
    imgAddGZ->setHint(QString());
    imgAddGZ->showResPicture(u"loading"_s);
    if (hint == kFollowHint) {
        auto request = std::make_unique<TAttentionUserRequest>();
        request->ai_id = m_shownId;
        changeFollow(std::move(request), &AttentionUser, true);
    } else {
        auto request = std::make_unique<TCancelAttentionUserRequest>();
        request->ai_id = m_shownId;
        changeFollow(std::move(request), &CancelAttentionUser, false);
    }
}

template <class Request, class Response>
void TfrmPersonalInfo::changeFollow(std::unique_ptr<Request> request,
                                    void (*operation)(const Request &, Response &, QString &), bool follow)
{
    // A null request sends nothing, and the caller's button state is left as it is.
    if (!request)
        return;
    // The viewer is the one who follows or unfollows.
    request->ui_id = m_viewerId;
    const QString target = request->ai_id;
    RunCall<Request, Response>(this, std::move(*request), operation,
                               [this, target, follow](const Request &, Response &answer) {
                                   // The answer's data string is passed on as the new relation.
                                   settleFollow(target, follow, answer, answer.data);
                               });
}

void TfrmPersonalInfo::settleFollow(const QString &targetId, bool follow, const TBaseResponse &response,
                                    const QString &relation)
{
    // An answer without a status is the service's own error text (an HTTP failure).
    const bool succeeded = !response.status.isEmpty() && response.status != kStatusNoAnswer
                        && response.status != kStatusFailure;
    // The message is chosen in order: no answer gives kNoAnswerText; failure gives an
    // action-specific text; any other unsuccessful answer (an empty status) gives the body text,
    // or kNoAnswerText when that is empty.
    QString text = follow ? u"关注成功"_s : u"取消关注成功"_s;
    if (response.status == kStatusNoAnswer)
        text = kNoAnswerText;
    else if (response.status == kStatusFailure)
        text = follow ? u"关注失败"_s : u"删除失败"_s;
    else if (!succeeded)
        text = response.BodyText.isEmpty() ? kNoAnswerText : response.BodyText;
    ShowErrorHint(this, succeeded ? kHintSuccess : kHintFailure, text);

    // A failed change on the shown user puts the button back to its earlier state. On success,
    // followCountsChanged updates the button, because this window's viewer is the follower.
    if (!succeeded && targetId == m_shownId)
        setFollowButton(!follow);
    TLinkmanPanel *view = contactView(targetId);
    // An unfollow from your own follows list removes the row. Otherwise the row takes the answer's
    // relation when it is known and successful, and keeps its stored one if not.
    if (succeeded && view && !follow && sbxMyInfo->Param2 == ListKind::kFollows && isOwnProfile())
        sbxMyInfo->RemoveItemsByID({targetId});
    else if (view)
        SetLinkmanRelation(view, succeeded && isKnownRelation(relation) ? relation : view->Record().attention.ua_type);
    // On success, counts are updated in every open window that shows either user.
    if (succeeded)
        followCountsChanged(m_viewerId, targetId, follow ? 1 : -1);
    // FollowSettled is emitted for every answer.
    Q_EMIT FollowSettled(targetId, follow, response.status);
}

void TfrmPersonalInfo::imgTDClick()
{
    if (m_nickname.isEmpty())
        return;
    // The composer opens under a key built from the nickname and is set up with a mention of it.
    OpenComposerWith(m_context, kComposerMention + m_nickname,
                     [nickname = m_nickname](TfrmSendBlog &composer) { composer.SetupMention(nickname); });
}

void TfrmPersonalInfo::imgPrivateMessageClick()
{
    // This works only once the profile has supplied the nickname and the main window has installed
    // the link.
    if (!m_nickname.isEmpty() && MainWindowLinks().OpenPrivateMessage)
        MainWindowLinks().OpenPrivateMessage(m_shownId, m_nickname);
}

void TfrmPersonalInfo::DoItemNotice(TBlogNoticeType type, TBlogNoticeSender &sender)
{
    switch (type) {
    case bntImgGZ:
        changeFollow(sender.TakeRequest<TAttentionUserRequest>(), &AttentionUser, true);
        break;
    case bntImgDelGZ:
        changeFollow(sender.TakeRequest<TCancelAttentionUserRequest>(), &CancelAttentionUser, false);
        break;
    case bntImgPmsg:
        // A message from a contact row needs the row itself to supply the nickname.
        if (const TLinkmanPanel *view = contactView(sender.Value); view && MainWindowLinks().OpenPrivateMessage)
            MainWindowLinks().OpenPrivateMessage(sender.Value, view->Record().info.ui_nickname);
        break;
    default:
        // Any other notice goes to the shared list handler, whose callback takes one from the blog
        // count.
        DoListItemNotice(m_context, *this, *sbxMyInfo, type, sender,
                         [this](const QString &) { AddToCount(lblBlogCount, -1); });
        break;
    }
}

void TfrmPersonalInfo::showEvent(QShowEvent *event)
{
    TfrmKwoBase::showEvent(event);
    // The window joins the boss-key set on each show; it is removed on close and again on
    // destruction.
    m_context.DataModule.AddBossKeyWindow(this);
}

void TfrmPersonalInfo::closeEvent(QCloseEvent *event)
{
    // Tag 1 makes pending contact answers drop. The list and its content's releases are cleared
    // before the window is deleted.
    setTag(1);
    sbxMyInfo->Clear();
    ReleaseManager().ReleaseByParent(sbxMyInfo->content());
    m_context.DataModule.RemoveBossKeyWindow(this);
    event->accept();
}

void TfrmPersonalInfo::wheelEvent(QWheelEvent *event)
{
    // The wheel scrolls the list wherever the pointer is in the window.
    WheelScrollList(sbxMyInfo, event);
}

bool TfrmPersonalInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgBack && event->type() == QEvent::MouseButtonPress) {
        DragWindow(this);
    } else if (watched == sbxMyInfo && event->type() == QEvent::Resize) {
        // The load-more strip shows only while the content is taller than the viewport and paging
        // has not stopped.
        pnlMyInfoLoadmore->setVisible(sbxMyInfo->ContentHeight() > sbxMyInfo->viewport()->height()
                                      && !sbxMyInfo->LoadMoreStop);
    }
    return TfrmKwoBase::eventFilter(watched, event);
}

namespace {

void followCountsChanged(const QString &followerId, const QString &targetId, int delta)
{
    // Every live window is checked. The target's window viewed by the follower gets ±1 fans and
    // its follow button set; any window showing the follower gets ±1 follows.
    for (const QPointer<TfrmPersonalInfo> &window : registry()) {
        if (!window)
            continue;
        if (window->ShownId() == targetId && window->ViewerId() == followerId) {
            window->AddToCount(window->lblFSCount, delta);
            window->ShowFollowing(delta > 0);
        }
        if (window->ShownId() == followerId)
            window->AddToCount(window->lblGZCount, delta);
    }
}

// The screen position of a new window: cascaded from the newest open one, back to the
// corner when that would leave the screen; the first window is centred.
void placeWindow(TfrmPersonalInfo *window, const TfrmPersonalInfo *previous)
{
    // Without a screen, a 1024 × 768 area is assumed.
    const QRect screen = window->screen() ? window->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    if (!previous) {
        window->move(screen.center() - window->rect().center());
        return;
    }
    QPoint at = previous->pos() + QPoint(kCascadeX, kCascadeY);
    // Each window cascades 20 px right and 24 px down from the previous one: one at (100, 100)
    // places the next at (120, 124). Past the right or bottom edge, placement restarts at the
    // screen's top-left plus (24, 24).
    if (at.x() + window->width() > screen.right() || at.y() + window->height() > screen.bottom())
        at = screen.topLeft() + QPoint(kCascadeX + 4, kCascadeY);
    window->move(at);
}

} // namespace

TfrmPersonalInfo *OpenPersonalInfo(const TClientContext &context, const QString &shownId, const QString &viewerId)
{
    // Empty ids open nothing and return null.
    if (shownId.isEmpty() || viewerId.isEmpty())
        return nullptr;
    // An existing window for the shown user is restored and activated, whichever viewer it has.
    for (const QPointer<TfrmPersonalInfo> &open : registry()) {
        if (open && open->ShownId() == shownId) {
            open->showNormal();
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    // The previous window is taken before the append. A null entry here gives null, so the new
    // window is centred.
    const TfrmPersonalInfo *previous = registry().isEmpty() ? nullptr : registry().constLast().data();
    auto *window = new TfrmPersonalInfo(context, shownId, viewerId);
    // This title holds only until the profile answer replaces it with the nickname.
    window->setWindowTitle(u"用户"_s + shownId + u"的资料"_s);
    registry().append(window);
    // The profile request and the blog tab's first load both run asynchronously.
    window->RequestProfile();
    window->imgBlogClick(window->imgBlog);
    placeWindow(window, previous);
    if (window->HasUnseenFans())
        window->imgFsNewMsg->show();
    window->show();
    return window;
}

void NotifyNewFan(const QString &userId)
{
    // The search runs newest first, and only the newest window for the user gets the fan. With no
    // such window, the id is remembered once.
    for (auto it = registry().crbegin(); it != registry().crend(); ++it) {
        if (*it && (*it)->ShownId() == userId) {
            (*it)->AddNewFan();
            return;
        }
    }
    if (!newFans().contains(userId))
        newFans().append(userId);
}

QList<TfrmPersonalInfo *> PersonalInfoWindows()
{
    QList<TfrmPersonalInfo *> windows;
    // Only live windows are returned.
    for (const QPointer<TfrmPersonalInfo> &window : registry()) {
        if (window)
            windows << window;
    }
    return windows;
}

void InstallPersonalInfoLinks(const TClientContext &context)
{
    TMainWindowLinks &links = MainWindowLinks();
    // The context is copied into the link.
    links.OpenPersonalInfo = [context](const QString &shownId, const QString &viewerId) {
        OpenPersonalInfo(context, shownId, viewerId);
    };
    // The second argument is ignored.
    links.NotifyNewFan = [](const QString &userId, const QString &) { NotifyNewFan(userId); };
}

} // namespace velmor
