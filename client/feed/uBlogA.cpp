/*
 * Builds one feed message panel (TBlogA) and the grey forwarded part (TBlogAEx) inside it: avatar,
 * name, badge, age, text cut by its markup, picture, voice, the forwarded bubble, a source line
 * and the action buttons, and then grows the panel to fit its lowest child. Clicks on any of these
 * become calls to the one notice handler set on the panel, which the panel also hands to its
 * forwarded part. Commands such as collect, delete, comment and forward carry a request object in
 * the sender. Two timers run after Build: tmrLoad polls until the images stop loading, and tmrAge
 * keeps the age text current. A busy button shows its loading image until RestoreAction is called
 * for it.
 */
#include "uBlogA.h"

#include "DeleteMessageCollectionVo.h"
#include "DeleteMessageVo.h"
#include "LoadNewVo.h"
#include "SendCommentVo.h"
#include "SendMessageVo.h"
#include "SendWeiboForwardVo.h"
#include "VelmorFonts.h"
#include "WeiboCollectionVo.h"
#include "uBlogCanvas.h"
#include "uBlogLabel.h"
#include "uContentEt.h"
#include "uContentImgEntity.h"
#include "uFeedResources.h"
#include "uHeadEt.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoNetImage.h"
#include "uKwoPublicDate.h"
#include "uKwoPublicPicture.h"
#include "uVoicePnl.h"

#include "AppSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QUrl>

#include <functional>
#include <iterator>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

// Left edge of the name, the body and the forwarded part: the 36 px avatar at x 12 ends at 48, and
// this adds a 9 px gap.
constexpr int kNameLeft = 57;
// Largest picture width and height. The panel also reserves this full height below its text,
// whatever the picture's real size.
constexpr int kPicBox = 120;
constexpr int kLoadPollMs = 1000;
// Only the first age refresh waits this long. After that, ageTick sets the interval from the text
// it shows.
constexpr int kFirstAgeMs = 5000;
// Time windows for BlogAddressRule. While a message is younger than this, its image or voice host
// is swapped for ImageHostAddress.
constexpr int kAvatarUrlSeconds = 300;
constexpr int kPictureUrlSeconds = 300;
constexpr int kVoiceUrlSeconds = 60;
constexpr int kExPictureUrlSeconds = 60;
// Fill of the forwarded part, also used for the bubble strips that drawBubble paints around it.
const QColor kExFill(246, 246, 246);
const QColor kBubbleLine(238, 238, 238);
const QColor kSeparator(218, 218, 218);
const QColor kMenuSelection(176, 176, 255);

// What a view kind (ViewKind 0 to 3) changes in a panel: the text widths and the buttons.
struct TViewKindLook
{
    // Width of the panel's own text before it wraps.
    int TextWidth;
    int ForwardWidth;     // of the forwarded part's text
    int CommentLeft;      // comment, forward and more in a row from here; kNoButton: none
    int MoreOnlyLeft;     // only the more button, here; kNoButton: none
    bool TalkLabel;       // "对TA说" under the age
};

constexpr int kNoButton = -1;

// Indexed by view kind.
const TViewKindLook kViewKinds[] = {
    {185, 226, kNoButton, kNoButton, true},   // kViewChatRoom
    {253, 226, 250, kNoButton, false},        // kViewWindowFeed
    {185, 152, 175, kNoButton, false},        // kViewMainFeed
    {303, 190, kNoButton, 345, false},        // kViewPrivateMessage
};
// The table must have one row for each view kind up to kViewPrivateMessage, so a new kind needs a
// new row here.
static_assert(std::size(kViewKinds) == kViewPrivateMessage + 1);
// A kind outside the table: widths as kind 0, no buttons, no label.
const TViewKindLook kOtherViewKind{185, 226, kNoButton, kNoButton, false};

// Any kind outside 0 to 3, such as -1 or 4, gets kOtherViewKind.
const TViewKindLook &viewKindLook(int kind)
{
    return kind >= 0 && kind < int(std::size(kViewKinds)) ? kViewKinds[kind] : kOtherViewKind;
}

// Bit is tested against the panel's menu bits. Caption is both shown in the menu and matched by
// RunMenuItem.
struct TMenuItem
{
    int Bit;
    const char16_t *Caption;
    TBlogNoticeType Notice;
};

// The table order is the order of the popup menu's items and of BlogMenuCaptions.
const TMenuItem kMenuItems[] = {
    {mbCollect, u"收藏", bntImgSC},
    {mbDelete, u"删除", bntImgDel},
    {mbAtTa, u"@TA", bntImgTD},
    {mbHomePage, u"进入微博主页", bntImgInfoP},
    {mbDeleteCollect, u"删除收藏", bntImgDelSC},
    {mbDeletePrivate, u"删除私信", bntImgDelPMsg},
};

