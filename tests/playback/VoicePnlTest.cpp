// Voice strips on the one real voice player: start and stop, takeover by another strip,
// re-creation while the piece plays, position display and the status picture.

#include "AppSettings.h"
#include "PlaybackTestSupport.h"
#include "TestEnv.h"
#include "uKwoPublicPicture.h"
#include "uMusicPlayFrm.h"
#include "uVoicePnl.h"

#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

struct Media
{
    // The files live in this directory, which stays until the static Media is destroyed at exit.
    QTemporaryDir dir;
    QString shortPiece; // 4 s
    QString longPiece;  // 70 s, to seek into
};

// The recordings are made on the first call only and kept in a function-local static. At 8 kbit/s
// the 70 s piece is about 70 000 bytes, and its length leaves room to seek to 65 s.
const Media &media()
{
    static Media m = [] {
        Media made;
        made.shortPiece = makeMp3(made.dir.path(), QStringLiteral("short"), 4, {QStringLiteral("-b"), QStringLiteral("32")});
        made.longPiece = makeMp3(made.dir.path(), QStringLiteral("long"), 70, {QStringLiteral("-b"), QStringLiteral("8")});
        return made;
    }();
    return m;
}

class VoicePnlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        media(); // before the player's threads start
        AppSettings settings = AppSettings::defaults();
        settings.VlcOptions = testVlcOptions();
        AppSettings::set(settings);
    }

    void SetUp() override
    {
        // Only the long piece is checked, since it is made last; a failed tool gives an empty
        // path.
        ASSERT_FALSE(media().longPiece.isEmpty()) << "sox or lame failed";
        ASSERT_TRUE(frmPlayMusic().IsAvailable());
    }

    void TearDown() override
    {
        // The current voice ID is cleared because a strip whose ID matches it takes the stop look
        // on SyncWithPlayer, as stripRecreatedWhileItsPiecePlaysShowsTheStopLook shows, and tests
        // reuse IDs such as m1.
        frmPlayMusic().StopPlayer(true);
        frmPlayMusic().SetCurrentVoiceID({});
    }

    // A strip of a piece the client holds as a local file (the composer's), or of a
    // message's address.
    std::unique_ptr<TVoicePnl> newStrip(const QString &id, const QString &ownFile) { return newStrip(id, ownFile, true); }
    std::unique_ptr<TVoicePnl> messageStrip(const QString &id, const QString &url) { return newStrip(id, url, false); }

    // Own pieces are set as a local file and message pieces as an address. The texts are preset so
    // that a reset to 00:00 is visible, and SyncWithPlayer runs last, once ID and address are set.
    std::unique_ptr<TVoicePnl> newStrip(const QString &id, const QString &address, bool own)
    {
        auto strip = std::make_unique<TVoicePnl>(&host);
        strip->setVoiceID(id);
        if (own)
            strip->setOwnVoiceFile(address);
        else
            strip->setVoiceUrl(address);
        strip->setPosText(QStringLiteral("00:00"));
        strip->setDurationText(QStringLiteral("00:04"));
        strip->show();
        strip->SyncWithPlayer();
        return strip;
    }

    void click(TVoicePnl &strip) { QTest::mouseClick(strip.imgPlay, Qt::LeftButton, {}, QPoint(5, 5)); }

    static bool voicePlaying() { return frmPlayMusic().GetPlayState(true) == PlayState::kPlaying; }

    QWidget host;
};

// A fresh strip is hidden and idle, with its 1000 ms poll stopped, and places its labels and
// button at fixed points in 168 by 26.
TEST_F(VoicePnlTest, startsIdleWithTheDesignedLayout)
{
    TVoicePnl strip(&host);
    EXPECT_TRUE(strip.isHidden());
    EXPECT_EQ(strip.size(), QSize(168, 26));
    EXPECT_EQ(strip.PosText(), QStringLiteral("00:00"));
    EXPECT_EQ(strip.DurationText(), QStringLiteral("00:00"));
    EXPECT_EQ(strip.lblPos->pos(), QPoint(29, 8));
    EXPECT_EQ(strip.lblDuration->pos(), QPoint(109, 8));
    EXPECT_EQ(strip.imgPlay->geometry(), QRect(141, 3, 24, 20));
    EXPECT_EQ(strip.imgPlay->Hint(), QStringLiteral("bt_bf_"));
    EXPECT_EQ(strip.imgPlay->Tag(), 100);
    EXPECT_TRUE(strip.imgPlay->hasPicture());
    EXPECT_TRUE(strip.imgBack->hasPicture());
    EXPECT_TRUE(strip.imgStatus->isHidden());
    EXPECT_FALSE(strip.tmrPoll->isActive());
    EXPECT_EQ(strip.tmrPoll->interval(), 1000);
}

// The button hint switches between bt_bf_ when idle and bt_bfzt_ when playing. A poll tick after
// stopping resets the position to 00:00 and stops the poll. The status picture stays hidden while
// the piece plays, though its hint is already set.
TEST_F(VoicePnlTest, playThenStopByTheButton)
{
    auto strip = newStrip(QStringLiteral("m1"), media().longPiece);
    EXPECT_FALSE(strip->tmrPoll->isActive()) << "another piece must not take the display";
    click(*strip);
    EXPECT_EQ(strip->imgPlay->Hint(), QStringLiteral("bt_bfzt_"));
    EXPECT_EQ(frmPlayMusic().CurrentVoiceID(), QStringLiteral("m1"));
    EXPECT_TRUE(strip->tmrPoll->isActive());
    ASSERT_TRUE(waitUntil(voicePlaying));
    // The poll shows the position while the piece plays.
    EXPECT_TRUE(waitUntil([&] { return strip->PosText() == QStringLiteral("00:01"); }, 15000));
    EXPECT_TRUE(strip->imgStatus->isHidden());
    EXPECT_EQ(strip->imgStatus->Hint(), QStringLiteral("正在播放"));

    click(*strip);
    EXPECT_EQ(strip->imgPlay->Hint(), QStringLiteral("bt_bf_"));
    EXPECT_EQ(frmPlayMusic().GetPlayState(true), PlayState::kStopped);
    strip->tmrPollTimer();
    EXPECT_EQ(strip->PosText(), QStringLiteral("00:00"));
    EXPECT_FALSE(strip->tmrPoll->isActive());
    EXPECT_EQ(strip->imgStatus->Hint(), QStringLiteral("已经停止"));
}

