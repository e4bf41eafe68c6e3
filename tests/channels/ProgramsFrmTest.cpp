// The programme schedule: where the on-air marker stands at a given time, a day without
// items, a schedule longer than the window drawn to its end, and one fetch per run.

#include "AppSettings.h"
#include "KwoScrollBox.h"
#include "LoopbackHttpServer.h"
#include "uKwoPublicDate.h"
#include "uKwoPublicPicture.h"
#include "uProgramsFrm.h"
#include "uProgreamsPanel.h"
#include "uPublicData.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <ostream>

#include "TestEnv.h"

using namespace Qt::StringLiterals;
using namespace velmor;
using velmor::test::CannedReply;

namespace {

// Checks the programme schedule in two layers. The first layer is TProgreamPanel, built over a 268
// x 400 host from a schedule made by `schedule`: where `MarkNow` puts its on-air marker, and where
// rows land for empty days and for long lists. The second layer is TfrmPrograms, which fetches
// "/items" from a loopback server named as ChannelReadHost, emits ProgramsAnswered, and either
// builds a Panel or shows the null hint. The form tests need SetUp to point the settings at the
// server before the form is built, and TearDown puts back the settings saved at fixture
// construction. kAnswerMs bounds every wait for an answer or for the slide to finish.
constexpr int kAnswerMs = 15000;

// Milliseconds of today at hh:mm (local time, as the client shows it).
QString at(int hour, int minute)
{
    // Today's date in local time, so these instants compare directly with the local QDateTime
    // passed to MarkNow; at(7, 0) is today 07:00 as epoch milliseconds in decimal text.
    const QDateTime t(QDate::currentDate(), QTime(hour, minute));
    return QString::number(t.toMSecsSinceEpoch());
}

// One day per entry; each day lists its items' start times.
std::unique_ptr<TGetChannelProgramResponse> schedule(const QList<QStringList> &days)
{
    auto response = std::make_unique<TGetChannelProgramResponse>();
    int n = 0;
    for (const QStringList &starts : days) {
        auto day = std::make_unique<TGetChannelProgramData>();
        // Each day gets its own date string, one day later per entry; n++ yields the index before
        // advancing it.
        day->date = u"2026-12-%1"_s.arg(12 + n++);
        for (const QString &start : starts) {
            auto item = std::make_unique<TGetChannelProgram>();
            // Only the start time varies between items; every item shares the same fixed name and
            // host strings.
            item->if_starttime = start;
            item->ii_name = u"节目"_s;
            item->ei_nickname = u"主持人"_s;
            day->data.push_back(std::move(item));
        }
        response->data.push_back(std::move(day));
    }
    return response;
}

// One row of the marker table: a printable case name, the clock time to mark, and the item index
// that should be on air.
struct MarkCase
{
    const char *name;
    int hour, minute;
    int expected;  // item index, -1 hidden
};

// Lets gtest print a failing case by its name rather than as raw struct bytes.
void PrintTo(const MarkCase &c, std::ostream *out) { *out << c.name; }

class OnAirMark : public ::testing::TestWithParam<MarkCase>
{
};

TEST_P(OnAirMark, StandsAtTheItemOnAir)
{
    QWidget host;
    host.resize(268, 400);
    // One day with three items starting at 07:00, 08:00 and 09:00.
    TProgreamPanel panel(&host, *schedule({{at(7, 0), at(8, 0), at(9, 0)}}));
    const MarkCase &c = GetParam();
    panel.MarkNow(QDateTime(QDate::currentDate(), QTime(c.hour, c.minute)));
    EXPECT_EQ(panel.CurrentItem(), c.expected);
    // The marker must be visible exactly when some item is current, and hidden for -1.
    EXPECT_EQ(panel.Marker()->isVisibleTo(&panel), c.expected >= 0);
    if (c.expected >= 0) {
        const TProgreamDateInfo &item = panel.Items().at(std::size_t(c.expected));
        // The marker sits at the item's PosX shifted by kMarkerOffsetX, one pixel above the item's
        // row top.
        EXPECT_EQ(panel.Marker()->pos(), QPoint(item.PosX + TProgreamPanel::kMarkerOffsetX, item.PosY - 1));
    }
}

// 06:59 comes before any start, so nothing is marked. 07:30 falls in item 0. 08:00 exactly belongs
// to item 1, because a start instant goes to the item that begins there. 09:30, after the last
// start, is expected to be hidden. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Times, OnAirMark,
                         ::testing::Values(MarkCase{"BeforeTheFirst", 6, 59, -1}, MarkCase{"InsideTheFirst", 7, 30, 0},
                                           MarkCase{"AtABoundary", 8, 0, 1}, MarkCase{"AfterTheLastStart", 9, 30, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ProgreamPanel, DayWithoutItemsPaintsItsBarAndTheNextDayFollows36Lower)
{
    QWidget host;
    host.resize(268, 400);
    // The first day has no items and the second has one, so the whole panel holds a single item.
    TProgreamPanel panel(&host, *schedule({{}, {at(7, 0)}}));
    ASSERT_EQ(panel.Items().size(), 1u);
    // The empty day still takes a full kDayGap, so the one item's row lies a day gap plus
    // kFirstRow down.
    EXPECT_EQ(panel.Items().front().PosY, TProgreamPanel::kDayGap + TProgreamPanel::kFirstRow);
    // The panel height is two day bars plus one row.
    EXPECT_EQ(panel.height(), TProgreamPanel::kDayGap * 2 + TProgreamPanel::kRowHeight);
}

TEST(ProgreamPanel, LongScheduleIsDrawnToItsEnd)
{
    QStringList starts;
    // 100 rows at the same start time, far more than a 400-pixel host can show.
    for (int i = 0; i < 100; ++i)
        starts << at(0, 0);
    QWidget host;
    host.resize(268, 400);
    TProgreamPanel panel(&host, *schedule({starts}));
    const int bottom = panel.Items().back().PosY;
    // A last row below 1500 proves the rows keep stacking past the host's height.
    ASSERT_GT(bottom, 1500);
    ASSERT_GT(panel.Surface().height(), bottom);
    // The panel takes the surface's full height, so nothing drawn is cut off at the host window.
    EXPECT_EQ(panel.height(), panel.Surface().height());
    // The last row holds painted text (black pixels), not an empty surface.
    bool painted = false;
    // The scan covers the last row's height, clamped to the surface, across the time column from
    // kTimeX up to kNameX.
    const int end = std::min(bottom + TProgreamPanel::kRowHeight, panel.Surface().height());
    for (int y = bottom; y < end && !painted; ++y) {
        // A pixel whose qGray value is below 128 counts as painted text, and the loops stop at the
        // first one found.
        for (int x = TProgreamPanel::kTimeX; x < TProgreamPanel::kNameX && !painted; ++x)
            painted = qGray(panel.Surface().pixel(x, y)) < 128;
    }
    EXPECT_TRUE(painted);
}

// Starts a loopback HTTP server, points the channel host at it, and offers a count of schedule
// requests it has received.
class ProgramsFrm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings start from defaults, and only ChannelReadHost is redirected to the loopback
        // server.
        AppSettings s = AppSettings::defaults();
        s.ChannelReadHost = server.baseUrl();
        AppSettings::set(s);
    }
    // Puts back the settings captured when the fixture was constructed, so later tests do not
    // inherit the loopback host.
    void TearDown() override { AppSettings::set(m_saved); }