// For example, type 2 gives UserWriteHost followed by "/userlevel/t_2.png".
QString badgeUrl(int type)
{
    return AppSettings::get().UserWriteHost + u"/userlevel/t_%1.png"_s.arg(type);
}

// The badge when ui_type is a non-zero integer; `hints` by type.
TKwoNetImage *makeBadge(QWidget *parent, const QString &uiType, const TBlogLabel *name,
                        const QString &hint)
{
    // A ui_type that is not an integer, or is 0, gives no badge. Callers therefore keep a possibly
    // null imgBadge, and loading() accepts null.
    bool ok = false;
    const int type = uiType.toInt(&ok);
    if (!ok || type == 0)
        return nullptr;
    auto *badge = new TKwoNetImage(parent);
    badge->setStretch(true);
    badge->HightQuality = false;
    badge->TryTimes = 3;
    // right() + 1 is the first column after the name, so the badge starts 3 px to the name's right
    // and 2 px above its top.
    badge->setGeometry(name->geometry().right() + 1 + 2, name->y() - 2, 15, 16);
    badge->setHint(hint);
    badge->setShowHint(!hint.isEmpty());
    badge->show();
    badge->LoadUrl(badgeUrl(type));
    return badge;
}

TVoicePnl *makeVoice(QWidget *parent, int left, int top, const QString &id, const QString &url,
                     const QString &duration)
{
    auto *voice = new TVoicePnl(parent);
    voice->move(left, top);
    voice->setVoiceID(id);
    voice->setVoiceUrl(url);
    voice->setPosText(u"00:00"_s);
    // SecondsToClock turns the duration string into the clock text shown beside the zero position.
    voice->setDurationText(SecondsToClock(duration));
    voice->show();
    voice->SyncWithPlayer();
    return voice;
}

void setupContent(TContentEt &content, int left, int top, int maxWidth)
{
    const QFont font = TBlogLook::TextFont();
    content.Left = left;
    content.Top = top;
    content.MaxWidth = maxWidth;
    content.LineSpace = 10;
    content.FaceWidth = 20;
    content.FaceHeight = 20;
    content.TextFont = {font, TBlogLook::TextColour};
    // Mentions, channels and links share the name colour. Plain text uses the text colour.
    content.AtFont = content.ChannelFont = content.UrlFont = {font, TBlogLook::NameColour};
}

// Only the pair "\r\n" is removed; a lone "\r" or "\n" stays. The markup is passed on unchanged,
// so its token texts are looked for in the stripped text.
QString withoutCrLf(QString text)
{
    return text.remove(u"\r\n"_s);
}

using TBodyNotice = std::function<void(TBlogNoticeType type, const QString &value)>;

// How a message body (text, picture, voice) is laid out; the panel and its forwarded part
// differ only in these.
struct TBodySpec
{
    int Left;
    int Top;                   // below the name
    int TextWidth;
    int PictureUrlSeconds;
    bool ReservesPictureBox;   // below the picture means below its whole box, else its real size
};

struct TBodyParts
{
    // Content and Picture go to the caller, which keeps them alive. Voice is a child widget owned
    // by the panel.
    std::unique_ptr<TContentEt> Content;
    std::unique_ptr<TContentImgEntity> Picture;
    TVoicePnl *Voice = nullptr;
    int Above = 0;             // below the text, or the name without text
    int PictureBottom = -1;    // -1: no picture
    int VoiceBottom = -1;      // -1: no voice
};

// Text below the name, picture below the text + 10, voice below the picture (or the text)
// + 10; links and picture clicks become notices.
TBodyParts layOutBody(QWidget *panel, TBlogCanvas *background, const TLoadNewInfo &message,
                      const QString &createTimeMs, const TBodySpec &spec, const TBodyNotice &notice)
{
    // Example: Top 30 and a text 40 px high give Above 70, so the picture starts at 80. When the
    // box is reserved, PictureBottom is 80 + 120 = 200, and the voice starts at 210.
    TBodyParts parts;
    parts.Above = spec.Top;
    if (!message.mi_content.isEmpty()) {
        parts.Content = std::make_unique<TContentEt>(panel, background);
        setupContent(*parts.Content, spec.Left, spec.Top, spec.TextWidth);
        parts.Content->OnLinkClick = [notice](int kind, const QString &value) {
            // The link kind from the content is passed on as the notice type exactly as it is.
            notice(static_cast<TBlogNoticeType>(kind), value);
        };
        parts.Content->SetContent(withoutCrLf(message.mi_content), message.mi_content_blag);
        parts.Above = parts.Content->Top + parts.Content->TextHeight;
    }
    if (!message.mi_image_b.isEmpty()) {
        parts.Picture = std::make_unique<TContentImgEntity>(panel, background);
        parts.Picture->SetPos(spec.Left, parts.Above + 10);
        parts.Picture->MaxSize = QSize(kPicBox, kPicBox);
        parts.Picture->LoadingResName = u"loading"_s;
        parts.Picture->PicUrl = BlogAddressRule(message.mi_image_b, createTimeMs, spec.PictureUrlSeconds);
        parts.Picture->OnPicClick = [notice](TContentImgEntity *picture) {
            // A picture click is ignored until the picture has a local file that still exists. The
            // notice carries that file's path.
            if (!picture->LocalPath.isEmpty() && QFileInfo::exists(picture->LocalPath))
                notice(bntImgPic, picture->LocalPath);
        };
        parts.Picture->Show();
        // The panel keeps the whole box so later rows do not move when the picture arrives. The
        // forwarded part uses the picture's real size.
        parts.PictureBottom = spec.ReservesPictureBox ? parts.Above + 10 + kPicBox
                                                      : parts.Picture->BoxRect().bottom() + 1;
    }
    if (!message.mi_voice.isEmpty()) {
        // The voice goes below the picture when there is one, otherwise below the text or the
        // name.
        const int top = (parts.PictureBottom >= 0 ? parts.PictureBottom : parts.Above) + 10;
        parts.Voice = makeVoice(panel, spec.Left, top, message.mi_id,
                                BlogAddressRule(message.mi_voice, createTimeMs, kVoiceUrlSeconds),
                                message.mi_duration);
        parts.VoiceBottom = parts.Voice->geometry().bottom() + 1;
    }
    return parts;
}

