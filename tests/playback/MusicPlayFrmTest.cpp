// The player form against real libVLC and a real HTTP stream on 127.0.0.1.

#include "AppSettings.h"
#include "PlaybackTestSupport.h"
#include "ScopedState.h"
#include "TestEnv.h"
#include "uKwoPublicFiles.h"
#include "uKwoPublicRes.h"
#include "uMusicPlayFrm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// A 32 kbit/s live stream (4000 bytes a second), sent a quarter faster so that a loaded
// machine never starves the player.
constexpr int kLiveBytesPerSecond = 5000;
// Longest any call on the UI thread may take while a stream connects or stalls. A call that
// waited for the network would hang until a network time-out (tens of seconds, or for ever
// against a silent server); the bound is generous so that a busy machine or a sanitizer build
// never breaks it. The measured times are printed.
constexpr qint64 kMaxUiCallMs = 5000;

// Holds the temporary directory with the files, so they exist as long as the function-local static
// below.
struct Media
{
    QTemporaryDir dir;
    QString tone;   // 3 s, a voice piece
    QString live;   // 4 s loop without a Xing frame, for the endless stream
};

Media &media()
{
    // Built on the first call only. A failed sox or lame run leaves an empty path, which SetUp
    // checks for the tone.
    static Media m = [] {
        Media made;
        made.tone = makeMp3(made.dir.path(), QStringLiteral("tone"), 3, {QStringLiteral("-b"), QStringLiteral("32")});
        made.live = makeMp3(made.dir.path(), QStringLiteral("live"), 4,
                            {QStringLiteral("-b"), QStringLiteral("32"), QStringLiteral("-t")});
        return made;
    }();
    return m;
}

// An unreadable file gives empty data, and the stream server answers 404 for a route with empty
// data.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MusicPlayFrmTest : public ::testing::Test
{
protected:
    // The tones are made once, by sox and lame, for the whole suite.
    static void SetUpTestSuite() { media(); }

    // Each test builds its own player after the settings hold the test's VLC options.
    // liveStreamAudioReachesTheOutput makes a new player after changing the options, so they are
    // taken up when the player is built.
    void SetUp() override
    {
        ASSERT_FALSE(media().tone.isEmpty()) << "sox or lame failed";
        AppSettings settings = AppSettings::defaults();
        settings.VlcOptions = testVlcOptions();
        AppSettings::set(settings);
        // Both routes exist before any request. The live route loops the 4 s file at
        // kLiveBytesPerSecond.
        server.addLive(QStringLiteral("/live.mp3"), readAll(media().live), kLiveBytesPerSecond);
        server.addFile(QStringLiteral("/voice.mp3"), readAll(media().tone));
        player = std::make_unique<TfrmPlayMusic>();
        ASSERT_TRUE(player->IsAvailable());
        // Records every state of wmp1 in order, so tests can check which states came and in what
        // sequence.
        QObject::connect(player->wmp1, &MediaPlayer::PlayStateChange, [this](int s) { liveStates.append(s); });
    }

    // As in the tests below, false selects the live stream and true the voice piece. The check
    // polls until the state matches or the time runs out.
    bool waitForLive(int state, int timeoutMs = 8000)
    {
        return waitUntil([&] { return player->GetPlayState(false) == state; }, timeoutMs);
    }

    // Runs a player call and returns how long it held the calling thread.
    template<typename F>
    qint64 timed(F &&call)
    {
        QElapsedTimer clock;
        clock.start();
        call();
        const qint64 ms = clock.elapsed();
        // The time is printed so that a run close to kMaxUiCallMs shows up in the log.
        std::cout << "the player call held the UI thread " << ms << " ms\n";
        return ms;
    }

    // Declared first, so it is destroyed last, after the player and the server.
    const ScopedAppSettings restoreSettings;
    StreamServer server;
    std::unique_ptr<TfrmPlayMusic> player;
    QList<int> liveStates;
};

TEST_F(MusicPlayFrmTest, createsWithDesignedSettings)
{
    // The live and voice players start at 50 and the notice player at 100, none of them starts on
    // its own or muted, and frmPlayMusic() returns one shared form.
    EXPECT_EQ(player->wmp1->volume(), 50);
    EXPECT_EQ(player->wmp2->volume(), 50);
    EXPECT_EQ(player->wmp3->volume(), 100);
    for (MediaPlayer *p : {player->wmp1, player->wmp2, player->wmp3}) {
        EXPECT_FALSE(p->autoStart());
        EXPECT_FALSE(p->mute());
        EXPECT_EQ(p->playState(), PlayState::kUndefined);
    }
    EXPECT_EQ(&frmPlayMusic(), &frmPlayMusic());
}