// The first strip's position is set to 00:03 so that its reset is visible: once the player's
// current ID is m2, the first strip's next poll returns it to the idle look.
TEST_F(VoicePnlTest, anotherStripTakesThePlayer)
{
    auto first = newStrip(QStringLiteral("m1"), media().longPiece);
    auto second = newStrip(QStringLiteral("m2"), media().shortPiece);
    click(*first);
    ASSERT_TRUE(waitUntil(voicePlaying));
    first->setPosText(QStringLiteral("00:03"));
    click(*second);
    EXPECT_EQ(frmPlayMusic().CurrentVoiceID(), QStringLiteral("m2"));
    first->tmrPollTimer();
    EXPECT_EQ(first->PosText(), QStringLiteral("00:00"));
    EXPECT_EQ(first->imgPlay->Hint(), QStringLiteral("bt_bf_"));
    EXPECT_FALSE(first->tmrPoll->isActive());
    EXPECT_EQ(second->imgPlay->Hint(), QStringLiteral("bt_bfzt_"));
    EXPECT_TRUE(waitUntil(voicePlaying));
}

// A new strip with the ID of the playing piece picks up the playing look and its poll from
// SyncWithPlayer.
TEST_F(VoicePnlTest, stripRecreatedWhileItsPiecePlaysShowsTheStopLook)
{
    auto strip = newStrip(QStringLiteral("m7"), media().longPiece);
    click(*strip);
    ASSERT_TRUE(waitUntil(voicePlaying));
    strip.reset();
    auto again = newStrip(QStringLiteral("m7"), media().longPiece);
    EXPECT_EQ(again->imgPlay->Hint(), QStringLiteral("bt_bfzt_"));
    EXPECT_TRUE(again->tmrPoll->isActive());
    EXPECT_TRUE(voicePlaying()) << "freeing a strip leaves the player alone";
}

// 65 s shows as one minute and five seconds, 01:05.
TEST_F(VoicePnlTest, positionAfter65SecondsShowsAsClock)
{
    auto strip = newStrip(QStringLiteral("m9"), media().longPiece);
    click(*strip);
    ASSERT_TRUE(waitUntil(voicePlaying));
    frmPlayMusic().wmp2->setCurrentPosition(65);
    ASSERT_TRUE(waitUntil([] { return frmPlayMusic().wmp2->currentPosition() >= 65; }));
    strip->tmrPollTimer();
    EXPECT_EQ(strip->PosText(), QStringLiteral("01:05"));
}

// The 4 s piece ends by itself; at a poll the strip notices, stops the poll and resets.
TEST_F(VoicePnlTest, pieceThatEndsResetsTheStrip)
{
    auto strip = newStrip(QStringLiteral("m3"), media().shortPiece);
    click(*strip);
    ASSERT_TRUE(waitUntil(voicePlaying));
    EXPECT_TRUE(waitUntil([&] { return !strip->tmrPoll->isActive(); }, 20000));
    EXPECT_EQ(strip->PosText(), QStringLiteral("00:00"));
    EXPECT_EQ(strip->imgPlay->Hint(), QStringLiteral("bt_bf_"));
}

TEST_F(VoicePnlTest, connectingShowsTheStatusPicture)
{
    QTcpServer silent; // accepts in the kernel, never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto strip = messageStrip(QStringLiteral("m4"), QStringLiteral("http://127.0.0.1:%1/v.mp3").arg(silent.serverPort()));
    click(*strip);
    // The 300 ms wait lets the player start connecting before the poll is run by hand.
    QTest::qWait(300);
    strip->tmrPollTimer();
    EXPECT_FALSE(strip->imgStatus->isHidden());
    EXPECT_EQ(strip->imgStatus->Hint(), QStringLiteral("正在连接..."));
    EXPECT_TRUE(strip->tmrPoll->isActive());
}

// A message that names a local file, as a URL or a path, gets nothing played: only the
// client's own pieces are local files.
TEST_F(VoicePnlTest, messageAddressOfALocalFileIsNotPlayed)
{
    // Both a file URL and the bare path are tried, and the strip stays idle for each. The own
    // strip afterwards plays the same file, which shows that the file itself is playable.
    for (const QString &address : {QUrl::fromLocalFile(media().shortPiece).toString(), media().shortPiece}) {
        auto strip = messageStrip(QStringLiteral("m5"), address);
        click(*strip);
        EXPECT_EQ(frmPlayMusic().GetPlayState(true), PlayState::kStopped) << address.toStdString();
        strip->tmrPollTimer();
        EXPECT_EQ(strip->imgPlay->Hint(), QStringLiteral("bt_bf_"));
        EXPECT_FALSE(strip->tmrPoll->isActive());
    }
    auto own = newStrip(QStringLiteral("m6"), media().shortPiece);
    click(*own);
    EXPECT_TRUE(waitUntil(voicePlaying));
}

} // namespace
