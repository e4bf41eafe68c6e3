/*
 * Builds the two kinds of channel list views and computes the picture URL that rows use.
 * TOfficialChannelPanel is a fixed-size tile that highlights on entry and, once the pointer has
 * rested on it, reports its screen position through PopFrmShowEvent for the channel pop-up.
 * TCommonChanelPanel is a row with avatar, name, creation date and description; owner rows add
 * edit and delete links whose clicks go out through NoticeChannelOpt, and the avatar's enter and
 * leave events go out through NoticStatus. Both views keep a raw pointer to a TGetChannel held by
 * the list, and open the channel's blog through LoadBlogEvent.
 */
#include "uChannelPanels.h"

#include "AppSettings.h"
#include "VelmorFonts.h"
#include "uKwoLabel.h"
#include "uKwoNetImage.h"
#include "uKwoPublicDate.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicText.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// The avatar frame of a row: prefix + "1", + "2" while the pointer is on the avatar.
const QString kAvatarFramePrefix = u"txk_"_s;

QFont songFont(int points)
{
    return QFont(SongTi(), points);
}

QLabel *newText(QWidget *parent, int points, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // channel texts come from other users
    label->setFont(songFont(points));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The tile's frame and its highlight lie over the picture; the tile itself takes the pointer.
TImage *newTileFrame(QWidget *tile, const QString &picture)
{
    auto *frame = new TImage(tile);
    frame->setGeometry(0, 0, TOfficialChannelPanel::kFrameSize, TOfficialChannelPanel::kFrameSize);
    frame->setStretch(true);
    LoadResImage(*frame, picture);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return frame;
}

} // namespace

// Takes the channel's last change time (update time before create time, or "0" when neither is
// set) as Unix milliseconds. If the picture changed less than kFreshPictureSeconds before now, the
// configured ImageHost in the URL is replaced by ImageHostAddress. Older or unparsable times, or
// an empty ImageHost, leave the URL unchanged.
QString ChannelPictureUrl(const TGetChannelInfo &info, const QDateTime &now)
{
    const QString changed = !info.ci_updatetime.isEmpty() ? info.ci_updatetime
                            : !info.ci_createtime.isEmpty() ? info.ci_createtime
                                                            : u"0"_s;
    QString url = info.ci_image;
    const AppSettings &settings = AppSettings::get();
    const QDateTime changedAt = UnixMsToDateTime(changed);
    if (changedAt.isValid() && changedAt.secsTo(now) < kFreshPictureSeconds && !settings.ImageHost.isEmpty())
        url.replace(settings.ImageHost, settings.ImageHostAddress);
    return url;
}

namespace {

// The official tile the pointer entered last: a tile whose rest ends after the pointer
// moved on does not ask for its pop-up.
QString &lastEnteredTile()
{
    // All tiles share this one static id, and each enterEvent overwrites it.
    static QString channelId;
    return channelId;
}

} // namespace

// The picture and both frames ignore the mouse, and the picture is lowered below the frames, so
// the tile widget itself receives the enter, leave and click events.
TOfficialChannelPanel::TOfficialChannelPanel(QWidget *parent, TGetChannel *channel)
    : QWidget(parent), m_channel(channel), m_picture(new TKwoNetImage(this)), m_name(newText(this, 10, QColor(155, 155, 155))),
      m_frame(newTileFrame(this, u"tpk"_s)), m_highlight(newTileFrame(this, u"tpkgl"_s)), m_hoverTimer(new QTimer(this))
{
    // m_infoOther is reused for every pop-up request from this tile, and its Channel never
    // changes.
    m_infoOther.Channel = channel;
    m_highlight->hide();
    m_hoverTimer->setInterval(kHoverTickMs);
    connect(m_hoverTimer, &QTimer::timeout, this, [this] { HoverTick(QDateTime::currentMSecsSinceEpoch()); });
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"background: white"_s);
    setCursor(Qt::PointingHandCursor);
    m_picture->setGeometry(0, 0, kPictureSize, kPictureSize);
    m_picture->setStretch(true);
    m_picture->showResPicture(u"nochannel"_s);
    m_picture->LoadUrl(channel->info.ci_image);
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_picture->lower();
    m_name->setText(channel->info.ci_name);
    m_name->adjustSize();
    const int nameTop = kFrameSize + 5;
    // The name is centred under the frame, 5 pixels below it, and the tile's height follows the
    // name's height.
    m_name->move((kFrameSize - m_name->width()) / 2, nameTop);
    setToolTip(PlainToolTip(channel->info.ci_description));
    setFixedSize(kFrameSize, nameTop + m_name->height());
    setProperty("Hint", channel->info.ci_id);
}

