/*
 * Publishes the client's stream player on the bus as an MPRIS media player. The constructor
 * attaches both adaptors and follows the player's state and volume and the data module's current
 * item. Register then exports the object and claims a bus name, and until it succeeds announce
 * sends nothing. Calls from the bus act on the player, the strips' volume bars and the data
 * module, and changes go out as PropertiesChanged signals.
 */
#include "MprisService.h"

#include "AppSettings.h"
#include "MprisAdaptors.h"
#include "uKwoPublicNet.h"
#include "uMusicPlayFrm.h"
#include "uPlayerStrip.h"
#include "uPublicData.h"
#include "uVolumeTrackBar.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

const QString kPropertiesInterface = u"org.freedesktop.DBus.Properties"_s;
// This is the MPRIS reserved path for "no track", used when the item id cannot form a path.
const QString kNoTrack = u"/org/mpris/MediaPlayer2/TrackList/NoTrack"_s;

// An object path names the programme: only letters, digits and "_" may stand in it.
QDBusObjectPath trackPath(const QString &itemId)
{
    static const QRegularExpression pathSafe(u"^[A-Za-z0-9_]+$"_s);
    // An empty id, or one with any other character (for example "12-3"), falls back to NoTrack,
    // because the pattern needs at least one allowed character.
    if (!pathSafe.match(itemId).hasMatch())
        return QDBusObjectPath(kNoTrack);
    return QDBusObjectPath(u"/org/velmorfm/programme/"_s + itemId);
}

// The programme picture as the picture cache holds it; empty until it has been fetched.
QString cachedPictureUrl(const QString &url)
{
    if (url.isEmpty())
        return {};
    const QString file = PictureCachePath(url);
    // Only a file already in the cache is offered as art, as a file URL; nothing is downloaded
    // here.
    return QFileInfo::exists(file) ? QUrl::fromLocalFile(file).toString() : QString();
}

QString statusOf(int playState)
{
    switch (playState) {
    case PlayState::kPlaying:
    // Buffering and transitioning report as Playing. Every other state, including unknown ones,
    // reports as Stopped.
    case PlayState::kBuffering:
    case PlayState::kTransitioning:
        return u"Playing"_s;
    case PlayState::kPaused:
        return u"Paused"_s;
    default:
        return u"Stopped"_s;
    }
}

// The strips of the main and the mini window: the volume moves their bars as a drag would.
QList<TPlayerStrip *> playerStrips(const TDataModule1 &module)
{
    QList<TPlayerStrip *> strips;
    for (QWidget *view : {module.MainFormRef.data(), module.MiniFormRef.data()}) {
        if (view)
            strips += view->findChildren<TPlayerStrip *>(Qt::FindDirectChildrenOnly);
    }
    return strips;
}

} // namespace

TMprisService::TMprisService(const TClientContext &context, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_bus(bus)
    , m_lastStatus(PlaybackStatus())
{
    new TMprisRootAdaptor(this);
    new TMprisPlayerAdaptor(this);
    MediaPlayer *stream = m_context.Player().wmp1;
    connect(stream, &MediaPlayer::PlayStateChange, this, &TMprisService::playStateChanged);
    connect(stream, &MediaPlayer::VolumeChange, this, [this] { announce(kPlayerInterface, {{u"Volume"_s, Volume()}}); });
    connect(&m_context.DataModule, &TDataModule1::CurrentItemShown, this,
            [this] { announce(kPlayerInterface, {{u"Metadata"_s, Metadata()}}); });
}

TMprisService::~TMprisService()
{
    // Nothing needs undoing unless Register claimed a name, because Register itself removes the
    // object when it fails.
    if (m_serviceName.isEmpty())
        return;
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(kObjectPath);
}

bool TMprisService::Register()
{
    // The object is exported before any name is claimed. If no name can be had, it is unregistered
    // again and Register returns false.
    if (!m_bus.isConnected() || !m_bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    // A second client running for another user session takes a name of its own.
    const QString instanceName = kServiceName + u".instance"_s + QString::number(QCoreApplication::applicationPid());
    // The plain name is tried first, then the pid-suffixed one. The first that succeeds is kept
    // for announce and the destructor.
    for (const QString &name : {kServiceName, instanceName}) {
        if (m_bus.registerService(name)) {
            m_serviceName = name;
            return true;
        }
    }
    m_bus.unregisterObject(kObjectPath);
    return false;
}

QString TMprisService::PlaybackStatus() const
{
    return statusOf(m_context.Player().GetPlayState(false));
}

QVariantMap TMprisService::Metadata() const
{
    const TGetItemInfo &item = m_context.DataModule.CurrentItemInfo->data;
    QVariantMap metadata{{u"mpris:trackid"_s, QVariant::fromValue(trackPath(item.if_id))}};
    if (!item.ii_name.isEmpty())
        metadata.insert(u"xesam:title"_s, item.ii_name);
    if (!item.ei_nickname.isEmpty())
        metadata.insert(u"xesam:artist"_s, QStringList{item.ei_nickname});
    const QString art = cachedPictureUrl(item.ii_image);
    if (!art.isEmpty())
        metadata.insert(u"mpris:artUrl"_s, art);
    return metadata;
}

double TMprisService::Volume() const
{
    // The player's 0..100 volume is scaled to MPRIS's 0.0..1.0, so 35 gives 0.35.
    return m_context.Player().wmp1->volume() / 100.0;
}

void TMprisService::SetVolume(double volume)
{
    // The value is scaled back, rounded and clamped: 0.456 becomes 46, and 1.5 becomes 100.
    const int position = qBound(0, qRound(volume * 100), 100);
    const QList<TPlayerStrip *> strips = playerStrips(m_context.DataModule);
    // With no strip to move, the player's volume is set directly.
    if (strips.isEmpty())
        m_context.Player().wmp1->setVolume(position);
    for (TPlayerStrip *strip : strips)
        strip->advtrckbrVoice->setValue(position);
}

void TMprisService::Play()
{
    // The configured stream is started only when the status is not already Playing, so a repeated
    // Play does not restart it.
    if (PlaybackStatus() != u"Playing"_s)
        m_context.Player().PlayUrl(AppSettings::get().StreamUrl, false);
}

void TMprisService::Stop()
{
    m_context.Player().StopPlayer(false);
}

void TMprisService::PlayPause()
{
    if (PlaybackStatus() == u"Playing"_s)
        Stop();
    else
        Play();
}

void TMprisService::Raise()
{
    m_context.DataModule.N4Click();
}

void TMprisService::Quit()
{
    m_context.DataModule.N1Click();
}

void TMprisService::playStateChanged()
{
    const QString status = PlaybackStatus();
    // Player states that map to the same MPRIS status, such as buffering followed by playing, send
    // no signal.
    if (status == m_lastStatus)
        return;
    m_lastStatus = status;
    announce(kPlayerInterface, {{u"PlaybackStatus"_s, status}});
}

void TMprisService::announce(const QString &interface, const QVariantMap &changed)
{
    if (m_serviceName.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kPropertiesInterface, u"PropertiesChanged"_s);
    // PropertiesChanged takes the interface, the changed values and a list of invalidated names,
    // which is empty here.
    signal << interface << changed << QStringList();
    m_bus.send(signal);
}

} // namespace velmor