bool loading(const TKwoNetImage *image)
{
    // A missing image counts as not loading.
    return image && image->LoadStatus() == lsLoading;
}

} // namespace

// ---------------------------------------------------------------------------------------

QFont TBlogLook::TextFont()
{
    return QFont(SongTi(), 9);
}

const QColor TBlogLook::NameColour(77, 200, 238);
const QColor TBlogLook::TextColour(67, 67, 67);
const QColor TBlogLook::AgeColour(160, 173, 185);
const QColor TBlogLook::TalkColour(69, 133, 186);

// For example, bits mbCollect | mbAtTa give the captions of those two rows, in table order.
QStringList BlogMenuCaptions(int bits)
{
    QStringList captions;
    for (const TMenuItem &item : kMenuItems) {
        if (bits & item.Bit)
            captions << QString::fromUtf16(item.Caption);
    }
    return captions;
}

QString BlogSourceText(const QString &miFlag)
{
    static const QStringList names{u"Web网页"_s, u"Android客户端"_s, u"iPhone客户端"_s, u"PC客户端"_s,
                                   u"新浪"_s,    u"腾讯"_s,          u"人人"_s};
    bool ok = false;
    // The flag is trimmed and then indexes the seven names. Text that is not a number, or a value
    // that is negative or 7 or more, gives the fallback name.
    const int flag = miFlag.trimmed().toInt(&ok);
    const QString name = ok && flag >= 0 && flag < names.size() ? names.at(flag) : u"其它"_s;
    return u"来自"_s + name;
}

QString BlogAgeText(const QString &createTimeMs)
{
    const QDateTime created = UnixMsToDateTime(createTimeMs);
    // A creation time that cannot be read gives an empty age, and the label then shows nothing.
    return created.isValid() ? FriendlyTime(created) : QString();
}

// The refresh follows the unit shown: every minute for a minutes text, every hour for hours, and
// every day for days, months or years. Any other text, including an empty one, is checked again
// after 5 s.
int BlogAgeInterval(const QString &ageText)
{
    if (ageText.endsWith(u"分钟前"_s))
        return 60'000;
    if (ageText.endsWith(u"小时前"_s))
        return 3'600'000;
    if (ageText.endsWith(u"天前"_s) || ageText.endsWith(u"个月前"_s) || ageText.endsWith(u"年前"_s))
        return 86'400'000;
    return 5000;
}

QString BlogAddressRule(const QString &url, const QString &createTimeMs, int seconds)
{
    bool ok = false;
    const qint64 created = createTimeMs.toLongLong(&ok);
    // The URL stays as it is when the time cannot be read or the message is at least `seconds`
    // old. For example, with 300 s, an age of 100 s goes on to the host swap and an age of 300 s
    // does not.
    if (!ok || QDateTime::currentMSecsSinceEpoch() - created >= qint64(seconds) * 1000)
        return url;
    QUrl address(url);
    const AppSettings &settings = AppSettings::get();
    // Only URLs on ImageHost, compared without case, have their host replaced. The path and query
    // stay.
    if (address.host().compare(settings.ImageHost, Qt::CaseInsensitive) != 0)
        return url;
    address.setHost(settings.ImageHostAddress);
    return address.toString();
}

// ---------------------------------------------------------------------------------------

