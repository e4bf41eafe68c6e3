// The client's MPRIS player on a private session bus, driven from a second connection as
// a desktop's media keys would: the real player on a loopback live stream, the real player
// strip with its item call answered by a loopback service.

#include "AppSettings.h"
#include "LoopbackHttpServer.h"
#include "MprisService.h"
#include "PlaybackTestSupport.h"
#include "PrivateSessionBus.h"
#include "TestEnv.h"
#include "uKwoBaseFrm.h"
#include "uKwoPublicNet.h"
#include "uKwoThreadObj.h"
#include "uMusicPlayFrm.h"
#include "uPlayerStrip.h"
#include "uPublicData.h"
#include "uVolumeTrackBar.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::test;

namespace {

// The standard D-Bus properties interface, through which the desktop side reads, sets and watches
// the player's properties.
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// The .invalid domain never resolves, so the picture is never fetched; the URL only serves as the
// key of the cache file the test writes.
const QString kPicture = QStringLiteral("http://pictures.invalid/programme/mpris_test_evening.png");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The suite makes one MP3, a private bus, a stream server that plays the MP3 as a live stream and
// a loopback service, and points the app settings at both. Each test adds a player strip on a host
// widget, registers the MPRIS service on the "client" connection, drives it from the "desktop"
// connection and records every PropertiesChanged it emits.
class MprisTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        media = new QTemporaryDir;
        const QString live = makeMp3(media->path(), QStringLiteral("live"), 4,
                                     {QStringLiteral("-b"), QStringLiteral("32"), QStringLiteral("-t")});
        bus = new PrivateSessionBus;
        stream = new StreamServer;
        service = new LoopbackHttpServer;
        stream->addLive(QStringLiteral("/live.mp3"), readAll(live), 5000);
        AppSettings::set(playbackSettings(stream->url(QStringLiteral("/live.mp3")), service->baseUrl()));
    }

    static void TearDownTestSuite()
    {
        // The player is stopped before the servers it may still be reading from are deleted.
        frmPlayMusic().StopPlayer(false);
        delete service;
        delete stream;
        delete bus;
        delete media;
    }

    void SetUp() override
    {
        ASSERT_TRUE(bus->IsUp()) << "dbus-daemon did not start";
        ASSERT_TRUE(frmPlayMusic().IsAvailable());
        module.MainFormRef = &host;
        strip = new TPlayerStrip(&host, TPlayerStrip::Variant::Main, GlobalClientContext());
        client = std::make_unique<TMprisService>(GlobalClientContext(), bus->Connect(QStringLiteral("client")));
        ASSERT_TRUE(client->Register());
        bus->Connect(QStringLiteral("desktop"));
        changes = std::make_unique<SignalRecorder>(desktop(), TMprisService::kObjectPath, kProperties,
                                                   QStringLiteral("PropertiesChanged"));
    }

    void TearDown() override
    {
        frmPlayMusic().StopPlayer(false);
        // Volume goes back to 50 so the next test starts from a known level.
        frmPlayMusic().wmp1->setVolume(50);
        client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        delete strip;
        // Waits for running workers to reach zero before the next test starts.
        waitUntil([] { return RunningWorkerCount() == 0; });
    }

    static QDBusConnection desktop() { return QDBusConnection(QStringLiteral("desktop")); }

    // Calls a player-interface method from the desktop side and returns its reply once it has
    // arrived.
    static QVariant callPlayer(const QString &method)
    {
        return callAndWait(desktop(), QDBusMessage::createMethodCall(TMprisService::kServiceName, TMprisService::kObjectPath,
                                                                     TMprisService::kPlayerInterface, method));
    }

    // Properties.Get takes the interface and the property name; the reply wraps the value in a
    // QDBusVariant, which is unwrapped here.
    static QVariant property(const QString &interface, const QString &name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(TMprisService::kServiceName, TMprisService::kObjectPath,
                                                          kProperties, QStringLiteral("Get"));
        get << interface << name;
        return callAndWait(desktop(), get).value<QDBusVariant>().variant();
    }

    static QVariantMap metadata()
    {
        return qdbus_cast<QVariantMap>(property(TMprisService::kPlayerInterface, QStringLiteral("Metadata")));
    }

    // The values each PropertiesChanged signal so far carried for one property.
    QVariantList announced(const QString &name) const
    {
        // The first argument of each PropertiesChanged is the interface name and the second the
        // changed values, so only player-interface messages holding the property count, in the
        // order received.
        QVariantList values;
        for (const QDBusMessage &message : std::as_const(changes->Messages)) {
            const QVariantMap changed = qdbus_cast<QVariantMap>(message.arguments().value(1));
            if (message.arguments().value(0).toString() == TMprisService::kPlayerInterface && changed.contains(name))
                values.append(changed.value(name));
        }
        return values;
    }

    bool statusIs(const QString &status)
    {
        // Polls the status over D-Bus for up to 20 s, since the player reaches its state
        // asynchronously.
        return waitUntil([&] { return property(TMprisService::kPlayerInterface, QStringLiteral("PlaybackStatus")) == status; },
                         20000);
    }

    static bool liveIn(int state)
    {
        // Polls the player's own state rather than the D-Bus view of it.
        return waitUntil([&] { return frmPlayMusic().GetPlayState(false) == state; }, 20000);
    }

    static inline QTemporaryDir *media = nullptr;
    static inline PrivateSessionBus *bus = nullptr;
    static inline StreamServer *stream = nullptr;
    static inline LoopbackHttpServer *service = nullptr;
    TDataModule1 module;
    QWidget host;
    TPlayerStrip *strip = nullptr;
    std::unique_ptr<TMprisService> client;
    std::unique_ptr<SignalRecorder> changes;
};

