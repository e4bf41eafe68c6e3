#include "uMediaPlayer.h"

#include "ThreadHandOff.h"

#include <QFile>
#include <QMetaObject>
#include <QUrl>

#include <vlc/vlc.h>

namespace velmor {
namespace {

const libvlc_event_type_t kWatchedEvents[] = {
    libvlc_MediaPlayerOpening, libvlc_MediaPlayerBuffering,     libvlc_MediaPlayerPlaying,
    libvlc_MediaPlayerPaused,  libvlc_MediaPlayerStopped,       libvlc_MediaPlayerEndReached,
    libvlc_MediaPlayerEncounteredError,
};

// Addresses come from other users' messages: libVLC would also open local files, capture
// devices or the screen ("file://", plain paths, "alsa://", "v4l2://", "screen://"), so only
// network streams are accepted. Local files go through setLocalFile.
const QStringList kNetworkSchemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mms"),
                                     QStringLiteral("mmsh")};

libvlc_media_t *newNetworkMedia(libvlc_instance_t *instance, const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty() || !kNetworkSchemes.contains(parsed.scheme().toLower()))
        return nullptr;
    return libvlc_media_new_location(instance, url.toUtf8().constData());
}

libvlc_media_t *newFileMedia(libvlc_instance_t *instance, const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    return libvlc_media_new_path(instance, QFile::encodeName(path).constData());
}

} // namespace

QString PlayStateText(int state)
{
    switch (state) {
    case PlayState::kStopped: return QStringLiteral("已经停止");
    case PlayState::kPaused: return QStringLiteral("已经暂停");
    case PlayState::kPlaying: return QStringLiteral("正在播放");
    case PlayState::kBuffering: return QStringLiteral("正在缓冲...");
    case PlayState::kTransitioning: return QStringLiteral("正在连接...");
    case PlayState::kReady: return QStringLiteral("准备就绪");
    default: return QStringLiteral("未知状态");
    }
}

MediaPlayer::MediaPlayer(libvlc_instance_t *instance, QObject *parent)
    : QObject(parent)
    , m_instance(instance)
    , m_player(instance ? libvlc_media_player_new(instance) : nullptr)
{
    if (!m_player)
        return;
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player);
    for (libvlc_event_type_t type : kWatchedEvents)
        libvlc_event_attach(events, type, &MediaPlayer::onVlcEvent, this);
}

MediaPlayer::~MediaPlayer()
{
    if (!m_player)
        return;
    // libVLC calls listeners under its event lock, so none runs after detaching.
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player);
    for (libvlc_event_type_t type : kWatchedEvents)
        libvlc_event_detach(events, type, &MediaPlayer::onVlcEvent, this);
    libvlc_media_player_stop(m_player);
    libvlc_media_player_release(m_player);
}

void MediaPlayer::setURL(const QString &url)
{
    setMedia(url, [&] { return newNetworkMedia(m_instance, url); });
}

void MediaPlayer::setLocalFile(const QString &path)
{
    setMedia(path, [&] { return newFileMedia(m_instance, path); });
}

void MediaPlayer::setMedia(const QString &address, const std::function<libvlc_media_t *()> &makeMedia)
{
    m_url = address;
    if (!m_player)
        return;
    libvlc_media_t *media = makeMedia();
    libvlc_media_player_set_media(m_player, media);
    m_hasMedia = media != nullptr;
    if (media)
        libvlc_media_release(media);
    ++m_generation;
    setPlayState(media ? PlayState::kReady : PlayState::kUndefined);
    if (media && m_autoStart)
        play();
}

