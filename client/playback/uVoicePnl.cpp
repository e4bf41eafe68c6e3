/*
 * Drives the play strip of one voice piece against the shared voice player wmp2. A click starts
 * the piece, records the strip's VoiceID as the player's current voice and starts a one-second
 * poll. The poll reads wmp2's state only while that ID still matches. It shows the position while
 * the piece plays, and it returns the strip to idle once the piece is stopped or another strip has
 * taken the player. The button's hint holds the prefix that is both its picture set and the
 * strip's state.
 */
#include "uVoicePnl.h"

#include "VelmorFonts.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoPublicDate.h"
#include "uKwoPublicPicture.h"
#include "uMusicPlayFrm.h"

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

const QString kIdlePrefix = u"bt_bf_"_s;
const QString kPlayingPrefix = u"bt_bfzt_"_s;
const QString kStartPosition = u"00:00"_s;
constexpr int kPollMs = 1000;
const QColor kLabelColor(80, 84, 96);

// The status picture shows while the player is busy or in a state it does not list.
bool statusPictureShown(int state)
{
    // Example: buffering (6) or transitioning (9) shows the loading picture; stopped (1), paused
    // (2) and playing (3) hide it.
    return state != PlayState::kStopped && state != PlayState::kPaused && state != PlayState::kPlaying;
}

QLabel *newLabel(QWidget *parent, QPoint at)
{
    auto *label = new QLabel(kStartPosition, parent);
    label->setFont(QFont(SongTi(), 9));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLabelColor);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

TVoicePnl::TVoicePnl(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    hide();
}

void TVoicePnl::setupUi()
{
    imgBack = new TImage(this);
    imgBack->move(0, 0);
    LoadResImage(*imgBack, u"bfbg"_s);
    AttachImgMouseEvent(imgBack, imfMouseMove, 0, {});
    imgBack->resize(168, 26);
    // The panel takes the background's 168 by 26 size, and the other controls are placed inside
    // it.
    resize(imgBack->size());

    imgStatus = new TImage(this);
    imgStatus->setGeometry(3, 3, 20, 20);
    LoadResImage(*imgStatus, u"loading"_s);
    imgStatus->setShowHint(true);
    imgStatus->hide();

    lblPos = newLabel(this, {29, 8});
    lblDuration = newLabel(this, {109, 8});

    imgPlay = new TImage(this);
    imgPlay->setGeometry(141, 3, 24, 20);
    AttachImgMouseEvent(imgPlay, imfMouseMove | imfMouseDown | imfMouseUp, kImgButtonTag, kIdlePrefix);
    showButtonLook(kIdlePrefix);
    imgPlay->OnClick = [this](TImage *) { imgPlayClick(); };

    tmrPoll = new QTimer(this);
    tmrPoll->setInterval(kPollMs);
    connect(tmrPoll, &QTimer::timeout, this, &TVoicePnl::tmrPollTimer);
}

void TVoicePnl::setLabelText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->adjustSize();
}

void TVoicePnl::showButtonLook(const QString &prefix)
{
    imgPlay->setHint(prefix);
    LoadResImage(*imgPlay, prefix + u"1"_s);
}

void TVoicePnl::SyncWithPlayer()
{
    if (frmPlayMusic().CurrentVoiceID() != m_voiceID)
        return;
    // Only the look and the poll are taken over; the position appears with the next tick.
    showButtonLook(kPlayingPrefix);
    tmrPoll->start();
}

void TVoicePnl::imgPlayClick()
{
    TfrmPlayMusic &player = frmPlayMusic();
    // The hint tells a started strip from an idle one: on a started strip this click stops the
    // voice player.
    if (imgPlay->Hint() == kPlayingPrefix) {
        showButtonLook(kIdlePrefix);
        player.StopPlayer(true);
        return;
    }
    showButtonLook(kPlayingPrefix);
    if (m_ownFile)
        player.PlayOwnFile(m_voiceUrl);
    else
        player.PlayUrl(m_voiceUrl, true);
    // The ID is recorded before the first poll a second later, so that poll finds the piece as
    // this strip's.
    player.SetCurrentVoiceID(m_voiceID);
    tmrPoll->start();
}

void TVoicePnl::tmrPollTimer()
{
    const TfrmPlayMusic &player = frmPlayMusic();
    // Another strip that started its piece has taken the player: this one counts as stopped.
    const int state = player.CurrentVoiceID() == m_voiceID ? player.GetPlayState(true) : PlayState::kStopped;
    if (state == PlayState::kStopped) {
        tmrPoll->stop();
        setPosText(kStartPosition);
        showButtonLook(kIdlePrefix);
    } else if (state == PlayState::kPlaying) {
        // Fractions are cut, so 75.8 seconds shows as 75. Paused, buffering and other states keep
        // the last position shown.
        const int seconds = static_cast<int>(player.wmp2->currentPosition());
        setPosText(SecondsToClock(QString::number(seconds)));
    }
    showState(state);
}

void TVoicePnl::showState(int state)
{
    imgStatus->setHint(PlayStateText(state));
    imgStatus->setVisible(statusPictureShown(state));
}

} // namespace velmor