// The rest is measured from the pointer's entry, so the pop-up needs a real pause.
void TOfficialChannelPanel::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    lastEnteredTile() = m_channel->info.ci_id;
    // HoverTick measures the rest against m_enteredMs, and the timer polls every kHoverTickMs.
    m_enteredMs = QDateTime::currentMSecsSinceEpoch();
    m_highlight->show();
    m_hoverTimer->start();
}

// Each tick returns until kHoverRestMs has passed since entry. For example, with entry at 1000 ms
// and a rest of 400 ms, ticks before 1400 return. After that the timer stops, and the pop-up is
// requested only if this tile is still the last one entered, with a fresh token and the tile's
// screen position.
void TOfficialChannelPanel::HoverTick(qint64 nowMs)
{
    if (nowMs - m_enteredMs < kHoverRestMs)
        return;
    m_hoverTimer->stop();
    if (lastEnteredTile() != m_channel->info.ci_id) {
        m_highlight->hide();
        return;
    }
    m_infoOther.PopToken = NewGuidName();
    m_infoOther.Showing = true;
    const QPoint screen = mapToGlobal(QPoint(0, 0));
    m_infoOther.ScreenLeft = screen.x();
    m_infoOther.ScreenTop = screen.y();
    m_infoOther.ItemLeft = x();
    if (PopFrmShowEvent)
        PopFrmShowEvent(m_infoOther);
}

bool TOfficialChannelPanel::Highlighted() const
{
    return !m_highlight->isHidden();
}

// A tile that is not highlighted, including one unhighlighted by HoverTick, has nothing to undo. A
// hide request goes out only once this tile has a token, meaning it has asked to show the pop-up
// at least once.
void TOfficialChannelPanel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!Highlighted())
        return;
    m_hoverTimer->stop();
    m_highlight->hide();
    m_infoOther.Showing = false;
    if (PopFrmShowEvent && !m_infoOther.PopToken.isEmpty())
        PopFrmShowEvent(m_infoOther);
}

// The blog opens only on a left-button release inside the tile, so a press that ends outside does
// nothing.
void TOfficialChannelPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && LoadBlogEvent)
        LoadBlogEvent(m_channel->info.ci_id);
}

// Only rows of type ctOwner create the edit and delete links; BindChannel and SetDeleting skip
// them when they are null.
TCommonChanelPanel::TCommonChanelPanel(QWidget *parent, TGetChannel *channel, TChannelType type)
    : QWidget(parent), m_type(type), m_avatar(new TKwoNetImage(this)), m_avatarFrame(new TImage(this)),
      m_name(new TKwoLabel(this)),
      m_created(newText(this, 9, QColor(160, 173, 185))), m_description(newText(this, 9, QColor(38, 38, 38)))
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"background: white"_s);
    m_avatar->setGeometry(12, 12, 36, 36);
    m_avatar->setStretch(true);
    m_avatarFrame->setGeometry(m_avatar->geometry());
    m_avatarFrame->setStretch(true);
    m_avatarFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    LoadResImage(*m_avatarFrame, kAvatarFramePrefix + u"1"_s);
    m_avatar->setCursor(Qt::PointingHandCursor);
    // The row filters the avatar's enter and leave events to swap the frame picture and drive the
    // pop-up.
    m_avatar->installEventFilter(this);
    m_avatar->OnClick = [this](TImage *) {
        if (LoadBlogEvent)
            LoadBlogEvent(m_channel->info.ci_id);
    };
    m_name->setFont(songFont(9));
    m_name->setStyleSheet(u"color: rgb(77, 200, 238)"_s);
    m_name->setCursor(Qt::PointingHandCursor);
    m_name->OnClick = [this] {
        if (LoadBlogEvent)
            LoadBlogEvent(m_channel->info.ci_id);
    };
    m_description->setWordWrap(true);
    m_description->setFixedWidth(kDescriptionWidth);
    if (type == ctOwner) {
        m_edit = newLink(u"编辑"_s, 182);
        m_edit->OnClick = [this] { fireOpt(TChannelOptInfo::okEdit); };
        m_delete = newLink(u"删除"_s, 212);
        // The link is disabled while a delete waits for confirmation or its reply, so repeated
        // clicks are ignored.
        m_delete->OnClick = [this] {
            if (m_delete->isEnabled())
                fireOpt(TChannelOptInfo::okDelete);
        };
    }
    // The width follows the parent list, or 268 without a parent; BindChannel sets the height.
    resize(parent ? parent->width() : 268, 12);
    BindChannel(channel);
}

