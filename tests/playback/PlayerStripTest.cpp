// The player strip of the main and mini windows on the real player, a real loopback stream
// and the real service call against a loopback HTTP server.

#include "AppSettings.h"
#include "GetItemInfoVo.h"
#include "HandBacks.h"
#include "KwoTimer.h"
#include "LoopbackHttpServer.h"
#include "PlaybackTestSupport.h"
#include "SendPieceVo.h"
#include "TestEnv.h"
#include "uKwoNetImage.h"
#include "uKwoThreadObj.h"
#include "uMusicPlayFrm.h"
#include "uPlayerStrip.h"
#include "uPublicData.h"
#include "uVolumeTrackBar.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace velmor {
// GoogleTest finds this PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// TPlayerStrip::Variant; it names the parameter in the failure messages of TimedOutRefresh.
void PrintTo(TPlayerStrip::Variant variant, std::ostream *out)
{
    *out << (variant == TPlayerStrip::Variant::Main ? "main strip" : "mini strip");
}
} // namespace velmor

namespace {

// ------------------------------------------------------------------ the refresh rule

struct RefreshCase
{
    const char *now;
    const char *last; // empty: never refreshed
    // The value TPlayerStrip::ItemRefreshDue is expected to return for this pair of times.
    bool due;
};

// Prints the case as "now after last"; a never-refreshed case ends in "after " with nothing behind
// it.
void PrintTo(const RefreshCase &c, std::ostream *os) { *os << c.now << " after " << c.last; }

// All times fall on one fixed day, so the cases differ only in the clock time; the text must match
// hh:mm:ss exactly.
QDateTime at(const char *hhmmss)
{
    return QDateTime(QDate(2026, 5, 4), QTime::fromString(QString::fromLatin1(hhmmss), QStringLiteral("hh:mm:ss")));
}

class RefreshRule : public ::testing::TestWithParam<RefreshCase>
{};

// The table pins both triggers. 10:15:00 after 10:05:00 is due, but 10:14:59 is not. 10:00:00
// after 09:55:00 is due after only five minutes, while 10:59:30 after 10:50:00 is not yet due.
TEST_P(RefreshRule, tenWholeMinutesOrTheFullHour)
{
    const RefreshCase &c = GetParam();
    // A case with no last time passes a null QDateTime, the state of a strip that has not
    // refreshed yet.
    const QDateTime last = *c.last ? at(c.last) : QDateTime();
    EXPECT_EQ(TPlayerStrip::ItemRefreshDue(at(c.now), last), c.due);
}

INSTANTIATE_TEST_SUITE_P(Clock, RefreshRule,
                         ::testing::Values(RefreshCase{"10:00:00", "09:55:00", true},
                                           RefreshCase{"10:05:00", "10:00:00", false},
                                           RefreshCase{"10:00:30", "10:00:00", true},
                                           RefreshCase{"10:15:00", "10:05:00", true},
                                           RefreshCase{"10:14:59", "10:05:00", false},
                                           RefreshCase{"10:59:30", "10:50:00", false},
                                           RefreshCase{"10:07:00", "", true}));

// ------------------------------------------------------------------ the volume bar

struct ClickCase
{
    int x;
    // The bar value expected after the click, and from PositionAt for the same x.
    int value;
};

void PrintTo(const ClickCase &c, std::ostream *os) { *os << "x=" << c.x; }

class VolumeBarClick : public ::testing::TestWithParam<ClickCase>
{};

// The bar is 160 pixels wide and is clicked at mid-height. By the table, x 0 to 2 give 0, x 4
// gives 1, x 77 gives 50, x 151 gives 99 and x 152 onwards give 100. Because the bar starts at 50,
// only the PositionAt check tells the x 77 case apart from an ignored click.
TEST_P(VolumeBarClick, jumpsToTheClickedPlace)
{
    TVolumeTrackBar bar;
    bar.resize(160, 24);
    bar.setValue(50);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(GetParam().x, 12));
    EXPECT_EQ(bar.value(), GetParam().value);
    EXPECT_EQ(TVolumeTrackBar::PositionAt(GetParam().x), GetParam().value);
}

// The name generator turns each case into a test name such as x77.
INSTANTIATE_TEST_SUITE_P(Places, VolumeBarClick,
                         ::testing::Values(ClickCase{0, 0}, ClickCase{1, 0}, ClickCase{2, 0}, ClickCase{4, 1},
                                           ClickCase{77, 50}, ClickCase{151, 99}, ClickCase{152, 100},
                                           ClickCase{159, 100}),
                         [](const auto &info) { return "x" + std::to_string(info.param.x); });