    int scheduleRequests() const
    {
        int count = 0;
        // Only requests for "/items" count; each bool comparison adds 0 or 1.
        for (const auto &request : server.requests())
            count += request.path() == "/items";
        return count;
    }

    // Lives as long as the fixture; the slide test asks it whether the form was registered as a
    // boss-key window.
    TDataModule1 dataModule;
    test::LoopbackHttpServer server;
    // Initialised at fixture construction, which happens before SetUp overwrites the settings.
    AppSettings m_saved = AppSettings::get();
};

TEST_F(ProgramsFrm, ScheduleIsFetchedOnceAndDrawn)
{
    // A successful answer holding one day with one item that starts at today's midnight; every
    // other field is empty text.
    server.setReply("/items", CannedReply::json(
                                  R"({"status":"0","error":"","data":[{"date":"2026-12-12","data":[{"if_id":"1","ei_nickname":"阿木","ei_id":"1","if_guest":"","if_content":"","if_date":"","if_starttime":")"
                                  + at(0, 0).toUtf8()
                                  + R"(","if_endtime":"","ii_name":"","ii_description":"","ii_image":"","ii_image_one":"","ei_name":"","ei_phone":"","ei_image":"","ei_createtime":"","ei_descriptions":"","current":"1"}]}]})"));
    TfrmPrograms form(GlobalClientContext());
    QSignalSpy answered(&form, &TfrmPrograms::ProgramsAnswered);
    // Showing the form starts the fetch.
    form.show();
    ASSERT_TRUE(test::waitUntil([&] { return answered.count() == 1; }, kAnswerMs));
    EXPECT_TRUE(form.Loaded());
    ASSERT_NE(form.Panel(), nullptr);
    EXPECT_EQ(form.Panel()->Items().size(), 1u);
    // Closing and showing again, then processing events, still leaves one request: a form that has
    // loaded does not fetch again.
    form.close();
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(scheduleRequests(), 1);
    // The hint stays hidden once items exist.
    EXPECT_FALSE(form.lblProgramsNullHint->isVisible());
}