TEST_F(MprisTest, IdentifiesItselfAndControlsTheLiveStream)
{
    EXPECT_EQ(property(TMprisService::kRootInterface, QStringLiteral("CanRaise")), true);
    EXPECT_EQ(property(TMprisService::kRootInterface, QStringLiteral("DesktopEntry")), QStringLiteral("velmorfm"));
    // CanSeek is false because only a live stream is played.
    EXPECT_EQ(property(TMprisService::kPlayerInterface, QStringLiteral("CanSeek")), false);
    ASSERT_TRUE(statusIs(QStringLiteral("Stopped")));

    callPlayer(QStringLiteral("Play"));
    EXPECT_TRUE(liveIn(PlayState::kPlaying));
    // Play starts the stream configured in the app settings.
    EXPECT_EQ(frmPlayMusic().wmp1->URL(), AppSettings::get().StreamUrl);
    EXPECT_TRUE(statusIs(QStringLiteral("Playing")));

    // A live stream is never paused: Pause stops it, as the stream button does.
    callPlayer(QStringLiteral("Pause"));
    EXPECT_TRUE(liveIn(PlayState::kStopped));
    EXPECT_TRUE(statusIs(QStringLiteral("Stopped")));

    // From stopped, PlayPause starts playing again.
    callPlayer(QStringLiteral("PlayPause"));
    EXPECT_TRUE(liveIn(PlayState::kPlaying));
    callPlayer(QStringLiteral("Stop"));
    EXPECT_TRUE(liveIn(PlayState::kStopped));
}

TEST_F(MprisTest, SignalsEveryChangeOfThePlaybackStatus)
{
    callPlayer(QStringLiteral("Play"));
    ASSERT_TRUE(waitUntil([&] { return announced(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("Playing")); }, 20000));
    callPlayer(QStringLiteral("Stop"));
    ASSERT_TRUE(waitUntil([&] { return announced(QStringLiteral("PlaybackStatus")).size() >= 2; }, 20000));
    // The exact list shows that each change was announced once, in order.
    EXPECT_EQ(announced(QStringLiteral("PlaybackStatus")),
              (QVariantList{QStringLiteral("Playing"), QStringLiteral("Stopped")}));
}

