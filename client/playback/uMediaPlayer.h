#pragma once
// One invisible media player on libVLC, shaped like the media-player control the client was
// designed around: a URL, play and stop, a numbered play state with a change event, volume
// 0..100, mute and the current position. Every member is for the UI thread only; libVLC's
// own threads reach this object only through queued calls.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_media_t;
struct libvlc_event_t;

namespace velmor {

// The control's play-state numbers; any other value means "unknown".
namespace PlayState {
inline constexpr int kUndefined = 0;
inline constexpr int kStopped = 1;
inline constexpr int kPaused = 2;
inline constexpr int kPlaying = 3;
inline constexpr int kBuffering = 6;
inline constexpr int kTransitioning = 9;
inline constexpr int kReady = 10;
} // namespace PlayState

// What the player strips show for a play state: "已经停止", "正在缓冲..." and so on.
QString PlayStateText(int state);

class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    // The instance must outlive the player.
    MediaPlayer(libvlc_instance_t *instance, QObject *parent = nullptr);
    ~MediaPlayer() override;

    // The network address or local file set last.
    QString URL() const { return m_url; }
    // Replaces the current media (stopping it); starts it only when autoStart is on. Only
    // http, https, mms and mmsh addresses with a host are played (they may come from other
    // users): any other address, a file: URL or a path too, loads nothing, and play() then
    // ends in the stopped state.
    void setURL(const QString &url);
    // The same for a local file that the client itself made or the user picked (notice
    // sounds, a voice piece in the composer); never for an address from a message.
    void setLocalFile(const QString &path);

    void play();
    void stop();
    int playState() const { return m_playState; }

    bool autoStart() const { return m_autoStart; }
    void setAutoStart(bool on) { m_autoStart = on; }
    int volume() const { return m_volume; }
    void setVolume(int volume);
    bool mute() const { return m_mute; }
    void setMute(bool mute);

    // Seconds into the current media; 0 when nothing plays.
    double currentPosition() const;
    void setCurrentPosition(double seconds);

Q_SIGNALS:
    void PlayStateChange(int NewState);
    void VolumeChange(int volume);

private:
    void setMedia(const QString &address, const std::function<libvlc_media_t *()> &makeMedia);
    static void onVlcEvent(const libvlc_event_t *event, void *self);
    Q_INVOKABLE void applyVlcEvents();
    void applyVlcEvent(int type, float cache, uint generation);
    void setPlayState(int state);
    void applyAudio();

    libvlc_instance_t *m_instance;
    libvlc_media_player_t *m_player;
    QString m_url;
    bool m_hasMedia = false;
    int m_playState = PlayState::kUndefined;
    int m_volume = 50;
    bool m_mute = false;
    bool m_autoStart = true;
    // Events of a media that was stopped or replaced arrive late through the queue; each
    // start and stop opens a new generation and older events are dropped.
    std::atomic<unsigned> m_generation{0};
    // What libVLC's threads report, taken over on the UI thread. The queued call carries no
    // arguments: those Qt would copy on libVLC's thread and hand over inside Qt.
    struct VlcEvent
    {
        int type;
        float cache;
        unsigned generation;
    };
    std::mutex m_vlcEventsLock;
    std::vector<VlcEvent> m_vlcEvents;
};

} // namespace velmor
