/*
 * Builds the stream controls and the now-playing panel on a host window and keeps them in step
 * with the live player wmp1 and the programme service. A one-second poll reads wmp1's state to
 * swap the status pictures and text and to bring the stream button in line. A 30-second tick asks
 * ItemRefreshDue whether to fetch the programme on air; the fetch runs through RunCallThrough and
 * comes back to kwotmrGetItemInfoTimer, which fills the labels, stores the response in the shared
 * data module and loads the picture. The timers run only after Start.
 */
#include "uPlayerStrip.h"

#include "AppSettings.h"
#include "ChannelProtocol.h"
#include "GetItemInfoVo.h"
#include "KwoTimer.h"
#include "RunCall.h"
#include "SendPieceVo.h"
#include "VelmorLog.h"
#include "uKwoNetImage.h"
#include "uKwoPublicPicture.h"
#include "uMusicPlayFrm.h"
#include "uPublicData.h"
#include "uVolumeTrackBar.h"

#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

constexpr int kStatusPollMs = 1000;
// With the 30 s tick, a due refresh happens at most 30 s late, and the minute-00 rule fires on
// every tick that falls inside that minute.
constexpr int kItemCheckMs = 30000;
constexpr qint64 kItemRefreshMinutes = 10;
const QString kNoteFlag = u"3"_s;

void setButtonLook(TKwoNetImage *button, const QString &prefix)
{
    // The common, move and down resource names are the prefix followed by _1, _2 and _3; only the
    // common one is loaded now.
    button->CommonResName = prefix + u"_1"_s;
    button->MoveResName = prefix + u"_2"_s;
    button->DownResName = prefix + u"_3"_s;
    LoadResImage(*button, button->CommonResName);
}

TKwoNetImage *newToolButton(QWidget *host, const QString &prefix, const QString &hint)
{
    auto *button = new TKwoNetImage(host);
    button->resize(18, 17);
    button->TryTimes = 3;
    button->HightQuality = false;
    button->setHint(hint);
    button->setShowHint(true);
    setButtonLook(button, prefix);
    return button;
}

} // namespace

TPlayerStrip::TPlayerStrip(QWidget *host, Variant variant, const TClientContext &context)
    : QObject(host)
    , m_variant(variant)
    , m_context(context)
{
    setupUi(host);
}

TPlayerStrip::~TPlayerStrip() = default;

void TPlayerStrip::setupUi(QWidget *host)
{
    imgPlay = newToolButton(host, u"bt_top6"_s, u"暂停"_s);
    imgPlay->OnClick = [this](TImage *) { imgPlayClick(); };
    imgNote = newToolButton(host, u"bt_top3"_s, u"小纸条"_s);
    imgNote->OnClick = [this](TImage *) { imgNoteClick(); };

    advtrckbrVoice = new TVolumeTrackBar(host);
    advtrckbrVoice->resize(160, 24);
    connect(advtrckbrVoice, &TVolumeTrackBar::valueChanged, this, &TPlayerStrip::advtrckbrVoiceChange);

    // Sized to their pictures: the playing animation repaints what lies under its whole
    // area on every frame.
    imgmusicT = new TImage(host);
    imgmusicT->setAutoSize(true);
    imgMusicD = new TImage(host);
    imgMusicD->setAutoSize(true);
    // Loads the two status pictures now, so autosize gives them their size before the host places
    // them.
    netImgItemPicLoadComplete();
    imgMusicD->hide();
    lblWmp1Status = new QLabel(u"正在连接..."_s, host);
    lblWmp1Status->setStyleSheet(u"color: white; background: transparent;"_s);

    netImgItemPic = new TKwoNetImage(host);
    netImgItemPic->resize(78, 78);
    netImgItemPic->TryTimes = 3;
    netImgItemPic->setStretch(true);
    netImgItemPic->LoadComplete = [this](QObject *) {
        netImgItemPicLoadComplete();
        Q_EMIT m_context.DataModule.CurrentItemShown();
    };

    // Until the first refresh, the main strip reads "读取中..." and the mini strip shows the field
    // captions.
    const bool main = m_variant == Variant::Main;
    lblZhuboName = new QLabel(main ? u"读取中..."_s : u"主持人"_s, host);
    lblItemName = new QLabel(main ? u"读取中..."_s : u"节目名称"_s, host);

    tmrWmp1Status = new QTimer(this);
    tmrWmp1Status->setInterval(kStatusPollMs);
    connect(tmrWmp1Status, &QTimer::timeout, this, &TPlayerStrip::tmrWmp1StatusTimer);
    tmrCheckNewItem = new QTimer(this);
    tmrCheckNewItem->setInterval(kItemCheckMs);
    connect(tmrCheckNewItem, &QTimer::timeout, this, &TPlayerStrip::tmrCheckNewItemTimer);
    kwotmrGetItemInfo = NewKwoTimer(this);
}

void TPlayerStrip::Start()
{
    // The bar is set before the poll starts, and the first item check runs at once: with an
    // invalid last refresh it is always due.
    SyncVolumeBar();
    tmrWmp1Status->start();
    tmrCheckNewItem->start();
    tmrCheckNewItemTimer();
}

void TPlayerStrip::SyncVolumeBar()
{
    advtrckbrVoice->setValue(m_context.Player().wmp1->volume());
}