TBlogAEx::TBlogAEx(QWidget *owner, const TLoadNewInfo &forwarded, int kind, const QString &createTimeMs)
    : QWidget(owner)
{
    // Starts 12 px high and grows in the constructor. The background is made 1000 px tall until
    // the final height is known.
    resize(owner->width() - 90, 12);
    m_bg = new TBlogCanvas(this, kExFill);
    m_bg->setGeometry(0, 0, width(), 1000);
    // Moving the pointer over the background reaches the shared image-mouse handler with no image.
    m_bg->OnMouseMoveNew = [this](QMouseEvent *event) { TImgMouseEventCommon::instance().ImgMouseMove(nullptr, event); };

    const QFont font = TBlogLook::TextFont();
    lblName = new TBlogLabel(this, font, TBlogLook::NameColour);
    lblName->move(14, 14);
    lblName->SetCaption(forwarded.info.ui_nickname);
    lblName->setToolTip(forwarded.info.ui_nickname + u"("_s + forwarded.info.ui_loginname + u")"_s);
    const QString authorId = forwarded.info.ui_id;
    lblName->SetClick([this, authorId] { notice(bntImgInfoP, authorId); });
    // The forwarded author's badge hints differ from those in the panel's header.
    static const QStringList hints{QString(), u"签约"_s, u"主播"_s, u"广告"_s};
    const int type = forwarded.info.ui_type.toInt();
    imgBadge = makeBadge(this, forwarded.info.ui_type, lblName, type > 0 && type < hints.size() ? hints.at(type) : QString());

    lblTime = new TBlogLabel(this, font, TBlogLook::AgeColour);
    lblTime->SetCaption(BlogAgeText(forwarded.mi_createtime));
    lblTime->move(width() - 7 - lblTime->width(), 13);
    lblTime->setCursor(Qt::PointingHandCursor);

    // The forwarded text starts under the name at the name's x. It uses the kind's forward width
    // and the 60 s URL window, and keeps the picture at its real size.
    const TBodySpec spec{lblName->x(), lblName->geometry().bottom() + 1, viewKindLook(kind).ForwardWidth,
                         kExPictureUrlSeconds, /*ReservesPictureBox=*/false};
    TBodyParts body = layOutBody(this, m_bg, forwarded, createTimeMs, spec,
                                 [this](TBlogNoticeType type, const QString &value) { notice(type, value); });
    m_content = std::move(body.Content);
    m_picture = std::move(body.Picture);
    VoicePnl = body.Voice;
    // Height is the lowest of: the text bottom, the picture bottom + 5 and the voice bottom, then
    // + 5. The part only grows.
    int lowest = body.Above;
    if (body.PictureBottom >= 0)
        lowest = qMax(lowest, body.PictureBottom + 5);
    lowest = qMax(lowest, body.VoiceBottom);
    if (height() < lowest + 5)
        resize(width(), lowest + 5);
    m_bg->setGeometry(rect());
}

TBlogAEx::~TBlogAEx() = default;

bool TBlogAEx::Loading() const
{
    // The forwarded part is still loading while its badge loads or its picture's LoadState is 1.
    return loading(imgBadge) || (m_picture && m_picture->LoadState == 1);
}

void TBlogAEx::notice(TBlogNoticeType type, const QString &value)
{
    if (!BlogANoticeEvent)
        return;
    // Notices from the forwarded part carry only a value, never a request.
    TBlogNoticeSender sender{value, {}};
    BlogANoticeEvent(type, sender);
}

// ---------------------------------------------------------------------------------------

TBlogA::TBlogA(QWidget *owner)
    : QWidget(owner)
{
    // Hidden until Build has laid everything out.
    setVisible(false);
    // A panel without an owner starts 0 px wide.
    resize(owner ? owner->width() : 0, 12);
    m_bg = new TBlogCanvas(this);
    m_bg->setGeometry(0, 0, width(), 1000);
    m_bg->OnMouseMoveNew = [](QMouseEvent *event) { TImgMouseEventCommon::instance().ImgMouseMove(nullptr, event); };
    tmrLoad.setInterval(kLoadPollMs);
    tmrAge.setInterval(kFirstAgeMs);
    connect(&tmrLoad, &QTimer::timeout, this, &TBlogA::loadPoll);
    connect(&tmrAge, &QTimer::timeout, this, &TBlogA::ageTick);
}

// The menu is made without a parent, so it is deleted here.
TBlogA::~TBlogA()
{
    tmrLoad.stop();
    tmrAge.stop();
    delete m_menu;
}

void TBlogA::setBlogANoticeEvent(TBlogANoticeEvent handler)
{
    // Stored for children made later. A forwarded part that already exists gets the new handler
    // too, so setting it before or after Build both work.
    m_notice = handler;
    if (m_ex)
        m_ex->BlogANoticeEvent = std::move(handler);
}

void TBlogA::AdoptData(std::unique_ptr<TLoadNewData> data)
{
    // Keeps alive data that was made for this panel. Data still points into it.
    m_ownedData = std::move(data);
}