// ------------------------------------------------------------------ the strip

QByteArray pngBytes()
{
    // A 40 by 40 solid picture encoded as PNG in memory; it is served as the programme picture.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened, such as one makeMp3 failed to write, gives empty data rather
    // than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PlayerStripTest : public ::testing::Test
{
protected:
    // Runs once before the suite. The servers are created before the settings are set, because the
    // settings carry their URLs. At 32 kbit/s the tone uses 4000 bytes a second, so pacing the
    // live loop at 5000 bytes a second keeps the sender slightly ahead of playback.
    static void SetUpTestSuite()
    {
        // The recordings are made once, by sox and lame, for the whole suite.
        media = new QTemporaryDir;
        const QString live = makeMp3(media->path(), QStringLiteral("live"), 4,
                                     {QStringLiteral("-b"), QStringLiteral("32"), QStringLiteral("-t")});
        const QString voice = makeMp3(media->path(), QStringLiteral("voice"), 3, {QStringLiteral("-b"), QStringLiteral("32")});
        stream = new StreamServer;
        service = new LoopbackHttpServer;
        stream->addLive(QStringLiteral("/live.mp3"), readAll(live), 5000);
        stream->addFile(QStringLiteral("/voice.mp3"), readAll(voice));
        AppSettings::set(playbackSettings(stream->url(QStringLiteral("/live.mp3")), service->baseUrl()));
    }

    // false stops the live player and true the voice player, as with GetPlayState; both are
    // stopped before the servers they may be reading from are deleted.
    static void TearDownTestSuite()
    {
        frmPlayMusic().StopPlayer(false);
        frmPlayMusic().StopPlayer(true);
        delete stream;
        delete service;
        delete media;
    }

    // Every test starts with this canned answer; failedRefreshKeepsTheDisplay relies on it being
    // an answer that leaves the display alone.
    void SetUp() override
    {
        ASSERT_TRUE(frmPlayMusic().IsAvailable());
        service->setReply(CannedReply::json(QByteArrayLiteral(R"({"status":1,"error":"-1"})")));
    }

    // Volumes go back to 50 because startSetsTheBarRunsThePollAndOneItemCheck changes the live
    // volume, and volumeBarSetsBothPlayersWhileNothingDucks asserts 50 first. The strip is
    // destroyed first, and then the wait keeps a worker still running from this test from carrying
    // into the next.
    void TearDown() override
    {
        frmPlayMusic().StopPlayer(false);
        frmPlayMusic().StopPlayer(true);
        frmPlayMusic().wmp1->setVolume(50);
        frmPlayMusic().wmp2->setVolume(50);
        strip.reset();
        waitUntil([] { return RunningWorkerCount() == 0; });
    }

    TPlayerStrip &newStrip(TPlayerStrip::Variant variant = TPlayerStrip::Variant::Main)
    {
        // Replaces any earlier strip, which is destroyed here.
        strip = std::make_unique<TPlayerStrip>(&host, variant, GlobalClientContext());
        // The strip reads the time through Now, so a test moves the strip's clock by assigning the
        // fixture's clock.
        strip->Now = [this] { return clock; };
        return *strip;
    }

    // false picks the live player, true the voice player.
    static bool livePlaying() { return frmPlayMusic().GetPlayState(false) == PlayState::kPlaying; }
    static bool liveStopped() { return frmPlayMusic().GetPlayState(false) == PlayState::kStopped; }
    // The point (4, 4) lies inside the button.
    void click(TImage *button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4)); }
    // The tests take a Tag of 1 on the item-info timer as the sign that the answer has been handed
    // back to the strip.
    bool waitForHandBack() { return waitUntil([&] { return strip->kwotmrGetItemInfo->Tag() == 1; }); }

    // The host and programme names are fixed so that tests can compare the labels with them; an
    // empty picture gives an item without a picture address.
    void answerItem(const QString &ifId, const QString &picture)
    {
        const QByteArray answer = itemInfoAnswer(ifId, QStringLiteral("主持人甲"), QStringLiteral("晚间节目"), picture);
        service->setReply(CannedReply::json(answer));
    }

    // The pause look is shown while the live stream plays, with the button offering to pause it.
    void expectPauseLook()
    {
        EXPECT_EQ(strip->imgPlay->CommonResName, QStringLiteral("bt_top6_1"));
        EXPECT_EQ(strip->imgPlay->MoveResName, QStringLiteral("bt_top6_2"));
        EXPECT_EQ(strip->imgPlay->DownResName, QStringLiteral("bt_top6_3"));
        EXPECT_EQ(strip->imgPlay->Hint(), QStringLiteral("暂停"));
    }

    // The play look is shown while the live stream is stopped; unlike the pause look, its hover
    // picture is not checked.
    void expectPlayLook()
    {
        EXPECT_EQ(strip->imgPlay->CommonResName, QStringLiteral("bt_top7_1"));
        EXPECT_EQ(strip->imgPlay->DownResName, QStringLiteral("bt_top7_3"));
        EXPECT_EQ(strip->imgPlay->Hint(), QStringLiteral("播放"));
    }

    // Created in SetUpTestSuite and shared by every test of the suite.
    static inline StreamServer *stream = nullptr;
    static inline LoopbackHttpServer *service = nullptr;
    static inline QTemporaryDir *media = nullptr;
    // Holds CurrentItemInfo and LoginResponse, which the tests read and set.
    TDataModule1 module;
    QWidget host;
    std::unique_ptr<TPlayerStrip> strip;
    // With no earlier refresh, 10:07:00 makes the first item check due, as the last row of the
    // refresh table shows.
    QDateTime clock = at("10:07:00");
};