void TPlayerStrip::setStreamButtonPlays(bool plays)
{
    // True means the button offers play, so the stream is stopped; the hint follows the picture.
    m_streamButtonPlays = plays;
    setButtonLook(imgPlay, plays ? u"bt_top7"_s : u"bt_top6"_s);
    imgPlay->setHint(plays ? u"播放"_s : u"暂停"_s);
}

// The stream is stopped, never paused: playing again opens a new connection.
void TPlayerStrip::imgPlayClick()
{
    if (m_streamButtonPlays) {
        setStreamButtonPlays(false);
        m_context.Player().PlayUrl(AppSettings::get().StreamUrl, false);
    } else {
        setStreamButtonPlays(true);
        m_context.Player().StopPlayer(false);
    }
}

// While a voice piece holds the live stream muted, the stream keeps its volume and gets
// this one when the piece stops.
void TPlayerStrip::advtrckbrVoiceChange(int position)
{
    // Example: with a piece playing and wmp1 muted at 50, moving the bar to 30 leaves wmp1 at 50
    // and sets wmp2 to 30; when the piece stops, wmp1 gets 30.
    TfrmPlayMusic &player = m_context.Player();
    if (!player.wmp1->mute())
        player.wmp1->setVolume(position);
    player.wmp2->setVolume(position);
}

void TPlayerStrip::tmrWmp1StatusTimer()
{
    // The poll runs every second, seen or not: only what changed is touched, so that a
    // steady state costs no repaint and the animation is not restarted.
    const int state = m_context.Player().GetPlayState(false);
    const bool playing = state == PlayState::kPlaying;
    imgmusicT->setVisible(!playing);
    lblWmp1Status->setVisible(!playing);
    imgMusicD->setVisible(playing);
    lblWmp1Status->setText(PlayStateText(state));
    // A stream that stopped by itself turns the button back to play, and one that starts playing
    // shows pause; buffering and other passing states leave the button as it is.
    if (state == PlayState::kStopped && !m_streamButtonPlays)
        setStreamButtonPlays(true);
    else if (playing && m_streamButtonPlays)
        setStreamButtonPlays(false);
}

bool TPlayerStrip::ItemRefreshDue(const QDateTime &now, const QDateTime &lastRefresh)
{
    // Example: last refresh 10:52:10 and now 11:01:50 give 580 s, or 9 whole minutes, so it is not
    // due; at 11:02:10 it is 600 s, or 10 minutes, so it is due. Because of qAbs, a clock set back
    // also counts as elapsed time.
    if (!lastRefresh.isValid() || now.time().minute() == 0)
        return true;
    return qAbs(lastRefresh.secsTo(now)) / 60 >= kItemRefreshMinutes;
}

void TPlayerStrip::tmrCheckNewItemTimer()
{
    const QDateTime now = Now();
    if (!ItemRefreshDue(now, m_lastItemRefresh))
        return;
    // The time is stamped before the request leaves, so ticks during a slow answer start no second
    // request unless the minute-00 rule applies.
    m_lastItemRefresh = now;
    startItemRefresh();
}

void TPlayerStrip::startItemRefresh()
{
    // The worker touches only its own records; the hand-back runs on the UI thread and never
    // after the strip (which owns the timer) is gone.
    RunCallThrough<TGetItemInfoRequest, TGetItemInfoResponse>(
        kwotmrGetItemInfo, TGetItemInfoRequest{}, &GetItemInfo,
        [this](const TGetItemInfoRequest &, std::unique_ptr<TGetItemInfoResponse> response) {
            kwotmrGetItemInfoTimer(std::move(response));
        });
}

void TPlayerStrip::kwotmrGetItemInfoTimer(std::unique_ptr<TGetItemInfoResponse> response)
{
    if (response->status == kStatusNoAnswer) {
        qCWarning(lcPlayback) << "programme not refreshed: no answer";
        // Only the main strip forgets the stamp, so its next tick retries; the mini strip keeps it
        // and waits ten minutes. An error answer keeps the stamp in both strips.
        if (m_variant == Variant::Main)
            m_lastItemRefresh = QDateTime();
        return;
    }
    if (response->status == kStatusFailure) {
        qCWarning(lcPlayback) << "programme not refreshed: error" << response->error;
        return;
    }
    const TGetItemInfo &item = response->data;
    lblZhuboName->setText(item.ei_nickname);
    lblItemName->setText(item.ii_name);
    // Copied out first, because response is empty after the move below.
    const QString picture = item.ii_image;
    // Replaced as a whole: the note buttons of both windows read it at click time.
    m_context.DataModule.CurrentItemInfo = std::move(response);
    Q_EMIT m_context.DataModule.CurrentItemShown();
    // CurrentItemShown is emitted once more when the picture finishes loading.
    netImgItemPic->LoadUrl(picture);
}

void TPlayerStrip::netImgItemPicLoadComplete()
{
    LoadResImage(*imgmusicT, u"dh00"_s);
    LoadResImage(*imgMusicD, u"dh"_s);
}

void TPlayerStrip::imgNoteClick()
{
    const TDataModule1 &module = m_context.DataModule;
    // Without a programme id there is nothing to attach a note to, so no request is emitted.
    if (module.CurrentItemInfo->data.if_id.isEmpty())
        return;
    // The request carries the programme id, the logged-in user and the note flag, and the signal
    // hands it over as a shared_ptr.
    auto request = std::make_shared<TSendPieceRequest>();
    request->if_id = module.CurrentItemInfo->data.if_id;
    request->ui_id = module.OwnUserId();
    request->flag = kNoteFlag;
    Q_EMIT NoteRequested(request);
}

} // namespace velmor