// Reads data->message, and data->comment through Data in buildBody. The steps run in this order
// because the body hangs below the name's bottom and the buttons share the source line's top.
void TBlogA::Build(TLoadNewData *data, int kind)
{
    Data = data;
    ViewKind = kind;
    const TLoadNewInfo &message = data->message;
    CreateTime = message.mi_createtime;
    m_messageId = message.mi_id;
    m_authorId = message.info.ui_id;
    m_nickname = message.info.ui_nickname;
    m_text = message.mi_content;
    m_markup = message.mi_content_blag;
    m_hasPicture = !message.mi_image_b.isEmpty();
    m_hasVoice = !message.mi_voice.isEmpty();

    buildHeader(message);
    const int sourceTop = buildBody(message, lblName->geometry().bottom() + 1);
    buildButtons(sourceTop);

    int lowest = 0;
    // Visible direct children other than the background count. The hidden chat-room forward button
    // does not.
    for (const QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_bg && !child->isHidden())
            lowest = qMax(lowest, child->geometry().bottom() + 1);
    }
    // The picture box and the forwarded part's bubble, which reaches 6 px below the part, are
    // added on their own.
    if (m_picture)
        lowest = qMax(lowest, m_picture->BoxRect().bottom() + 1);
    if (m_ex)
        lowest = qMax(lowest, m_ex->geometry().bottom() + 1 + 6);
    if (height() < lowest + 5)
        resize(width(), lowest + 5);
    // The separator goes on the last row of the final height, so it is drawn only after the
    // resize.
    drawSeparator();
    setVisible(true);
    m_bg->setGeometry(rect());
    // Polls every second until loadPoll sees nothing loading.
    tmrLoad.start();
}

void TBlogA::buildHeader(const TLoadNewInfo &message)
{
    m_head = std::make_unique<THeadEt>(this);
    m_head->SetPos(12, 12);
    m_head->SetSize(36, 36);
    // Falls back to the "nohead" resource when there is no avatar URL.
    m_head->DefaultResName = u"nohead"_s;
    m_head->FrameResPrefix = u"txk_"_s;
    m_head->SetHint(u"进入%1的首页"_s.arg(message.info.ui_nickname));
    if (!message.info.ui_avatar.isEmpty())
        m_head->AvatarUrl = BlogAddressRule(message.info.ui_avatar, CreateTime, kAvatarUrlSeconds);
    // Only head event kind 3 opens the author's page.
    m_head->OnHeadEvent = [this](int kind) {
        if (kind == 3)
            notice(bntImgInfoP, m_authorId);
    };
    m_head->Show();

    const QFont font = TBlogLook::TextFont();
    lblName = new TBlogLabel(this, font, TBlogLook::NameColour);
    lblName->move(kNameLeft, 14);
    lblName->SetCaption(message.info.ui_nickname);
    lblName->setToolTip(message.info.ui_nickname + u"("_s + message.info.ui_loginname + u")"_s);
    lblName->SetClick([this] { notice(bntImgInfoP, m_authorId); });
    lblName->show();

    // Badge hints by ui_type 1 and 2. Other non-zero types get a badge with no hint.
    static const QStringList hints{QString(), u"签约口袋"_s, u"主持人"_s};
    const int type = message.info.ui_type.toInt();
    imgBadge = makeBadge(this, message.info.ui_type, lblName, type > 0 && type < hints.size() ? hints.at(type) : QString());

    lblTime = new TBlogLabel(this, font, TBlogLook::AgeColour);
    lblTime->SetCaption(BlogAgeText(CreateTime));
    placeAge();
    lblTime->show();
    // The first refresh comes after the timer's starting interval; each tick then sets the
    // next interval by the text it shows.
    tmrAge.start();
}

// Returns the top of the source line, where buildButtons also places its row.
int TBlogA::buildBody(const TLoadNewInfo &message, int nameBottom)
{
    const TBodySpec spec{kNameLeft, nameBottom, viewKindLook(ViewKind).TextWidth, kPictureUrlSeconds,
                         /*ReservesPictureBox=*/true};
    TBodyParts body = layOutBody(this, m_bg, message, CreateTime, spec,
                                 [this](TBlogNoticeType type, const QString &value) { notice(type, value); });
    m_content = std::move(body.Content);
    m_picture = std::move(body.Picture);
    VoicePnl = body.Voice;
    const int above = body.Above;
    const int voiceBottom = body.VoiceBottom;
    int exBottom = -1;
    const TLoadNewInfo &forwarded = Data->comment;
    if (!forwarded.mi_id.isEmpty()) {
        m_ex = new TBlogAEx(this, forwarded, ViewKind, CreateTime);
        // 22 px below the text leaves room for the bubble pieces that drawBubble paints from 10 px
        // above the part.
        m_ex->move(kNameLeft, above + 22);
        m_ex->BlogANoticeEvent = m_notice;
        m_ex->show();
        drawBubble(m_ex->geometry());
        exBottom = m_ex->geometry().bottom() + 1;
    }

    // The source line goes 16 px below a forwarded part, else 10 below the voice, else below the
    // reserved picture box. For example, Above 70 gives 70 + 120 + 20 = 210, which is 10 px under
    // the box. Otherwise it goes 10 below the text.
    int sourceTop = above + 10;
    if (exBottom >= 0)
        sourceTop = exBottom + 16;
    else if (voiceBottom >= 0)
        sourceTop = voiceBottom + 10;
    else if (m_hasPicture)
        sourceTop = above + kPicBox + 20;
    lblSource = new TBlogLabel(this, TBlogLook::TextFont(), TBlogLook::AgeColour);
    lblSource->move(12, sourceTop);
    lblSource->SetCaption(BlogSourceText(message.mi_flag));
    lblSource->show();
    return sourceTop;
}

