// The skinned channel windows as a user meets them: each is borderless and cut to its
// background picture, its close button closes it and its minimise button minimises it; the
// channel and create windows blend in to full opacity, stay in the boss-key window list
// only while open, and a window opened again while it blends out stays open; the pop-up
// opens from its centre; painted texts keep their designed line pitch.

#include "AppSettings.h"
#include "ChannelTestHosts.h"
#include "LoopbackHttpServer.h"
#include "uChannelBlogFrm.h"
#include "uChannelForms.h"
#include "uChannelOptFrm.h"
#include "uChannelPopFrm.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicText.h"
#include "uKwoPublicWindow.h"
#include "uProgramsFrm.h"
#include "uPublicData.h"
#include "UserLoginVo.h"

#include <QTest>
#include <gtest/gtest.h>

#include "TestEnv.h"

using namespace Qt::StringLiterals;
using namespace velmor;
using velmor::test::CannedReply;

namespace {

constexpr int kWaitMs = 15000;

struct Opened
{
    TfrmKwoBase *window;
    TImage *imgMin;
    TImage *imgClose;
};

class ChannelWindows
{
public:
    ChannelWindows()
    {
        test::UseLoopbackChannelHosts(server, dataModule);
    }

    ~ChannelWindows()
    {
        delete FormSlot<TfrmChannelBlog>().data();
        delete FormSlot<TfrmChannelOpt>().data();
        delete FormSlot<TfrmChannelINfo>().data();
        AppSettings::set(m_saved);
    }

    Opened openBlog()
    {
        OpenChannelBlog(context, u"6"_s);
        TfrmChannelBlog &form = ChannelBlogForm(context);
        return {&form, form.imgMin, form.imgClose};
    }

    Opened openOpt()
    {
        OpenChannelOpt(context, std::make_unique<TCreateChannelRequest>(), {});
        TfrmChannelOpt &form = ChannelOptForm(context);
        return {&form, form.imgMin, form.imgClose};
    }

    Opened openPrograms()
    {
        programs = std::make_unique<TfrmPrograms>(context);
        programs->show();
        return {programs.get(), programs->imgMin, programs->imgClose};
    }

    Opened openPop()
    {
        TChannelInfoOther request;
        request.Channel = &channel;
        request.PopToken = u"t1"_s;
        TfrmChannelINfo &pop = ChannelPopForm(context);
        pop.ShowChannelPop(request);
        return {&pop, nullptr, pop.imgClose};
    }

    TDataModule1 dataModule;
    const TClientContext context = GlobalClientContext();
    test::LoopbackHttpServer server;
    TGetChannel channel;
    std::unique_ptr<TfrmPrograms> programs;

private:
    AppSettings m_saved = AppSettings::get();
};

struct WindowCase
{
    const char *name;
    const char *background;
    Opened (ChannelWindows::*open)();
};

void PrintTo(const WindowCase &c, std::ostream *out) { *out << c.name; }

class SkinnedWindow : public ::testing::TestWithParam<WindowCase>
{
protected:
    ChannelWindows windows;
};

TEST_P(SkinnedWindow, IsCutToItsPictureAndItsButtonsMinimiseAndClose)
{
    const Opened opened = (windows.*GetParam().open)();
    TfrmKwoBase *window = opened.window;
    ASSERT_TRUE(test::waitUntil([&] { return window->isVisible(); }, kWaitMs));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));

    TImage background;
    ASSERT_EQ(LoadResImage(background, QString::fromLatin1(GetParam().background)), 0);
    EXPECT_EQ(window->size(), background.pictureSize());
    const QRegion shape = window->mask();
    EXPECT_FALSE(shape.contains(QPoint(0, 0))) << "the rounded corner is cut away";
    EXPECT_TRUE(shape.contains(window->rect().center()));

    ASSERT_NE(opened.imgClose, nullptr);
    EXPECT_GT(opened.imgClose->x(), window->width() / 2) << "close sits at the top right";
    EXPECT_LT(opened.imgClose->y(), 20);
    if (opened.imgMin) {
        QTest::mouseClick(opened.imgMin, Qt::LeftButton);
        EXPECT_TRUE(window->isMinimized());
        window->showNormal();
    }
    EXPECT_EQ(opened.imgClose->ResName(), u"close_1"_s);
    QTest::mousePress(opened.imgClose, Qt::LeftButton);
    EXPECT_EQ(opened.imgClose->ResName(), u"close_3"_s) << "the pressed picture";
    QTest::mouseRelease(opened.imgClose, Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return !window->isVisible(); }, kWaitMs));
    EXPECT_FALSE(windows.dataModule.HasBossKeyWindow(window));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SkinnedWindow,
    ::testing::Values(WindowCase{"ChannelBlog", "bg_channelblog", &ChannelWindows::openBlog},
                      WindowCase{"ChannelOpt", "bg_channelopt", &ChannelWindows::openOpt},
                      WindowCase{"Programs", "bg_programs", &ChannelWindows::openPrograms},
                      WindowCase{"ChannelPop", "bg_channelinfo", &ChannelWindows::openPop}),
    [](const ::testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });

class BlendingWindow : public SkinnedWindow
{
protected:
    bool opaque(const TfrmKwoBase *window) const { return qFuzzyCompare(window->windowOpacity(), 1.0); }
};

TEST_P(BlendingWindow, BlendsInFullyAndIsABossKeyWindowOnlyWhileOpen)
{
    TfrmKwoBase *window = (windows.*GetParam().open)().window;
    EXPECT_TRUE(windows.dataModule.HasBossKeyWindow(window));
    EXPECT_LT(window->windowOpacity(), 1.0) << "the window starts its blend";
    ASSERT_TRUE(test::waitUntil([&] { return opaque(window); }, kWaitMs));
    EXPECT_TRUE(window->isVisible());

    window->close();
    EXPECT_FALSE(windows.dataModule.HasBossKeyWindow(window));
    ASSERT_TRUE(test::waitUntil([&] { return !window->isVisible(); }, kWaitMs));
    EXPECT_TRUE(opaque(window)) << "the next showing must not start invisible";
}

TEST_P(BlendingWindow, OpenedAgainWhileBlendingOutStaysOpen)
{
    TfrmKwoBase *window = (windows.*GetParam().open)().window;
    ASSERT_TRUE(test::waitUntil([&] { return opaque(window); }, kWaitMs));
    window->close();
    ASSERT_TRUE(test::waitUntil([&] { return window->windowOpacity() < 0.5; }, kWaitMs));
    (windows.*GetParam().open)();
    // The blend-out started well before this blend, so it would have hidden the window by now.
    ASSERT_TRUE(test::waitUntil([&] { return opaque(window); }, kWaitMs));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(windows.dataModule.HasBossKeyWindow(window));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, BlendingWindow,
    ::testing::Values(WindowCase{"ChannelBlog", "bg_channelblog", &ChannelWindows::openBlog},
                      WindowCase{"ChannelOpt", "bg_channelopt", &ChannelWindows::openOpt}),
    [](const ::testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });

// The pop-up opens from its centre: its shape grows to the whole background picture.
TEST(ChannelPopReveal, OpensFromTheCentreToItsWholeShape)
{
    ChannelWindows windows;
    TfrmChannelINfo &pop = *static_cast<TfrmChannelINfo *>(windows.openPop().window);
    const QRegion whole = RegionFromBitmap(pop.imgBack->picture());
    EXPECT_NE(pop.mask(), whole);
    EXPECT_TRUE(pop.mask().contains(pop.rect().center()));
    EXPECT_FALSE(pop.mask().contains(QPoint(20, 20)));
    EXPECT_TRUE(test::waitUntil([&] { return pop.mask() == whole; }, kWaitMs));
}

// The rows of the picture that hold ink, as the first row of each run of inked rows.
QList<int> inkedRunStarts(const QImage &image)
{
    QList<int> starts;
    bool previous = false;
    for (int y = 0; y < image.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qGray(image.pixel(x, y)) < 160;
        if (inked && !previous)
            starts.append(y);
        previous = inked;
    }
    return starts;
}

// Painted description and result texts: every line lower than the one before by its height
// and the designed gap, on white, cut off at the bottom.
TEST(WrappedLabel, PaintsEachLineItsHeightAndTheGapBelowTheOneBefore)
{
    QWidget host;
    const int gap = 10;
    TWrappedLabel label(&host, QRect(0, 0, 120, 70), 100, gap);
    const QString text(40, u'国');
    label.setText(text);
    const QFontMetrics metrics(label.font());
    const QStringList lines = WrapTextToList(text, metrics, 100);
    ASSERT_GT(lines.size(), 3);
    const int pitch = metrics.boundingRect(lines.first()).height() + gap;
    const QList<int> starts = inkedRunStarts(label.grab().toImage());
    ASSERT_GE(starts.size(), 2);
    EXPECT_EQ(starts.at(1) - starts.at(0), pitch);
    EXPECT_EQ(starts.size(), (label.height() + pitch - 1) / pitch) << "lines past the bottom are cut off";
}

// A description of megabytes from the service shows as its first lines, like any text that
// runs past the bottom.
TEST(WrappedLabel, AHugeTextShowsItsFirstLines)
{
    QWidget host;
    TWrappedLabel label(&host, QRect(0, 0, 120, 70), 100, 10);
    label.setText(QString(40, u'国'));
    const QImage overflowing = label.grab().toImage();
    label.setText(QString(4'000'000, u'国'));
    EXPECT_EQ(label.grab().toImage(), overflowing);
}

} // namespace
