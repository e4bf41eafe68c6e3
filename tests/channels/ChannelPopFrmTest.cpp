// The channel pop-up: show and hide keyed by their token with a clock of the test's own,
// the grace period after the pointer left, the visitors five to a row, the placement beside
// the main window, and the rest an official tile needs before it asks for the pop-up.

#include "AppSettings.h"
#include "uChannelPanels.h"
#include "uChannelPopFrm.h"
#include "uHeadEt.h"
#include "uPublicData.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

std::unique_ptr<TGetChannel> channelWithVisitors(const QString &name, int visitors)
{
    auto channel = std::make_unique<TGetChannel>();
    channel->info.ci_id = name;
    channel->info.ci_name = name;
    for (int i = 0; i < visitors; ++i) {
        auto user = std::make_unique<TGetChannelUser>();
        user->ui_nickname = u"访客%1"_s.arg(i);
        channel->AddReceUser(std::move(user));
    }
    return channel;
}

TChannelInfoOther request(TGetChannel *channel, const QString &token, bool showing)
{
    TChannelInfoOther r;
    r.Channel = channel;
    r.PopToken = token;
    r.Showing = showing;
    r.ScreenLeft = 20000;  // far from the pointer
    return r;
}

class ChannelPop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pop.NowMs = [this] { return now; };
        pop.PointerPos = [] { return QPoint(-5000, -5000); };
    }

    TDataModule1 dataModule;
    TfrmChannelINfo pop{GlobalClientContext()};
    qint64 now = 1000;
    std::unique_ptr<TGetChannel> a = channelWithVisitors(u"A"_s, 2);
    std::unique_ptr<TGetChannel> b = channelWithVisitors(u"B"_s, 7);
};

// Each step: a show or hide with its token (none: the clock only moves on), then the clock
// moves on and the leave check runs if it is on; what is on screen afterwards.
struct PopStep
{
    const char *token;
    bool showing;
    qint64 advanceMs;
    bool visibleAfter;
    const char *shownAfter;
};

void PrintTo(const PopStep &step, std::ostream *out)
{
    *out << (step.showing ? "show " : "hide ") << step.token << " +" << step.advanceMs << "ms";
}

class PopTokens : public ChannelPop, public ::testing::WithParamInterface<std::vector<PopStep>>
{
};