TEST_F(MusicPlayFrmTest, liveStreamConnectsThenPlays)
{
    const qint64 ms = timed([&] { player->PlayUrl(server.url(QStringLiteral("/live.mp3")), false); });
    EXPECT_LT(ms, kMaxUiCallMs);
    // PlayUrl returns before the stream connects, which leaves the state at transitioning.
    EXPECT_EQ(player->GetPlayState(false), PlayState::kTransitioning);
    ASSERT_TRUE(waitForLive(PlayState::kPlaying));
    ASSERT_TRUE(liveStates.contains(PlayState::kTransitioning));
    // Transitioning must come before playing in the recorded states, and playing must be the
    // latest state so far.
    EXPECT_LT(liveStates.indexOf(PlayState::kTransitioning), liveStates.indexOf(PlayState::kPlaying));
    EXPECT_EQ(liveStates.last(), PlayState::kPlaying);
    // Exactly one connection means the player opened the URL once.
    EXPECT_EQ(server.connectionCount(), 1);
    // Still playing a while later: the paced stream keeps it fed.
    QTest::qWait(1500);
    EXPECT_EQ(player->GetPlayState(false), PlayState::kPlaying);
    // After 1.5 s more of playing, the position must be past half a second.
    EXPECT_GT(player->wmp1->currentPosition(), 0.5);
}

TEST_F(MusicPlayFrmTest, liveStreamAudioReachesTheOutput)
{
    QTemporaryDir out;
    const QString wav = out.filePath(QStringLiteral("out.wav"));
    AppSettings settings = AppSettings::get();
    // The afile output writes the decoded audio to a WAVE file instead of a sound device, so the
    // test can watch audio arrive.
    settings.VlcOptions = {QStringLiteral("--aout=afile"), QStringLiteral("--audiofile-file=") + wav,
                           QStringLiteral("--audiofile-wav"), QStringLiteral("--network-caching=300")};
    AppSettings::set(settings);
    player = std::make_unique<TfrmPlayMusic>();
    player->PlayUrl(server.url(QStringLiteral("/live.mp3")), false);
    ASSERT_TRUE(waitForLive(PlayState::kPlaying));
    // Two seconds of 22050 Hz audio, whatever sample format the output picked.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(wav).size() > 2 * 22050; }, 6000)) << QFileInfo(wav).size();
    // Stopped before the player is destroyed with the fixture.
    player->StopPlayer(false);
}