void TBlogA::buildButtons(int top)
{
    // Each button is 17 × 14 px. Its resource is the prefix plus "1", and the same prefix is its
    // tag for the shared mouse handler.
    auto button = [this, top](const QString &prefix, int left) {
        auto *image = new TImage(this);
        AttachImgMouseEvent(image, imfMouseMove | imfMouseDown | imfMouseUp, kImgButtonTag, prefix);
        LoadResImage(*image, prefix + u"1"_s);
        image->setGeometry(left, top, 17, 14);
        image->show();
        return image;
    };
    const TViewKindLook &look = viewKindLook(ViewKind);
    // Comment, forward and more sit in a row 5 px apart. For example, CommentLeft 250 puts them at
    // 250, 272 and 294.
    if (look.CommentLeft != kNoButton) {
        imgPL = button(u"bt_pl"_s, look.CommentLeft);
        imgZF = button(u"bt_zf"_s, imgPL->geometry().right() + 1 + 5);
        imgGD = button(u"bt_gd"_s, imgZF->geometry().right() + 1 + 5);
    } else if (look.MoreOnlyLeft != kNoButton) {
        imgGD = button(u"bt_gd"_s, look.MoreOnlyLeft);
    }
    if (imgPL)
        feed::OnClicked(imgPL, [this] { commentOrForward(false); });
    if (imgZF)
        feed::OnClicked(imgZF, [this] {
            // Forward clicks are ignored while m_forwardBusy is set. RestoreAction(0) clears it.
            if (!m_forwardBusy)
                commentOrForward(true);
        });
    if (imgGD)
        feed::OnClicked(imgGD, [this] { openMenu(); });
    if (!look.TalkLabel)
        return;
    // The chat-room forward belongs to a button that stays hidden.
    imgZF = button(u"bt_zf"_s, 175);
    imgZF->hide();
    lblTD = new TBlogLabel(this, TBlogLook::TextFont(), TBlogLook::TalkColour);
    lblTD->SetCaption(u"对TA说"_s);
    lblTD->SetHoverLook(Qt::red);
    // Right-aligned with the age label, on the source line's row.
    lblTD->move(lblTime->geometry().right() + 1 - lblTD->width(), top);
    lblTD->SetClick([this] {
        TBlogNoticeSender sender;
        sender.Value = m_nickname;
        // The private-message request names the author. Value carries the nickname.
        auto vo = std::make_unique<TPrivateMessageVO>();
        vo->ui_id = m_authorId;
        vo->ui_nickname = m_nickname;
        sender.Request = std::move(vo);
        notice(bntImgChatRoomTD, sender);
    });
    lblTD->show();
}

void TBlogA::placeAge()
{
    // Leaves room for the style's scroll bar plus 12 px, so the age does not sit under a scroll
    // bar.
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int right = width() - scrollBar - 12;
    lblTime->move(right - lblTime->width(), 13);
}

void TBlogA::ageTick()
{
    const QString text = BlogAgeText(CreateTime);
    // The label is moved only when the text changes, since its width can change with it.
    if (text != lblTime->Caption()) {
        lblTime->SetCaption(text);
        placeAge();
    }
    tmrAge.setInterval(BlogAgeInterval(text));
}

void TBlogA::loadPoll()
{
    // Waits while the avatar, the badge, the picture or the forwarded part still loads.
    if ((m_head && m_head->LoadState == 1) || loading(imgBadge) || (m_picture && m_picture->LoadState == 1)
        || (m_ex && m_ex->Loading()))
        return;
    // Marks the panel as fully loaded and ends the polling for good.
    m_tag = 1;
    m_loadComplete = true;
    tmrLoad.stop();
}