// Start copies the live player's volume of 35 into the bar. It starts the 1 s status poll and the
// 30 s item check, stamps the refresh time with the fixture clock and sends a request. The last
// line builds a mini strip, replacing the main one, to check its placeholder programme name.
TEST_F(PlayerStripTest, startSetsTheBarRunsThePollAndOneItemCheck)
{
    frmPlayMusic().wmp1->setVolume(35);
    newStrip().Start();
    EXPECT_EQ(strip->advtrckbrVoice->value(), 35);
    EXPECT_TRUE(strip->tmrWmp1Status->isActive());
    EXPECT_EQ(strip->tmrWmp1Status->interval(), 1000);
    EXPECT_TRUE(strip->tmrCheckNewItem->isActive());
    EXPECT_EQ(strip->tmrCheckNewItem->interval(), 30000);
    EXPECT_EQ(strip->LastItemRefresh(), clock);
    EXPECT_TRUE(service->waitForRequests(1));
    expectPauseLook();
    EXPECT_EQ(strip->lblWmp1Status->text(), QStringLiteral("正在连接..."));
    EXPECT_EQ(strip->lblZhuboName->text(), QStringLiteral("读取中..."));
    EXPECT_EQ(newStrip(TPlayerStrip::Variant::Mini).lblItemName->text(), QStringLiteral("节目名称"));
}

// The status poll is called by hand instead of waiting for its timer. While the stream plays, the
// status label and imgmusicT are hidden and imgMusicD is shown; a stop swaps them. The connection
// count rising by one shows that the second click opens a new connection to the server.
TEST_F(PlayerStripTest, streamButtonStopsAndRestartsFromANewConnection)
{
    newStrip();
    frmPlayMusic().PlayUrl(AppSettings::get().StreamUrl, false);
    ASSERT_TRUE(waitUntil(livePlaying, 15000));
    strip->tmrWmp1StatusTimer();
    EXPECT_TRUE(strip->lblWmp1Status->isHidden());
    EXPECT_TRUE(strip->imgmusicT->isHidden());
    EXPECT_FALSE(strip->imgMusicD->isHidden());
    expectPauseLook();
    const int connections = stream->connectionCount();

    click(strip->imgPlay);
    expectPlayLook();
    EXPECT_TRUE(liveStopped());
    strip->tmrWmp1StatusTimer();
    EXPECT_FALSE(strip->lblWmp1Status->isHidden());
    EXPECT_EQ(strip->lblWmp1Status->text(), QStringLiteral("已经停止"));
    EXPECT_FALSE(strip->imgmusicT->isHidden());
    EXPECT_TRUE(strip->imgMusicD->isHidden());

    click(strip->imgPlay);
    expectPauseLook();
    ASSERT_TRUE(waitUntil(livePlaying, 15000));
    EXPECT_EQ(stream->connectionCount(), connections + 1);
}

// dropConnections ends the stream from the server side. The player reaches stopped on its own, and
// only the next poll turns the button to the play look.
TEST_F(PlayerStripTest, streamThatDiesTurnsTheButtonToPlayAtTheNextPoll)
{
    newStrip();
    frmPlayMusic().PlayUrl(AppSettings::get().StreamUrl, false);
    ASSERT_TRUE(waitUntil(livePlaying, 15000));
    strip->tmrWmp1StatusTimer();
    expectPauseLook();
    stream->dropConnections();
    ASSERT_TRUE(waitUntil(liveStopped, 10000));
    strip->tmrWmp1StatusTimer();
    expectPlayLook();
    EXPECT_EQ(strip->lblWmp1Status->text(), QStringLiteral("已经停止"));
}