TEST_F(MusicPlayFrmTest, stopThenPlayOpensNewConnection)
{
    player->PlayUrl(server.url(QStringLiteral("/live.mp3")), false);
    ASSERT_TRUE(waitForLive(PlayState::kPlaying));
    // Stopping must return quickly and set the state to stopped at once.
    EXPECT_LT(timed([&] { player->StopPlayer(false); }), kMaxUiCallMs);
    EXPECT_EQ(player->GetPlayState(false), PlayState::kStopped);
    // Late events of the stopped input must not bring the state back.
    QTest::qWait(500);
    EXPECT_EQ(player->GetPlayState(false), PlayState::kStopped);
    // Stopping also rewinds the position to zero.
    EXPECT_DOUBLE_EQ(player->wmp1->currentPosition(), 0);

    player->PlayUrl(server.url(QStringLiteral("/live.mp3")), false);
    ASSERT_TRUE(waitForLive(PlayState::kPlaying));
    // Playing again after a stop opens a second connection instead of reusing the first.
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(MusicPlayFrmTest, streamThatDiesEndsStopped)
{
    player->PlayUrl(server.url(QStringLiteral("/live.mp3")), false);
    ASSERT_TRUE(waitForLive(PlayState::kPlaying));
    // The server closes in an orderly way, like a source that ends. The player must notice within
    // 10 s and stop.
    server.dropConnections();
    EXPECT_TRUE(waitForLive(PlayState::kStopped, 10000)) << "state " << player->GetPlayState(false);
}

TEST_F(MusicPlayFrmTest, unreachableUrlEndsStoppedWithoutBlocking)
{
    // freePort() supplies the port, and the test treats a URL on it as one that nothing answers.
    const QString url = QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(freePort());
    EXPECT_LT(timed([&] { player->PlayUrl(url, false); }), kMaxUiCallMs);
    EXPECT_TRUE(waitForLive(PlayState::kStopped));
    // The failed connect must never be reported as playing.
    EXPECT_FALSE(liveStates.contains(PlayState::kPlaying));
}

struct SchemeCase
{
    // name is the test name, address is the voice address, and opened says whether wmp2 accepts
    // it.
    const char *name;
    const char *address;
    bool opened;
};

void PrintTo(const SchemeCase &c, std::ostream *os)
{
    *os << c.address;
}

// Reuses the player fixture, so each case gets a fresh player and stream server.
class VoiceSchemeTest : public MusicPlayFrmTest, public ::testing::WithParamInterface<SchemeCase>
{
};

// Voice addresses come from other users' messages: only network streams are opened, never
// a local file, a device or the screen.
TEST_P(VoiceSchemeTest, OnlyNetworkStreamsAreOpened)
{
    QList<int> voiceStates;
    QObject::connect(player->wmp2, &MediaPlayer::PlayStateChange, [&](int s) { voiceStates.append(s); });
    const QString address = QString::fromUtf8(GetParam().address);
    // setURL on wmp2 judges the address itself: an accepted address leaves it ready, a refused one
    // leaves it undefined.
    player->wmp2->setURL(address);
    EXPECT_EQ(player->wmp2->playState(), GetParam().opened ? PlayState::kReady : PlayState::kUndefined);
    // Stopped at once, so an accepted address never starts connecting.
    player->wmp2->stop();
    if (GetParam().opened)
        return;
    // A refused address also goes through PlayUrl, which must stop at once without ever entering
    // transitioning.
    player->PlayUrl(address, true);
    EXPECT_EQ(player->GetPlayState(true), PlayState::kStopped);
    EXPECT_FALSE(voiceStates.contains(PlayState::kTransitioning));
}

// Accepted: http, https, mms and mmsh with a host, whatever the case of the scheme. Refused: file
// URLs and paths, a URL with no host, capture devices, the screen, and other network schemes such
// as ftp and smb.
INSTANTIATE_TEST_SUITE_P(
    Addresses, VoiceSchemeTest,
    ::testing::Values(SchemeCase{"Http", "http://127.0.0.1:9/v.mp3", true},
                      SchemeCase{"Https", "https://127.0.0.1:9/v.mp3", true},
                      SchemeCase{"Mms", "mms://127.0.0.1:9/v", true},
                      SchemeCase{"Mmsh", "mmsh://127.0.0.1:9/v", true},
                      SchemeCase{"UpperCase", "HTTP://127.0.0.1:9/v.mp3", true},
                      SchemeCase{"FileUrl", "file:///etc/passwd", false},
                      SchemeCase{"FileUrlWithHost", "file://localhost/etc/passwd", false},
                      SchemeCase{"AbsolutePath", "/etc/passwd", false},
                      SchemeCase{"RelativePath", "res/msghint.mp3", false},
                      SchemeCase{"DriveLetter", "C:\\voice.mp3", false},
                      SchemeCase{"NoHost", "http:///v.mp3", false},
                      SchemeCase{"Video4Linux", "v4l2:///dev/video0", false},
                      SchemeCase{"Alsa", "alsa://hw:0", false},
                      SchemeCase{"Screen", "screen://", false},
                      SchemeCase{"DirectShow", "dshow://", false},
                      SchemeCase{"Ftp", "ftp://127.0.0.1/a.mp3", false},
                      SchemeCase{"Smb", "smb://127.0.0.1/share/a.mp3", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MusicPlayFrmTest, networkVoicePlaysAndTheClientsOwnFileToo)
{
    player->PlayUrl(server.url(QStringLiteral("/voice.mp3")), true);
    EXPECT_TRUE(waitUntil([&] { return player->GetPlayState(true) == PlayState::kPlaying; }));
    player->StopPlayer(true);
    // The same local file given as a file URL is refused as a voice address, while PlayOwnFile
    // plays it.
    player->PlayUrl(QUrl::fromLocalFile(media().tone).toString(), true);
    EXPECT_EQ(player->GetPlayState(true), PlayState::kStopped) << "a file URL is no voice address";
    player->PlayOwnFile(media().tone);
    EXPECT_TRUE(waitUntil([&] { return player->GetPlayState(true) == PlayState::kPlaying; }));
}

TEST_F(MusicPlayFrmTest, silentServerStaysConnectingAndStopsAtOnce)
{
    QTcpServer silent; // accepts in the kernel, never answers
    // The server listens on loopback with no connection handler. The kernel completes the TCP
    // handshake, but no HTTP answer ever comes.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(silent.serverPort());
    EXPECT_LT(timed([&] { player->PlayUrl(url, false); }), kMaxUiCallMs);
    QTest::qWait(1500);
    // With no answer after 1.5 s, the player must still be connecting rather than stopped.
    EXPECT_EQ(player->GetPlayState(false), PlayState::kTransitioning);
    // Stop must return quickly even while a connect is pending.
    EXPECT_LT(timed([&] { player->StopPlayer(false); }), kMaxUiCallMs);
    EXPECT_EQ(player->GetPlayState(false), PlayState::kStopped);
}

TEST_F(MusicPlayFrmTest, liveStreamDucksUnderVoicePieceAndComesBackAtItsVolume)
{
    player->PlayUrl(server.url(QStringLiteral("/live.mp3")), false);
    ASSERT_TRUE(waitForLive(PlayState::kPlaying));
    player->PlayUrl(server.url(QStringLiteral("/voice.mp3")), true);
    // Starting a voice piece mutes the live stream at once.
    EXPECT_TRUE(player->wmp1->mute());
    ASSERT_TRUE(waitUntil([&] { return player->GetPlayState(true) == PlayState::kPlaying; }));
    // The volume bar while the piece plays: the muted live stream keeps its own volume.
    player->wmp2->setVolume(30);
    EXPECT_TRUE(player->wmp1->mute());
    EXPECT_EQ(player->wmp1->volume(), 50);
    // The 3 s piece ends by itself.
    ASSERT_TRUE(waitUntil([&] { return player->GetPlayState(true) == PlayState::kStopped; }, 8000));
    EXPECT_FALSE(player->wmp1->mute());
    // When the piece ends, the live stream is unmuted and takes the voice volume: the 30 set
    // during the piece replaces its 50.
    EXPECT_EQ(player->wmp1->volume(), 30);
    EXPECT_EQ(player->GetPlayState(false), PlayState::kPlaying);
}

TEST_F(MusicPlayFrmTest, pieceThatEndedPlaysAgain)
{
    player->PlayUrl(server.url(QStringLiteral("/voice.mp3")), true);
    ASSERT_TRUE(waitUntil([&] { return player->GetPlayState(true) == PlayState::kStopped; }, 8000));
    // play() on the voice player must restart a piece that ended on its own.
    player->wmp2->play();
    EXPECT_TRUE(waitUntil([&] { return player->GetPlayState(true) == PlayState::kPlaying; }));
}

TEST_F(MusicPlayFrmTest, startingTheLiveStreamStopsTheVoicePiece)
{
    player->PlayUrl(server.url(QStringLiteral("/voice.mp3")), true);
    ASSERT_TRUE(waitUntil([&] { return player->GetPlayState(true) == PlayState::kPlaying; }));
    player->PlayUrl(server.url(QStringLiteral("/live.mp3")), false);
    // Starting the live stream stops the voice piece at once and unmutes the live stream.
    EXPECT_EQ(player->GetPlayState(true), PlayState::kStopped);
    EXPECT_FALSE(player->wmp1->mute());
}

TEST_F(MusicPlayFrmTest, noticeMuteLeavesTheLiveStreamAlone)
{
    // Notice muting mutes only wmp3, leaving the live player as it was.
    player->SetNoticeMuted(true);
    EXPECT_TRUE(player->NoticeMuted());
    EXPECT_TRUE(player->wmp3->mute());
    EXPECT_FALSE(player->wmp1->mute());
    player->SetNoticeMuted(false);
    EXPECT_FALSE(player->wmp3->mute());
}

// ctest runs the cases of one program side by side: only this case removes or changes the
// sound file, and whatever it leaves there is the chime or another playable MP3.
class PlaySoundTest : public MusicPlayFrmTest
{
protected:
    // Built from GetAppPath(); this is the path PlaySound writes to, as the checks below show.
    const QString soundFile = GetAppPath() + QStringLiteral("res/msghint.mp3");
};

TEST_F(PlaySoundTest, extractsTheChimeOnceAndPlaysIt)
{
    // The file is removed first, so PlaySound has to write it from the MSGHINT resource; its
    // content must then equal the resource bytes.
    QFile::remove(soundFile);
    QByteArray resource;
    ASSERT_TRUE(LoadResStream(QStringLiteral("MSGHINT"), resource));
    player->PlaySound(QStringLiteral("msghint"));
    EXPECT_EQ(readAll(soundFile), resource);
    ASSERT_TRUE(waitUntil([&] { return player->wmp3->playState() == PlayState::kPlaying; }));
    // The chime must end by itself within 8 s.
    EXPECT_TRUE(waitUntil([&] { return player->wmp3->playState() == PlayState::kStopped; }, 8000));

    // A file already there is played as it is, never written again.
    const QByteArray other = readAll(media().tone);
    QFile file(soundFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(other);
    file.close();
    // With other content already at the path, PlaySound leaves the file untouched and plays it.
    player->PlaySound(QStringLiteral("msghint"));
    EXPECT_EQ(readAll(soundFile), other);
    EXPECT_TRUE(waitUntil([&] { return player->wmp3->playState() == PlayState::kPlaying; }));
    // Removed, so a later call extracts the chime again.
    QFile::remove(soundFile);
}

TEST_F(PlaySoundTest, missingResourcePlaysNothing)
{
    // An unknown name writes no file and leaves the notice player untouched.
    player->PlaySound(QStringLiteral("nosuchsound"));
    EXPECT_FALSE(QFileInfo::exists(GetAppPath() + QStringLiteral("res/nosuchsound.mp3")));
    EXPECT_EQ(player->wmp3->playState(), PlayState::kUndefined);
}

TEST_F(PlaySoundTest, mutedNoticesLeaveTheLiveStreamPlaying)
{
    player->PlayUrl(server.url(QStringLiteral("/live.mp3")), false);
    ASSERT_TRUE(waitForLive(PlayState::kPlaying));
    player->SetNoticeMuted(true);
    player->PlaySound(QStringLiteral("msghint"));
    // A muted notice still plays, only without sound, and the live stream keeps playing unmuted.
    ASSERT_TRUE(waitUntil([&] { return player->wmp3->playState() == PlayState::kPlaying; }));
    EXPECT_TRUE(player->wmp3->mute());
    EXPECT_FALSE(player->wmp1->mute());
    EXPECT_EQ(player->GetPlayState(false), PlayState::kPlaying);
}

struct DuckCase
{
    int state;
    bool liveMuted;   // wmp1's mute after the change, starting unmuted at volume 50
    int liveVolume;   // wmp1's volume after the change; wmp2 is at 20
};

void PrintTo(const DuckCase &c, std::ostream *out)
{
    *out << "voice state " << c.state << ": live " << (c.liveMuted ? "muted" : "unmuted") << " at " << c.liveVolume;
}

class DuckingTable : public MusicPlayFrmTest, public ::testing::WithParamInterface<DuckCase>
{};

// Calls the voice-state handler directly. For state 1 the live player stays unmuted and takes the
// voice volume of 20. For state 3 it is muted and keeps 50.
TEST_P(DuckingTable, voiceStateDrivesTheLiveStream)
{
    player->wmp2->setVolume(20);
    player->wmp2PlayStateChange(GetParam().state);
    EXPECT_EQ(player->wmp1->mute(), GetParam().liveMuted);
    EXPECT_EQ(player->wmp1->volume(), GetParam().liveVolume);
}

TEST_P(DuckingTable, voiceStateAfterMuteRestoresOrKeeps)
{
    player->wmp1->setMute(true);
    player->wmp2->setVolume(20);
    player->wmp2PlayStateChange(GetParam().state);
    // A row with volume 20 marks a state that copies the voice volume. Starting from muted, those
    // states unmute and the others leave the mute on. For example, state 0 with the live player
    // already muted keeps the mute.
    const bool copies = GetParam().liveVolume == 20;
    EXPECT_EQ(player->wmp1->mute(), !copies);
}

// Three groups: states 1, 2 and 10 unmute and copy the voice volume; 3, 6 and 9 mute and keep 50;
// 0 and 8 change nothing from an unmuted start.
INSTANTIATE_TEST_SUITE_P(States, DuckingTable,
                         ::testing::Values(DuckCase{1, false, 20}, DuckCase{2, false, 20}, DuckCase{10, false, 20},
                                           DuckCase{3, true, 50}, DuckCase{6, true, 50}, DuckCase{9, true, 50},
                                           DuckCase{0, false, 50}, DuckCase{8, false, 50}));

} // namespace