TEST_F(MprisTest, MetadataCarriesTheProgrammeOnAirWithItsCachedPicture)
{
    // The loopback service answers the strip's item call with programme 4711, its host, its title
    // and the picture URL.
    service->setReply(CannedReply::json(
        itemInfoAnswer(QStringLiteral("4711"), QStringLiteral("主持人甲"), QStringLiteral("晚间节目"), kPicture)));
    // The picture is in the cache as the strip's image would have left it.
    QDir().mkpath(PictureCacheFolder());
    QFile cached(PictureCachePath(kPicture));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write(QByteArrayLiteral("picture"));
    cached.close();

    // Runs the strip's check for a new item at once instead of waiting for its timer.
    strip->tmrCheckNewItemTimer();
    ASSERT_TRUE(waitUntil([&] { return !announced(QStringLiteral("Metadata")).isEmpty(); }, 20000));
    const QVariantMap signalled = qdbus_cast<QVariantMap>(announced(QStringLiteral("Metadata")).first());
    const QVariantMap read = metadata();
    // Removing the file after both reads leaves its name available for the art URL check.
    cached.remove();
    // The signalled metadata and the metadata read back must agree on every field.
    for (const QVariantMap &shown : {signalled, read}) {
        EXPECT_EQ(shown.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("晚间节目"));
        EXPECT_EQ(shown.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("主持人甲")});
        // The art URL points at the cached local file, not at the remote picture.
        EXPECT_EQ(shown.value(QStringLiteral("mpris:artUrl")).toString(), QUrl::fromLocalFile(cached.fileName()).toString());
        // The track id is an object path built from the programme id.
        EXPECT_EQ(qdbus_cast<QDBusObjectPath>(shown.value(QStringLiteral("mpris:trackid"))).path(),
                  QStringLiteral("/org/velmorfm/programme/4711"));
    }
}

TEST_F(MprisTest, VolumeFollowsTheVolumeBarBothWays)
{
    QDBusMessage set = QDBusMessage::createMethodCall(TMprisService::kServiceName, TMprisService::kObjectPath, kProperties,
                                                      QStringLiteral("Set"));
    set << TMprisService::kPlayerInterface << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(0.3));
    callAndWait(desktop(), set);
    // MPRIS volume runs from 0 to 1 and the bar from 0 to 100, so 0.3 becomes 30 on the bar and in
    // the player.
    EXPECT_EQ(strip->advtrckbrVoice->value(), 30);
    EXPECT_EQ(frmPlayMusic().wmp1->volume(), 30);

    strip->advtrckbrVoice->setValue(80);
    EXPECT_DOUBLE_EQ(property(TMprisService::kPlayerInterface, QStringLiteral("Volume")).toDouble(), 0.8);
    // Two Volume signals by then: the one for 30 and the one for 80.
    ASSERT_TRUE(waitUntil([&] { return announced(QStringLiteral("Volume")).size() >= 2; }));
    EXPECT_DOUBLE_EQ(announced(QStringLiteral("Volume")).last().toDouble(), 0.8);
}

TEST_F(MprisTest, RaiseOpensTheMainPanel)
{
    host.setProperty("Tag", kCurrentViewTag);
    // The host is registered as a boss-key window with the current-view tag, which is what Raise
    // brings back into sight.
    module.AddBossKeyWindow(&host);
    ASSERT_FALSE(host.isVisible());
    callAndWait(desktop(), QDBusMessage::createMethodCall(TMprisService::kServiceName, TMprisService::kObjectPath,
                                                          TMprisService::kRootInterface, QStringLiteral("Raise")));
    EXPECT_TRUE(host.isVisible());
}

TEST(MprisWithoutBus, RegistersNothingAndSaysNothing)
{
    TDataModule1 module;
    const QStringList said = saidWithoutBus([](QDBusConnection bus) {
        TMprisService client(GlobalClientContext(), bus);
        // Without a bus, registration fails.
        EXPECT_FALSE(client.Register());
        frmPlayMusic().wmp1->setVolume(20);
        // Volume changes must produce no output when no service is registered.
        frmPlayMusic().wmp1->setVolume(50);
    });
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}

} // namespace