void TBlogA::drawBubble(const QRect &ex)
{
    const int L = ex.left(), T = ex.top(), W = ex.width(), H = ex.height();
    // Draws on a canvas at least as tall as the bubble's bottom strip, 6 px below the forwarded
    // part.
    QPainter painter(&m_bg->Canvas(T + H + 6));
    auto drawRes = [&painter](int x, int y, const QString &name) {
        const QPixmap piece = feed::ResPixmap(name);
        // A missing resource piece is skipped, and the fill and lines are still drawn.
        if (!piece.isNull())
            painter.drawPixmap(x, y, piece);
    };
    drawRes(L, T - 10, u"9gg_dhk_1"_s);
    drawRes(L + W - 6, T - 5, u"9gg_dhk_3"_s);
    // Fills the 5 px strip above the part, from 34 px in to just before the right corner piece.
    // The bottom strip below is 6 px high.
    painter.fillRect(QRect(QPoint(L + 34, T - 5), QPoint(L + W - 6 - 1, T - 1)), kExFill);
    drawRes(L, T + H, u"9gg_dhk_7"_s);
    drawRes(L + W - 6, T + H, u"9gg_dhk_5"_s);
    painter.fillRect(QRect(QPoint(L + 34, T + H), QPoint(L + W - 6 - 1, T + H + 6 - 1)), kExFill);
    painter.setPen(kBubbleLine);
    // Lines end one pixel short of their end point, as on the old canvas.
    painter.drawLine(L + 34, T - 5, L + W - 7, T - 5);
    painter.drawLine(L + W, T, L + W, T + H - 1);
    painter.drawLine(L + 34, T + H + 5, L + W - 7, T + H + 5);
    // The side lines sit just outside the part: at L - 1 and at L + W.
    painter.drawLine(L - 1, T, L - 1, T + H - 1);
}

void TBlogA::drawSeparator()
{
    const int y = height() - 1;
    QPainter painter(&m_bg->Canvas(height()));
    // Clears the last row with the fill colour first, so a separator redrawn after a resize does
    // not stack on the old one.
    painter.fillRect(QRect(0, y, width(), 1), m_bg->FillColor());
    QPen pen(kSeparator);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // The dotted line is inset 6 px from both sides.
    painter.drawLine(6, y, width() - 6 - 1, y);
}

void TBlogA::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // While hidden, Build sizes the background itself once it is done.
    if (isVisible())
        m_bg->setGeometry(rect());
}

void TBlogA::notice(TBlogNoticeType type, TBlogNoticeSender &sender)
{
    if (m_notice)
        m_notice(type, sender);
}

void TBlogA::notice(TBlogNoticeType type, const QString &value)
{
    TBlogNoticeSender sender{value, {}};
    notice(type, sender);
}

// Drops the built menu so the next open builds one with the new bits.
void TBlogA::SetMenuItems(int bits)
{
    m_menuBits = bits;
    delete m_menu;
    m_menu = nullptr;
}

void TBlogA::openMenu()
{
    // Ignored while a menu action waits for RestoreAction(1), or when no item is allowed.
    if (m_moreBusy || m_menuBits == 0)
        return;
    if (!m_menu) {
        m_menu = new QMenu();
        m_menu->setStyleSheet(u"QMenu::item:selected { background: %1; border: 1px solid %1; }"_s.arg(kMenuSelection.name()));
        for (const TMenuItem &item : kMenuItems) {
            if (m_menuBits & item.Bit) {
                const int bit = item.Bit;
                m_menu->addAction(QString::fromUtf16(item.Caption), this, [this, bit] { menuAction(bit); });
            }
        }
    }
    // Pops up under the more button. openMenu is connected only to that button, so imgGD exists
    // here.
    m_menu->popup(imgGD->mapToGlobal(QPoint(0, imgGD->height())));
}

void TBlogA::RunMenuItem(const QString &caption)
{
    for (const TMenuItem &item : kMenuItems) {
        // Runs an item by its caption, with the same bit and busy checks as a menu click. An
        // unknown caption does nothing.
        if ((m_menuBits & item.Bit) && caption == QString::fromUtf16(item.Caption) && !m_moreBusy)
            return menuAction(item.Bit);
    }
}

void TBlogA::menuAction(int bit)
{
    // Collect is the default type. Each case sets its own type and payload.
    TBlogNoticeSender sender;
    TBlogNoticeType type = bntImgSC;
    switch (bit) {
    case mbCollect: {
        auto request = std::make_unique<TWeiboCollectionRequest>();
        request->ui_id = UserID;
        request->mi_id = m_messageId;
        sender.Request = std::move(request);
        break;
    }
    case mbDelete: {
        auto request = std::make_unique<TDeleteMessageRequest>();
        request->ui_id = UserID;
        request->mi_id = m_messageId;
        sender.Request = std::move(request);
        type = bntImgDel;
        break;
    }
    case mbDeleteCollect: {
        auto request = std::make_unique<TDeleteMessageCollectionRequest>();
        request->ui_id = UserID;
        request->mi_id = m_messageId;
        sender.Request = std::move(request);
        type = bntImgDelSC;
        break;
    }
    // Deleting a private message carries the message id as Value instead of a request.
    case mbDeletePrivate:
        sender.Value = m_messageId;
        type = bntImgDelPMsg;
        break;
    case mbAtTa:
        // @TA and the home page (the default, also for any other bit) notify at once and do not
        // make the more button busy.
        return notice(bntImgTD, m_nickname);
    default:
        return notice(bntImgInfoP, m_authorId);
    }
    // Reached only by the four request-like actions. They keep the more button busy until
    // RestoreAction(1).
    setMoreBusy();
    notice(type, sender);
}