TEST_F(ProgramsFrm, EmptyDayListShowsTheHintAndTheNextShowingTriesAgain)
{
    // The status is successful, but the day list is empty.
    server.setReply("/items", CannedReply::json(R"({"status":"0","error":"","data":[]})"));
    TfrmPrograms form(GlobalClientContext());
    QSignalSpy answered(&form, &TfrmPrograms::ProgramsAnswered);
    form.show();
    ASSERT_TRUE(test::waitUntil([&] { return answered.count() == 1; }, kAnswerMs));
    EXPECT_TRUE(form.lblProgramsNullHint->isVisible());
    EXPECT_EQ(form.lblProgramsNullHint->text(), u"对不起，暂无节目单数据！"_s);
    // Loaded stays false after an empty answer, which is why the next show fetches again.
    EXPECT_FALSE(form.Loaded());
    form.close();
    form.show();
    // The second showing gives a second answer and a second request.
    ASSERT_TRUE(test::waitUntil([&] { return answered.count() == 2; }, kAnswerMs));
    EXPECT_EQ(scheduleRequests(), 2);
}

// The parameter becomes SlideDirection, 1 or 2.
class ProgramsSlide : public ProgramsFrm, public ::testing::WithParamInterface<int>
{
};

// The window grows out of its side toward the place the boot form gave it and ends there
// at its full size (a window of fixed size could not slide at all).
TEST_P(ProgramsSlide, EndsAtItsPlaceAtFullSize)
{
    server.setReply("/items", CannedReply::json(R"({"status":"0","error":"","data":[]})"));
    TfrmPrograms form(GlobalClientContext());
    // The target is the form's own full size placed at (300, 40).
    const QRect placed(QPoint(300, 40), form.size());
    form.move(placed.topLeft());
    form.SlideDirection = GetParam();
    form.show();
    // Checked right after show, before any event processing, while the slide is still under way.
    EXPECT_LT(form.width(), placed.width()) << "the slide starts narrow";
    // Only direction 1 keeps the left edge at its final place from the start; direction 2 grows
    // from the right side instead.
    EXPECT_EQ(form.geometry().left() == placed.left(), GetParam() == 1) << "it grows from its own side";
    // The slide ends when the geometry equals the placed rectangle exactly, in both position and
    // size.
    ASSERT_TRUE(test::waitUntil([&] { return form.geometry() == placed; }, kAnswerMs));
    EXPECT_TRUE(dataModule.HasBossKeyWindow(&form));
}

INSTANTIATE_TEST_SUITE_P(Directions, ProgramsSlide, ::testing::Values(1, 2),
                         [](const auto &info) { return info.param == 1 ? "LeftToRight" : "RightToLeft"; });

} // namespace