TEST_P(PopTokens, OnlyTheHideOfTheShowingOnScreenClosesItAfterTheGrace)
{
    for (const PopStep &step : GetParam()) {
        const QString token = QString::fromLatin1(step.token);
        if (!token.isEmpty())
            pop.ShowChannelPop(request(token == u"a"_s ? a.get() : b.get(), token, step.showing));
        now += step.advanceMs;
        if (pop.LeaveCheckRunning())
            pop.CheckLeave();
        EXPECT_EQ(pop.isVisible(), step.visibleAfter) << step.token << " " << step.showing;
        EXPECT_EQ(pop.ShownToken(), QString::fromLatin1(step.shownAfter));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PopTokens,
    ::testing::Values(
        // show A, show B, hide A (stays), hide B: open through the grace, closed after it.
        std::vector<PopStep>{{"a", true, 0, true, "a"},
                             {"b", true, 0, true, "b"},
                             {"a", false, 10000, true, "b"},
                             {"b", false, 500, true, "b"},
                             {"", false, 1, false, ""}},
        std::vector<PopStep>{{"b", true, 0, true, "b"}, {"b", false, 501, false, ""}},
        // A hide followed by a new show before the grace ends: the new showing stays.
        std::vector<PopStep>{{"a", true, 0, true, "a"}, {"a", false, 100, true, "a"}, {"b", true, 10000, true, "b"}}));

TEST_F(ChannelPop, PointerInsideKeepsItOpen)
{
    pop.ShowChannelPop(request(b.get(), u"b"_s, true));
    pop.ShowChannelPop(request(b.get(), u"b"_s, false));
    pop.PointerPos = [this] { return pop.frameGeometry().center(); };
    now += 10000;
    pop.CheckLeave();
    EXPECT_TRUE(pop.isVisible());
    pop.PointerPos = [] { return QPoint(-5000, -5000); };
    now += 501;
    pop.CheckLeave();
    EXPECT_FALSE(pop.isVisible());
    EXPECT_FALSE(pop.LeaveCheckRunning());
}

TEST_F(ChannelPop, SevenVisitorsLieFiveAndTwo)
{
    pop.ShowChannelPop(request(b.get(), u"b"_s, true));
    ASSERT_EQ(pop.Visitors().size(), 7u);
    EXPECT_EQ(pop.Visitors()[4]->GetPos(), QPoint(4 * 48, 0));
    EXPECT_EQ(pop.Visitors()[5]->GetPos(), QPoint(0, 48));
    EXPECT_EQ(pop.Visitors()[6]->GetPos(), QPoint(48, 48));
    pop.ShowChannelPop(request(a.get(), u"a"_s, true));
    EXPECT_EQ(pop.Visitors().size(), 2u);
    EXPECT_EQ(pop.lblChannelname->text(), u"A"_s);
}

// Other users name and describe channels: markup in them is shown as typed, never laid out
// (a huge table or a local picture would otherwise be built for every viewer).
TEST_F(ChannelPop, MarkupInANameOrDescriptionIsShownAsTyped)
{
    const QString markup = u"<table width=30000><tr><td><img src=\"file:///etc/x.png\"></td></tr></table>"_s;
    std::unique_ptr<TGetChannel> hostile = channelWithVisitors(markup, 0);
    hostile->info.ci_description = markup;
    pop.ShowChannelPop(request(hostile.get(), u"h"_s, true));
    for (QLabel *label : {pop.lblChannelname, pop.imgContent}) {
        EXPECT_TRUE(label->text().endsWith(markup));
        // Laid out as plain text the markup is as wide as its characters, not 30000 pixels.
        EXPECT_LT(label->sizeHint().width(), 30000);
        EXPECT_GE(label->sizeHint().width(), QFontMetrics(label->font()).horizontalAdvance(u"<table"_s));
    }
}

struct PlaceCase
{
    const char *name;
    int itemLeft, mainLeft, screenWidth, pictureTop;
    int left, top;
};

void PrintTo(const PlaceCase &c, std::ostream *out) { *out << c.name; }

class PopPlacement : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(PopPlacement, BesideTheMainWindow)
{
    const PlaceCase &c = GetParam();
    TChannelInfoOther r;
    r.ItemLeft = c.itemLeft;
    r.ScreenTop = c.pictureTop;
    PlaceChannelPop(r, QRect(c.mainLeft, 100, 270, 586), 267, QSize(289, 329), QSize(c.screenWidth, 1000));
    EXPECT_EQ(r.ScreenLeft, c.left);
    EXPECT_EQ(r.ScreenTop, c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopPlacement,
    ::testing::Values(PlaceCase{"RightHalfWithRoomGoesRight", 135, 500, 2000, 300, 770, 300},
                      PlaceCase{"RightHalfWithoutRoomGoesLeft", 135, 500, 1000, 300, 211, 300},
                      PlaceCase{"LeftHalfGoesLeft", 10, 500, 2000, 300, 211, 300},
                      PlaceCase{"LeftHalfAtTheScreenEdgeGoesRight", 10, 100, 2000, 300, 370, 300},
                      PlaceCase{"LowPictureIsKeptOnTheScreen", 10, 500, 2000, 900, 211, 671},
                      PlaceCase{"NegativeTopBecomesZero", 10, 500, 2000, -40, 211, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OfficialTile, AsksForThePopUpOnlyAfterARestFromTheEntry)
{
    TDataModule1 dataModule;
    QWidget list;
    auto channel = channelWithVisitors(u"C"_s, 0);
    TOfficialChannelPanel tile(&list, channel.get());
    int shows = 0;
    tile.PopFrmShowEvent = [&](TChannelInfoOther &r) { shows += r.Showing; };
    EXPECT_FALSE(tile.Highlighted());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&tile, &enter);
    ASSERT_GT(tile.EnteredMs(), 0);
    EXPECT_TRUE(tile.Highlighted());
    tile.HoverTick(tile.EnteredMs() + TOfficialChannelPanel::kHoverRestMs - 1);
    EXPECT_EQ(shows, 0);
    tile.HoverTick(tile.EnteredMs() + TOfficialChannelPanel::kHoverRestMs);
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(tile.InfoOther().PopToken.isEmpty());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tile, &leave);
    EXPECT_FALSE(tile.Highlighted());
}



// A channel picture changed less than 300 seconds ago comes from the server's numeric
// address; an older one through the picture host's name.
struct FreshCase
{
    const char *name;
    const char *updated;  // seconds before now, empty: not given
    const char *created;
    bool numeric;
};

void PrintTo(const FreshCase &c, std::ostream *out) { *out << c.name; }

class FreshPicture : public ::testing::TestWithParam<FreshCase>
{
protected:
    void SetUp() override
    {
        AppSettings s = AppSettings::get();
        s.ImageHost = u"img.velmor.test"_s;
        s.ImageHostAddress = u"10.1.2.3"_s;
        AppSettings::set(s);
    }
    void TearDown() override { AppSettings::set(m_saved); }
    AppSettings m_saved = AppSettings::get();
};

TEST_P(FreshPicture, ComesFromTheRightHost)
{
    const FreshCase &c = GetParam();
    const QDateTime now = QDateTime::currentDateTime();
    auto ago = [&now](const char *seconds) {
        return *seconds ? QString::number(now.addSecs(-QString::fromLatin1(seconds).toInt()).toMSecsSinceEpoch())
                        : QString();
    };
    TGetChannelInfo info;
    info.ci_image = u"http://img.velmor.test/c/1.png"_s;
    info.ci_updatetime = ago(c.updated);
    info.ci_createtime = ago(c.created);
    EXPECT_EQ(ChannelPictureUrl(info, now),
              c.numeric ? u"http://10.1.2.3/c/1.png"_s : u"http://img.velmor.test/c/1.png"_s);
}

INSTANTIATE_TEST_SUITE_P(Ages, FreshPicture,
                         ::testing::Values(FreshCase{"Updated299sAgo", "299", "9999", true},
                                           FreshCase{"Updated300sAgo", "300", "10", false},
                                           FreshCase{"CreatedRecentlyWithoutUpdate", "", "5", true},
                                           FreshCase{"NoTimes", "", "", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