// The stream address points at freePort() on loopback. The saved settings are put back before any
// check, so the suite's stream address is in force again whatever the checks find.
TEST_F(PlayerStripTest, unreachableStreamShowsConnectingThenStopped)
{
    AppSettings settings = AppSettings::get();
    const AppSettings saved = settings;
    settings.StreamUrl = QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(freePort());
    AppSettings::set(settings);
    newStrip();
    click(strip->imgPlay); // stop
    click(strip->imgPlay); // play the unreachable stream
    AppSettings::set(saved);
    EXPECT_NE(frmPlayMusic().GetPlayState(false), PlayState::kPlaying);
    EXPECT_TRUE(waitUntil(liveStopped));
    strip->tmrWmp1StatusTimer();
    EXPECT_EQ(strip->lblWmp1Status->text(), QStringLiteral("已经停止"));
    expectPlayLook();
}

// wmp1 is the live player and wmp2 the voice player. While the 3 s voice piece plays, the live
// player is muted and a bar change reaches only wmp2. Once the piece stops within 8 s, the live
// player is unmuted and takes the 20 set meanwhile.
TEST_F(PlayerStripTest, volumeChangedUnderAVoicePieceReachesTheLiveStreamWhenItStops)
{
    newStrip().Start();
    frmPlayMusic().PlayUrl(AppSettings::get().StreamUrl, false);
    ASSERT_TRUE(waitUntil(livePlaying, 15000));
    frmPlayMusic().PlayUrl(stream->url(QStringLiteral("/voice.mp3")), true);
    ASSERT_TRUE(waitUntil([] { return frmPlayMusic().GetPlayState(true) == PlayState::kPlaying; }));
    strip->advtrckbrVoice->setValue(20);
    EXPECT_TRUE(frmPlayMusic().wmp1->mute());
    EXPECT_EQ(frmPlayMusic().wmp1->volume(), 50);
    EXPECT_EQ(frmPlayMusic().wmp2->volume(), 20);
    ASSERT_TRUE(waitUntil([] { return frmPlayMusic().GetPlayState(true) == PlayState::kStopped; }, 8000));
    EXPECT_FALSE(frmPlayMusic().wmp1->mute());
    EXPECT_EQ(frmPlayMusic().wmp1->volume(), 20);
}

// With no voice piece playing, a click at x 0 sets the bar to 0, as in the click table, and both
// players follow.
TEST_F(PlayerStripTest, volumeBarSetsBothPlayersWhileNothingDucks)
{
    newStrip();
    ASSERT_EQ(frmPlayMusic().wmp1->volume(), 50);
    strip->Start(); // the bar from the live player: 50
    QTest::mouseClick(strip->advtrckbrVoice, Qt::LeftButton, {}, QPoint(0, 12));
    EXPECT_EQ(frmPlayMusic().wmp1->volume(), 0);
    EXPECT_EQ(frmPlayMusic().wmp2->volume(), 0);
}

// The picture is served at a fresh path with an image/png type, reusing a CannedReply::json reply
// for the bytes. Comparing the CurrentItemInfo pointer before and after shows that the answer
// replaced the object rather than editing it.
TEST_F(PlayerStripTest, successfulRefreshReplacesTheCurrentItemAsAWhole)
{
    const QString picture = QStringLiteral("/pic/%1.png").arg(QUuid::createUuid().toString(QUuid::Id128));
    CannedReply png = CannedReply::json(pngBytes());
    png.contentType = QByteArrayLiteral("image/png");
    service->setReply(picture.toUtf8(), png);
    answerItem(QStringLiteral("88"), service->baseUrl() + picture);
    const TGetItemInfoResponse *before = module.CurrentItemInfo.get();
    newStrip().tmrCheckNewItemTimer();
    ASSERT_TRUE(waitForHandBack());
    EXPECT_EQ(strip->lblZhuboName->text(), QStringLiteral("主持人甲"));
    EXPECT_EQ(strip->lblItemName->text(), QStringLiteral("晚间节目"));
    EXPECT_NE(module.CurrentItemInfo.get(), before) << "replaced as a whole";
    EXPECT_EQ(module.CurrentItemInfo->data.if_id, QStringLiteral("88"));
    EXPECT_TRUE(waitUntil([&] { return strip->netImgItemPic->LoadStatus() == lsLoadSucc; }));
    EXPECT_TRUE(strip->imgmusicT->hasPicture());
    EXPECT_TRUE(strip->imgMusicD->hasPicture());
    // The animation repaints its whole area on every frame: no more than the picture.
    EXPECT_EQ(strip->imgMusicD->size(), QSize(64, 22));
    EXPECT_EQ(strip->imgmusicT->size(), QSize(64, 22));
}

