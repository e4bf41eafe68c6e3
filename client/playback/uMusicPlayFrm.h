#pragma once
// The hidden player "form": one libVLC instance with the live stream (wmp1), the voice
// pieces (wmp2) and the notice sounds (wmp3). It is never shown, so it is a plain QObject;
// every caller goes through frmPlayMusic().

#include "uMediaPlayer.h"

#include <QObject>
#include <QString>

namespace velmor {

class TfrmPlayMusic : public QObject
{
    Q_OBJECT
public:
    // libVLC gets "--no-video --quiet" plus AppSettings::get().VlcOptions (tests and
    // headless machines pass --aout=dummy or --aout=afile there).
    explicit TfrmPlayMusic(QObject *parent = nullptr);
    ~TfrmPlayMusic() override;

    // False when libVLC could not start (plugins missing): every player then stays in
    // state 0 and does nothing.
    bool IsAvailable() const { return m_vlc != nullptr; }

    // isVoice false: the live stream on wmp1, unmuted, and the voice player stopped;
    // true: a voice piece on wmp2. Network addresses only (MediaPlayer::setURL).
    void PlayUrl(const QString &url, bool isVoice);
    // A voice piece on wmp2 from a local file the client made or the user picked (the
    // composer's piece); addresses from messages go through PlayUrl.
    void PlayOwnFile(const QString &path);
    void StopPlayer(bool isVoice);
    int GetPlayState(bool isVoice) const;

    // The voice piece last started on wmp2; a voice strip owns the player while it matches.
    QString CurrentVoiceID() const { return m_currentVoiceID; }
    void SetCurrentVoiceID(const QString &voiceID) { m_currentVoiceID = voiceID; }

    // Plays the notice sound res/<name>.mp3 under the application folder on wmp3, writing
    // the file from the resource of that name first when it is missing; a missing resource
    // plays nothing.
    void PlaySound(const QString &name);
    // The tray's "关闭信息提示音": mutes or unmutes the notice player only.
    void SetNoticeMuted(bool muted) { wmp3->setMute(muted); }
    bool NoticeMuted() const { return wmp3->mute(); }

    // The live stream ducks under a voice piece and comes back at the piece's volume.
    void wmp2PlayStateChange(int NewState);

Q_SIGNALS:
    // A notice sound was handed to wmp3.
    void SoundStarted(const QString &name);

public:
    MediaPlayer *wmp1 = nullptr;
    MediaPlayer *wmp2 = nullptr;
    MediaPlayer *wmp3 = nullptr;

private:
    void FormCreate();

    ::libvlc_instance_t *m_vlc = nullptr;
    QString m_currentVoiceID;
};

// The one player of the program, created on first use (UI thread, after the application
// object) and freed with the application object.
TfrmPlayMusic &frmPlayMusic();

} // namespace velmor