void TBlogA::setMoreBusy()
{
    m_moreBusy = true;
    imgGD->setHint(QString());
    LoadResImage(*imgGD, u"loading"_s);
}

void TBlogA::RestoreAction(int which)
{
    // which 0 is the forward button; which 1 to 4 is the more button. Other values, or a button
    // that was never made, change nothing.
    TImage *button = which == 0 ? imgZF : imgGD;
    if (!button || which < 0 || which > 4)
        return;
    const QString prefix = which == 0 ? u"bt_zf"_s : u"bt_gd"_s;
    // The hint is set back to the prefix that setMoreBusy cleared.
    button->setHint(prefix);
    LoadResImage(*button, prefix + u"1"_s);
    if (which == 0)
        m_forwardBusy = false;
    else
        m_moreBusy = false;
}

QString TBlogA::quotedText() const
{
    // For example, "hi" with a picture and a voice gives "hi[图片][语音]".
    QString text = m_text;
    if (m_hasPicture)
        text += u"[图片]"_s;
    if (m_hasVoice)
        text += u"[语音]"_s;
    return text;
}

QString TBlogA::prefilledText() const
{
    QString text;
    // An empty ChannelID skips the scan. Otherwise the first token that is a channel token, or
    // whose ID equals ChannelID, is put in front.
    if (!ChannelID.isEmpty()) {
        for (const TBlag &token : ReadBlagMarkup(m_markup)) {
            if (token.Kind == bkChannel || token.ID == ChannelID) {
                text = token.Text;
                break;
            }
        }
    }
    // For example, no matching token and nickname "Ann" give " @Ann ".
    return text + u" @"_s + m_nickname + u" "_s;
}

void TBlogA::commentOrForward(bool forward)
{
    TBlogNoticeSender sender;
    // Comment and forward requests are filled the same way: user, message, quoted text, prefilled
    // text, and flag "3".
    auto fill = [this](auto &request) {
        request.ui_id = UserID;
        request.mi_id = m_messageId;
        request.content = quotedText();
        request.Context1 = prefilledText();
        request.flag = u"3"_s;
    };
    if (forward) {
        auto request = std::make_unique<TSendWeiboForwardRequest>();
        fill(*request);
        sender.Request = std::move(request);
    } else {
        auto request = std::make_unique<TSendCommentRequest>();
        fill(*request);
        sender.Request = std::move(request);
    }
    notice(forward ? bntImgZBW : bntImgPL, sender);
}

// ---------------------------------------------------------------------------------------

TBlogA *CreateBlogA(QWidget *owner, TLoadNewData *data, int kind)
{
    // The caller keeps ownership of data. It must outlive the panel's use of Data.
    auto *panel = new TBlogA(owner);
    panel->Build(data, kind);
    return panel;
}

TBlogA *CreateBlogAFromMessage(QWidget *box, std::unique_ptr<TSendMessageData> message, int kind)
{
    // Copies the sent message's fields into a feed message. ui_id goes both to the message and to
    // its author info.
    auto data = std::make_unique<TLoadNewData>();
    TLoadNewInfo &info = data->message;
    info.mi_id = message->oi_id;
    info.mi_content = message->oi_content;
    info.mi_image_b = message->oi_image;
    info.mi_voice = message->oi_voice;
    info.mi_duration = message->oi_duration;
    info.mi_createtime = message->oi_createtime;
    info.mi_flag = message->oi_flag;
    info.mi_content_blag = message->oi_content_blag;
    info.ui_id = message->ui_id;
    info.info.ui_id = message->ui_id;
    info.info.ui_nickname = message->ui_nickname;
    info.info.ui_avatar = message->ui_avatar;
    // The sent message is no longer needed once copied.
    message.reset();
    auto *panel = new TBlogA(box);
    panel->Build(data.get(), kind);
    // Adopted after Build. Until then the local pointer keeps the data alive, and afterwards the
    // panel owns what Data points to.
    panel->AdoptData(std::move(data));
    return panel;
}

void RestoreAction(TBlogA *panel, int which)
{
    // Accepts a null panel so callers can pass a panel that may be gone.
    if (panel)
        panel->RestoreAction(which);
}