TKwoLabel *TCommonChanelPanel::newLink(const QString &text, int left)
{
    auto *link = new TKwoLabel(text, this);
    link->setFont(songFont(9));
    link->setStyleSheet(u"QLabel { color: rgb(160, 173, 185) } QLabel:hover { text-decoration: underline }"_s);
    link->setCursor(Qt::PointingHandCursor);
    link->adjustSize();
    link->move(left, 0);
    return link;
}

// The delete link switches to its waiting state before the delete is reported, and the list
// restores it on No or on failure.
void TCommonChanelPanel::fireOpt(quint8 kind)
{
    if (!NoticeChannelOpt)
        return;
    if (kind == TChannelOptInfo::okDelete)
        SetDeleting(true);
    NoticeChannelOpt(TChannelOptInfo{kind, m_channel});
}

// Rebinds the texts and avatar to a channel and recomputes the height. The texts start at 12, 36
// and 60 pixels; a description adds its height plus 10, and owner links add their height plus 10
// below that. For example, with no description and links 14 high, the height is 60 + 24 = 84.
void TCommonChanelPanel::BindChannel(TGetChannel *channel)
{
    m_channel = channel;
    const TGetChannelInfo &info = channel->info;
    setProperty("Hint", info.ci_id);
    m_avatar->setToolTip(PlainToolTip(u"进入%1频道"_s.arg(info.ci_name)));
    m_avatar->showResPicture(u"nochannel"_s);
    m_avatar->LoadUrl(ChannelPictureUrl(info, QDateTime::currentDateTime()));
    m_name->setText(info.ci_name);
    m_name->adjustSize();
    m_name->move(kTextLeft, 12);
    m_created->setText(u"创建时间:"_s + FormatUnixMs(info.ci_createtime, u"yyyy.mm.dd"_s));
    m_created->adjustSize();
    m_created->move(kTextLeft, 36);
    m_description->setText(info.ci_description);
    m_description->adjustSize();
    m_description->move(kTextLeft, 60);
    int bottom = 60 + (info.ci_description.isEmpty() ? 0 : m_description->height() + 10);
    if (m_edit) {
        m_edit->move(m_edit->x(), bottom);
        m_delete->move(m_delete->x(), bottom);
        bottom += m_edit->height() + 10;
    }
    // The height never drops below 60, even when nothing follows the creation date.
    setFixedHeight(std::max(bottom, 60));
    update();
}

void TCommonChanelPanel::SetDeleting(bool deleting)
{
    if (!m_delete)
        return;
    m_delete->setText(deleting ? u"wait.."_s : u"删除"_s);
    m_delete->adjustSize();
    m_delete->setEnabled(!deleting);
}

bool TCommonChanelPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_avatar && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        const bool entered = event->type() == QEvent::Enter;
        LoadResImage(*m_avatarFrame, kAvatarFramePrefix + (entered ? u"2"_s : u"1"_s));
        notifyPop(entered);
    }
    return QWidget::eventFilter(watched, event);
}

// A hide request keeps the token and position of the last show; only a show gets a new token and
// position.
void TCommonChanelPanel::notifyPop(bool showing)
{
    if (!NoticStatus)
        return;
    m_infoOther.Channel = m_channel;
    m_infoOther.Showing = showing;
    m_infoOther.ItemLeft = 0;
    if (showing) {
        m_infoOther.PopToken = NewGuidName();
        const QPoint screen = m_avatar->mapToGlobal(QPoint(0, 0));
        m_infoOther.ScreenLeft = screen.x();
        m_infoOther.ScreenTop = screen.y();
    }
    NoticStatus(m_infoOther);
}

void TCommonChanelPanel::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(QColor(218, 218, 218), 1, Qt::DotLine));
    // Draws a dotted separator along the bottom edge, inset 6 pixels on each side.
    painter.drawLine(6, height() - 1, width() - 6, height() - 1);
}

} // namespace velmor
