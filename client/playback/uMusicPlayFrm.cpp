/*
 * Owns the process's one libVLC instance and the three players on it. Autostart is off, so a set
 * address waits for an explicit play. The stream goes to wmp1, voice pieces to wmp2 and notice
 * sounds to wmp3 at full volume. wmp2's play-state changes duck wmp1 while a piece plays and
 * restore it afterwards. The instance is released only after the players are deleted.
 */
#include "uMusicPlayFrm.h"

#include "AppSettings.h"
#include "uKwoPublicInstall.h"
#include "uKwoPublicRes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <vector>

#include <vlc/vlc.h>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

constexpr int kNoticeVolume = 100;

libvlc_instance_t *createVlc()
{
    QByteArrayList args = {QByteArrayLiteral("--no-video"), QByteArrayLiteral("--quiet")};
    for (const QString &option : AppSettings::get().VlcOptions)
        args.append(option.toUtf8());
    // argv points into the QByteArrays of args, which must stay alive until libvlc_new returns;
    // the fixed options come before those from the settings.
    std::vector<const char *> argv;
    for (const QByteArray &arg : args)
        argv.push_back(arg.constData());
    // A failed start leaves null: the user agent is skipped and IsAvailable reports false.
    libvlc_instance_t *vlc = libvlc_new(static_cast<int>(argv.size()), argv.data());
    // How the stream server and the sound server see us.
    if (vlc)
        libvlc_set_user_agent(vlc, "Velmor FM", "VelmorFm");
    return vlc;
}

} // namespace

TfrmPlayMusic::TfrmPlayMusic(QObject *parent)
    : QObject(parent)
    , m_vlc(createVlc())
{
    setObjectName(QStringLiteral("frmPlayMusic"));
    setProperty("Caption", u"播放音频"_s);
    wmp1 = new MediaPlayer(m_vlc, this);
    wmp2 = new MediaPlayer(m_vlc, this);
    wmp3 = new MediaPlayer(m_vlc, this);
    connect(wmp2, &MediaPlayer::PlayStateChange, this, &TfrmPlayMusic::wmp2PlayStateChange);
    FormCreate();
}

TfrmPlayMusic::~TfrmPlayMusic()
{
    // The players hold the instance: free them first.
    delete wmp1;
    delete wmp2;
    delete wmp3;
    if (m_vlc)
        libvlc_release(m_vlc);
}

void TfrmPlayMusic::FormCreate()
{
    for (MediaPlayer *player : {wmp1, wmp2, wmp3})
        player->setAutoStart(false);
    wmp3->setVolume(kNoticeVolume);
}

void TfrmPlayMusic::PlayUrl(const QString &url, bool isVoice)
{
    if (isVoice) {
        wmp2->setURL(url);
        wmp2->play();
        return;
    }
    wmp1->setURL(url);
    wmp1->play();
    // Unmuted here directly because a voice piece may have left wmp1 ducked by
    // wmp2PlayStateChange.
    wmp1->setMute(false);
    wmp2->stop();
}

void TfrmPlayMusic::PlayOwnFile(const QString &path)
{
    wmp2->setLocalFile(path);
    wmp2->play();
}

void TfrmPlayMusic::StopPlayer(bool isVoice)
{
    (isVoice ? wmp2 : wmp1)->stop();
}

int TfrmPlayMusic::GetPlayState(bool isVoice) const
{
    return (isVoice ? wmp2 : wmp1)->playState();
}

void TfrmPlayMusic::wmp2PlayStateChange(int NewState)
{
    switch (NewState) {
    case PlayState::kStopped:
    case PlayState::kPaused:
    case PlayState::kReady:
        // Stopped, paused and ready restore the stream at the voice player's volume, which holds
        // the bar's latest value; undefined and unknown states change nothing.
        wmp1->setVolume(wmp2->volume());
        wmp1->setMute(false);
        break;
    case PlayState::kPlaying:
    case PlayState::kBuffering:
    case PlayState::kTransitioning:
        wmp1->setMute(true);
        break;
    default:
        break;
    }
}

void TfrmPlayMusic::PlaySound(const QString &name)
{
    // The resource is written out once; later calls play the file already there.
    const QString file = ExtractResToFile(name, u".mp3"_s, GetUserDataPath() + u"res/"_s);
    // An empty name from the extraction, or a file that is still missing, plays nothing and emits
    // no signal.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    wmp3->setLocalFile(file);
    wmp3->play();
    Q_EMIT SoundStarted(name);
}

TfrmPlayMusic &frmPlayMusic()
{
    // The QPointer clears itself when the application object deletes the player, so a later call
    // builds a new one.
    static QPointer<TfrmPlayMusic> instance;
    if (!instance)
        instance = new TfrmPlayMusic(QCoreApplication::instance());
    return *instance;
}

} // namespace velmor