// With the default failing answer, the old host name stays and CurrentItemInfo remains the same
// object, yet the refresh time is still stamped with the clock.
TEST_F(PlayerStripTest, failedRefreshKeepsTheDisplay)
{
    newStrip();
    strip->lblZhuboName->setText(QStringLiteral("旧主持人"));
    const TGetItemInfoResponse *before = module.CurrentItemInfo.get();
    strip->tmrCheckNewItemTimer();
    ASSERT_TRUE(waitForHandBack());
    EXPECT_EQ(strip->lblZhuboName->text(), QStringLiteral("旧主持人"));
    EXPECT_EQ(module.CurrentItemInfo.get(), before);
    EXPECT_EQ(strip->LastItemRefresh(), clock);
}

// 09:55:00 is due because nothing was refreshed yet, and 10:00:00 is due for the full hour.
// 10:05:00 is only five minutes later and not due, so two requests are expected. Waiting for the
// hand-backs to settle before counting again would catch a late third request.
TEST_F(PlayerStripTest, refreshRunsOnlyWhenDue)
{
    newStrip();
    const int before = service->requests().size();
    clock = at("09:55:00");
    strip->tmrCheckNewItemTimer();
    clock = at("10:00:00");
    strip->tmrCheckNewItemTimer();
    clock = at("10:05:00");
    strip->tmrCheckNewItemTimer();
    EXPECT_TRUE(service->waitForRequests(before + 2));
    ASSERT_TRUE(waitUntil([&] { return test::handBacksSettled(*strip); }, 20000));
    EXPECT_EQ(service->requests().size(), before + 2);
    EXPECT_EQ(strip->LastItemRefresh(), at("10:00:00"));
}

class TimedOutRefresh : public PlayerStripTest, public ::testing::WithParamInterface<TPlayerStrip::Variant>
{};

// An empty answer body stands for a timed-out call. The main strip leaves its refresh time null,
// so the next tick is due again; the mini strip keeps the stamped time and waits for the regular
// rule.
TEST_P(TimedOutRefresh, mainRetriesAtTheNextTickMiniWaits)
{
    service->setReply(CannedReply::json({}));
    newStrip(GetParam());
    strip->lblItemName->setText(QStringLiteral("旧节目"));
    strip->tmrCheckNewItemTimer();
    ASSERT_TRUE(waitForHandBack());
    EXPECT_EQ(strip->lblItemName->text(), QStringLiteral("旧节目"));
    const bool main = GetParam() == TPlayerStrip::Variant::Main;
    EXPECT_EQ(strip->LastItemRefresh().isValid(), !main);
}

INSTANTIATE_TEST_SUITE_P(Variants, TimedOutRefresh,
                         ::testing::Values(TPlayerStrip::Variant::Main, TPlayerStrip::Variant::Mini),
                         [](const auto &info) { return info.param == TPlayerStrip::Variant::Main ? "Main" : "Mini"; });

// Before any programme is known, a click emits nothing. After the answer for item 501, the request
// carries that item's id, the logged-in user's ui_id and flag "3".
TEST_F(PlayerStripTest, noteButtonAsksForANoteOnTheCurrentItem)
{
    module.LoginResponse->data.ui_id = QStringLiteral("u42");
    newStrip();
    std::shared_ptr<TSendPieceRequest> asked;
    QObject::connect(strip.get(), &TPlayerStrip::NoteRequested, [&](std::shared_ptr<TSendPieceRequest> r) { asked = r; });
    click(strip->imgNote);
    EXPECT_FALSE(asked) << "no programme on air yet";

    answerItem(QStringLiteral("501"), QString());
    strip->tmrCheckNewItemTimer();
    ASSERT_TRUE(waitForHandBack());
    click(strip->imgNote);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->if_id, QStringLiteral("501"));
    EXPECT_EQ(asked->ui_id, QStringLiteral("u42"));
    EXPECT_EQ(asked->flag, QStringLiteral("3"));
    EXPECT_EQ(strip->imgNote->Hint(), QStringLiteral("小纸条"));
}

} // namespace