void MediaPlayer::play()
{
    if (!m_player || m_url.isEmpty())
        return;
    if (!m_hasMedia) {
        setPlayState(PlayState::kStopped);
        return;
    }
    if (m_playState == PlayState::kPlaying || m_playState == PlayState::kBuffering
        || m_playState == PlayState::kTransitioning)
        return;
    // libVLC ignores a start while an ended input is still there: it goes first, and the
    // media is opened anew (a stream gets a new connection).
    if (m_playState == PlayState::kStopped)
        libvlc_media_player_stop(m_player);
    applyAudio();
    ++m_generation;
    setPlayState(PlayState::kTransitioning);
    if (libvlc_media_player_play(m_player) != 0)
        setPlayState(PlayState::kStopped);
}

void MediaPlayer::stop()
{
    if (!m_player)
        return;
    libvlc_media_player_stop(m_player);
    ++m_generation;
    if (m_playState != PlayState::kUndefined)
        setPlayState(PlayState::kStopped);
}

void MediaPlayer::setVolume(int volume)
{
    const int bounded = qBound(0, volume, 100);
    const bool changed = bounded != m_volume;
    m_volume = bounded;
    applyAudio();
    if (changed)
        Q_EMIT VolumeChange(m_volume);
}

void MediaPlayer::setMute(bool mute)
{
    m_mute = mute;
    applyAudio();
}

double MediaPlayer::currentPosition() const
{
    if (!m_player || m_playState == PlayState::kStopped)
        return 0;
    const libvlc_time_t ms = libvlc_media_player_get_time(m_player);
    return ms > 0 ? ms / 1000.0 : 0;
}

void MediaPlayer::setCurrentPosition(double seconds)
{
    if (m_player)
        libvlc_media_player_set_time(m_player, static_cast<libvlc_time_t>(seconds * 1000));
}

void MediaPlayer::applyAudio()
{
    if (!m_player)
        return;
    libvlc_audio_set_volume(m_player, m_volume);
    libvlc_audio_set_mute(m_player, m_mute ? 1 : 0);
}

// On a libVLC thread (or inside a libVLC call on the UI thread): note what is needed and
// queue its delivery; the receiver guard drops it if the player is gone.
void MediaPlayer::onVlcEvent(const libvlc_event_t *event, void *self)
{
    auto *player = static_cast<MediaPlayer *>(self);
    const int type = event->type;
    const float cache = type == libvlc_MediaPlayerBuffering ? event->u.media_player_buffering.new_cache : 0;
    {
        std::lock_guard lock(player->m_vlcEventsLock);
        player->m_vlcEvents.push_back({type, cache, player->m_generation.load()});
    }
    handOffPost([player] { QMetaObject::invokeMethod(player, "applyVlcEvents", Qt::QueuedConnection); });
}

void MediaPlayer::applyVlcEvents()
{
    std::vector<VlcEvent> events;
    {
        std::lock_guard lock(m_vlcEventsLock);
        events.swap(m_vlcEvents);
    }
    for (const VlcEvent &event : events)
        applyVlcEvent(event.type, event.cache, event.generation);
}

void MediaPlayer::applyVlcEvent(int type, float cache, uint generation)
{
    if (generation != m_generation.load())
        return;
    const bool started = m_playState == PlayState::kPlaying || m_playState == PlayState::kBuffering;
    switch (type) {
    case libvlc_MediaPlayerOpening:
        setPlayState(PlayState::kTransitioning);
        break;
    case libvlc_MediaPlayerPlaying:
        setPlayState(PlayState::kPlaying);
        applyAudio();
        break;
    case libvlc_MediaPlayerBuffering:
        // Before the first Playing event libVLC is still connecting; after it, a cache
        // below full means the audio waits for data.
        if (started)
            setPlayState(cache < 100.0f ? PlayState::kBuffering : PlayState::kPlaying);
        break;
    case libvlc_MediaPlayerPaused:
        setPlayState(PlayState::kPaused);
        break;
    default: // stopped, ended or failed: the control reports all three as stopped
        setPlayState(PlayState::kStopped);
        break;
    }
}

void MediaPlayer::setPlayState(int state)
{
    if (state == m_playState)
        return;
    m_playState = state;
    Q_EMIT PlayStateChange(state);
}

} // namespace velmor
